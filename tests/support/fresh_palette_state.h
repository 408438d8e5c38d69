#pragma once
// The palette files' fresh state objects (palette/ and the layers above).
#include "palette/palette_links.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_engine_state.h"
#include "tests/support/fresh_state.h"

namespace sr::testing {

// The palette files' state a test hands in, pointed at the test's run state (FreshRunState) and the
// test's innermost engine (FreshEngineShared) while it lives.
class FreshPaletteFiles {
public:
    FreshPaletteFiles() {
        FollowRunState(&m_files.run);
        FollowTestEngine(&m_files.engine);
    }
    ~FreshPaletteFiles() {
        UnfollowTestEngine(&m_files.engine);
        UnfollowRunState(&m_files.run);
    }
    FreshPaletteFiles(const FreshPaletteFiles&) = delete;
    FreshPaletteFiles& operator=(const FreshPaletteFiles&) = delete;
    palette::PaletteFileState& operator*() { return m_files; }
    palette::PaletteFileState* operator->() { return &m_files; }

private:
    palette::PaletteFileState m_files;
};

} // namespace sr::testing

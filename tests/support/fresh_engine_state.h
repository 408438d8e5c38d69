#pragma once
// Fresh state objects of the engine: the values it shares with the windows, with the slot table, the
// device graph, the meters and the effects' records, for audio/ and the layers above.
#include "audio/audio_devices.h"
#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_state.h"

namespace sr::testing {

// The engine's shared values, pointed at the test's settings (FreshSettings) while they live.
class FreshEngineShared {
public:
    FreshEngineShared() { FollowSettings(&m_shared->settings); }
    ~FreshEngineShared() { UnfollowSettings(&m_shared->settings); }
    FreshEngineShared(const FreshEngineShared&) = delete;
    FreshEngineShared& operator=(const FreshEngineShared&) = delete;
    audio::EngineShared& operator*() { return *m_shared; }
    audio::EngineShared* operator->() { return &*m_shared; }

private:
    Fresh<audio::EngineShared, audio::InstallEngineShared, audio::InstalledEngineShared> m_shared;
};

// Every state object the engine runs on, with the settings it reads (the benchmarks' studios).
struct FreshEngineStates {
    FreshSettingsAndPaths settings;
    FreshEngineShared engineShared;
};

} // namespace sr::testing

#pragma once
// The palette files' fresh state object (palette/ and the layers above).
#include "palette/palette_links.h"
#include "tests/support/fresh_state.h"

namespace sr::testing {

using FreshPaletteFiles =
    Fresh<palette::PaletteFileState, palette::InstallPaletteFileState, palette::InstalledPaletteFileState>;

} // namespace sr::testing

#pragma once
// The palette files' fresh state objects (palette/ and the layers above).
#include "palette/palette_links.h"
#include "palette/slot_looks.h"
#include "tests/support/fresh_state.h"

namespace sr::testing {

using FreshPaletteFiles =
    Fresh<palette::PaletteFileState, palette::InstallPaletteFileState, palette::InstalledPaletteFileState>;
using FreshSlotLooks = Fresh<palette::SlotLooks, palette::InstallSlotLooks, palette::InstalledSlotLooks>;

} // namespace sr::testing

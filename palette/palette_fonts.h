#pragma once
// The settings window's label-font list: every font the screen offers, but the vertical-writing
// variants whose names begin with "@". The list keeps itself sorted; it is not emptied first.
//
// Thread contract: user-interface thread only.
namespace sr::palette {

struct PaletteFileState;

void ListFonts(const PaletteFileState& files);

} // namespace sr::palette

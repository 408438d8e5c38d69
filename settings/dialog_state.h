#pragma once
// What the dialog's parts share among themselves: its own run-time values and the steps the fill and the
// opener take on each part. Not for use outside settings/.
//
// Thread contract: user-interface thread only.
#include <cstdint>

namespace sr::settings {

class frmSett;

struct DialogState {
    bool fontListFilled = false; // the label-font list is filled on the first opening
};
DialogState& dialogState();

// The fill's frame steps (size, panel, scroll control, tab, locked lists).
void FillFrame();
// The opener's steps on the parts.
void ShowColourForeCB(frmSett& f);
void FillFontListOnce(frmSett& f);

} // namespace sr::settings

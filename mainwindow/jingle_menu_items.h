#pragma once
// The jingle context menu `mnuSR` and its items as typed members, set where editing/'s design of the menu
// makes them, so a renamed or missing item fails to compile where it is used. The menu lives on the grid's
// window: editing/ builds and shapes it, the effects editor checks its effects item.
//
// Thread contract: user-interface thread only.
namespace sr::ui {
class Form;
class MenuItem;
} // namespace sr::ui

namespace sr::mainwindow {

struct GridState;

struct JingleMenuItems {
    ui::MenuItem* mnuSR = nullptr;
    ui::MenuItem *mnuMIDI = nullptr, *mnuPlayStop = nullptr, *mnuAutoRep = nullptr, *mnuTouch = nullptr,
                 *mnuNoStop = nullptr, *mnuLoop = nullptr, *mnuSeq = nullptr, *mnuFX = nullptr,
                 *mnuCol = nullptr, *mnuTa = nullptr, *mnuspc2 = nullptr;
    ui::MenuItem *mnuPlaylist = nullptr, *mnuLockedBy = nullptr, *mnuAss = nullptr, *mnuCopy = nullptr,
                 *mnuCut = nullptr, *mnuPaste = nullptr, *mnuRename = nullptr, *mnuReloc = nullptr,
                 *mnuJPath = nullptr, *mnuASDir = nullptr, *mnuClr = nullptr;
};

// The jingle menu of `form`, all nullptr until it is built; it lives as long as the form.
JingleMenuItems& JingleMenuOf(ui::Form& form);
// That of `grid`'s window (nullptr without the window or before its menu is built).
const JingleMenuItems* GridJingleMenu(const GridState& grid);

} // namespace sr::mainwindow

#pragma once
// Module values of the main window that the layout reads and other parts of the window set.
// UI thread only.
#include <QRect>
#include <cstdint>
#include <vector>

namespace sr::mainwindow {

struct MainValues {
    int CurWinState = 0;             // 0 normal or 2 maximised, as the last layout pass found it
    std::uint8_t RecallGridBusy = 0; // 1 while the settings dialog resets the grid
    int LastPalKey = 0;              // the PgUp/PgDn key whose palette change is pending
    int PalListIndexAtNew = -1;      // the palette list's entry when a new palette was begun
    bool exitHoldFired = false;      // holding Exit fired its timer: the release closes nothing more
    bool exitAfterNaming = false;    // Exit's Yes opened the name box: naming the palette ends the program
    bool unloaded = false;           // the window's unload ran (it runs once)
    // The place and size the F11 cycle left normal at.
    QRect normalPlace;
    // The bits of the minimal view's hidden elements, largest first; the element editor rebuilds it
    // while MVHideElmts is above 0.
    std::vector<int> MVHiddenList;
};

MainValues& mainValues();
void InstallMainValues(MainValues* state);
MainValues* InstalledMainValues();

} // namespace sr::mainwindow

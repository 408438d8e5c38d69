#pragma once
// Module values of the main window that the layout reads and other parts of the window set.
// UI thread only.
#include <cstdint>
#include <vector>

namespace sr::mainwindow {

class FrameLoops;
class SettingsDialogLayout;
class SettingsDialogLink;

struct MainValues {
    int CurWinState = 0;             // 0 normal or 2 maximised, as the last layout pass found it
    std::uint8_t RecallGridBusy = 0; // 1 while the settings dialog resets the grid
    int LastPalKey = 0;              // the PgUp/PgDn key whose palette change is pending
    int PalListIndexAtNew = -1;      // the palette list's entry when a new palette was begun
    bool exitHoldFired = false;      // holding Exit fired its timer: the release closes nothing more
    bool exitAfterNaming = false;    // Exit's Yes opened the name box: naming the palette ends the program
    bool unloaded = false;           // the window's unload ran (it runs once)
    // The bits of the minimal view's hidden elements, largest first; the element editor rebuilds it
    // while MVHideElmts is above 0.
    std::vector<int> MVHiddenList;
    std::int16_t ButtonGap = 0;  // twips between the jingle buttons: 0 when joined, else 120
    std::int16_t VUMax = 300;    // the meters' full scale
    std::int32_t EdgeOffset = 0; // the layout's offset from the window's edge, in twips
    double TAFileSize = 0;       // the time-announce file's size, as the settings fill or its choice found it
    // Not 0 once start-up, the file's choice or its reload found the time-announce file; 0 again at each
    // start.
    std::int16_t TimeAnnouncerFound = 0;
    // The settings dialog as the fill and the layout reach it, and the window manager's move and resize
    // loops; the assembly's (none ends the program naming it).
    SettingsDialogLink* dialog = nullptr;
    SettingsDialogLayout* dialogLayout = nullptr;
    FrameLoops* frameLoops = nullptr;
};

} // namespace sr::mainwindow

#pragma once
// Module values of the main window that the layout reads and other parts of the window set.
// UI thread only.
#include <cstdint>

namespace sr::mainwindow {

struct MainValues {
    int CurWinState = 0;             // 0 normal or 2 maximised, as the last layout pass found it
    std::int16_t SelectorsShown = 0; // -1 while the selection boxes show
    std::uint8_t RecallGridBusy = 0; // 1 while the settings dialog resets the grid
};

MainValues& mainValues();

} // namespace sr::mainwindow

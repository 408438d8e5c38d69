#pragma once
// The hot-jingle rows: row height from the window height, the rows' tops, the frame height and whether
// the second row shows. Twips in, twips out; any thread.
#include <cstdint>

namespace sr::mainwindow {

struct HotRowsInput {
    double windowHeight = 0;  // the main window's outer height
    int hotJinglesHeight = 2; // 1 to 10: the row is this + 4 percent of the window
    int hotJinglesRows = 2;   // 1 one row; anything else two
    bool joined = false;
    std::int32_t gap = 120; // ButtonGap
};

struct HotRowsLayout {
    std::int16_t rowHeight = 0;
    std::int32_t firstTop = 0, secondTop = 0;
    std::int32_t frameHeight = 0;
    bool secondRowVisible = true;
};

std::int16_t HotRowHeight(double windowHeight, int hotJinglesHeight);
HotRowsLayout ComputeHotRows(const HotRowsInput& in);

// Slots of the hot rows for c columns: 96 to 95 + c and 96 + c to 95 + 2c; slot 96 + k stands over
// palette slot k (the same column of the grid's first or second row).
inline int HotRowOf(int slot, int cols) {
    return slot - 96 < cols ? 0 : 1;
}

} // namespace sr::mainwindow

#pragma once
// The jingle grid's cell size and button places for a frame size, the grid's rows and columns and the
// button gap (120 spaced, 0 joined). Twips in, rectangles out; any thread.
#include <cstdint>

#include "mainwindow/twip_rect.h"

namespace sr::mainwindow {

inline constexpr std::int32_t kMinButtonWidth = 765;
inline constexpr std::int32_t kMinButtonHeight = 300;

struct GridInput {
    double frameWidth = 0, frameHeight = 0;
    std::int32_t gap = 120;
    std::int32_t cols = 5, rows = 6;
    GridAnchor anchor = GridAnchor::Middle;
};

struct GridGeometry {
    std::int32_t buttonWidth = 0, buttonHeight = 0; // after their minimums
    std::int32_t remainderX = 0, remainderY = 0;    // 0 to 255
    std::int32_t offsetX = 0, offsetY = 0;
    std::int32_t remLevWidth = 0; // the remaining-time bar: button width less 60
    std::int32_t gap = 0, cols = 1;

    // Button of palette slot `slot` (column slot mod cols, row slot div cols).
    TwipRect cell(int slot) const;
};

GridGeometry ComputeGrid(const GridInput& in);

} // namespace sr::mainwindow

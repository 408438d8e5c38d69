#pragma once
// The vertical stacking of the jingle frame, the hot-jingle frame, the minimal-view strip and the meter
// frame when the meters stand beside the grid, in the display or nowhere. Twips in, tops and heights
// out (an empty optional leaves the property as it was); any thread.
#include <cstdint>
#include <optional>

#include "mainwindow/twip_rect.h"

namespace sr::mainwindow {

struct StackingInput {
    double innerHeight = 0;      // S: the window's client height
    double stripHeight = 0;      // T: fraTabMin
    double hotHeight = 0;        // Hh: fraHotJingles, as the hot rows set it
    double panelHeight = 0;      // Hp: fraPanel
    std::int32_t edgeOffset = 0; // E
    int hotJinglesPos = 2;       // 0 hidden, 1 above, 2 below
    bool minimalView = false;
    bool minimalTop = false;
    bool joined = false;
    std::int32_t hotJinglesGap = 0; // 60 joined, 0 spaced
};

struct StackingResult {
    bool hotVisible = false;
    std::optional<std::int32_t> tabMinTop, vuTop, hotTop;
    std::int32_t jinglesTop = 0, jinglesHeight = 0; // the height clamped at 0
    GridAnchor anchor = GridAnchor::Middle;
};

StackingResult StackFrames(const StackingInput& in);

} // namespace sr::mainwindow

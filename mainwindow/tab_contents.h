#pragma once
// The controls inside one tab frame spread across its width: tab 0 palettes, 1 time announcement, 2 the
// external source, 3 the per-jingle tools. Only widths and lefts change (and the tops of four LEDs on the
// tools tab); tops and heights are the design's. Twips in, places out; any thread (the controls are only
// named, never touched). TabDraw applies them to the main window (UI thread).
#include <cstdint>
#include <vector>

class QWidget;

namespace sr::config {
struct Settings;
}

namespace sr::mainwindow {

struct MainControls;

// One control's new left, width or top; -1 leaves the property as it is.
struct TabPlace {
    QWidget* control = nullptr;
    std::int32_t left = -1, width = -1, top = -1;
};

// The places of the controls `m` of tab `tab` (0 to 3) for a frame `frameWidth` wide; empty for any other
// tab. `design` gives the design values the formulas read (lefts, widths and tops of the named controls).
struct TabDesign {
    std::int32_t ckTmAnnLeft = 1800, ckTmAnnAMWidth = 1125;
    std::int32_t ledTops[4] = {120, 120, 120, 120}; // tops of the row-1 buttons of the tools tab
    std::int32_t fxTop = 1080;                      // top of ckFXI
    // Lefts of the play-stream tab's list, volume slider and second check box, which end 120 inside the
    // frame.
    std::int32_t streamLeft = 2400, volumeLeft = 1935, noAutomixLeft = 1950;
};

std::vector<TabPlace> ComputeTabContents(const MainControls& m, int tab, std::int32_t frameWidth,
                                         std::int32_t twipsPerPixel, const TabDesign& design = {});

// The layout of tab `tab` on the main window, unless the minimal view is on or the window is minimised.
void TabDraw(const config::Settings& settings, int tab);

} // namespace sr::mainwindow

/*
 * Works out the places of the meters and what stands around them, in twips, without touching a
 * control. ComputeMeters copies the current places, lets an init pass set what depends on the
 * position alone, then on each pass derives what depends on the window's size. Above or below the
 * grid, stackAcross then shares the height out among the rows. A value that a pass does not set
 * stays as the caller passed it in.
 */
#include "mainwindow/meter_layout.h"

#include <algorithm>
#include <utility>

namespace sr::mainwindow {
namespace {

// Sizes are a window length less fixed margins, so a small window would turn them negative: a
// width of 200 less 240 gives 0 here, not -40.
std::int32_t nonNegative(std::int32_t v) {
    return std::max(v, 0);
}

// Setting the orientation exchanges a meter's width and height, as the control does.
void orient(MeterPlaces& p, bool horizontal) {
    p.horizontal = horizontal;
    // The swap runs even when the orientation stays the same. For "l", "r", "t" and "b" both sizes
    // are set again in the same pass; for "d" only the widths are, so its heights come from this
    // swap.
    std::swap(p.vuL.width, p.vuL.height);
    std::swap(p.vuR.width, p.vuR.height);
}

void initSide(MeterPlaces& p, const MeterInput& in, bool left) {
    p.home = MeterHome::Frame;
    orient(p, false);
    p.vuL.left = 75;
    // Across the frame's 615 twips: 75 margin, 210 meter, 45 gap, 210 meter, 75 margin.
    p.vuR.left = 330;
    p.vuL.top = 75;
    p.vuL.width = 210;
    p.vuR.width = p.vuL.width;
    p.vuR.top = p.vuL.top;
    if (left)
        p.vu.left = 120;
    p.vu.top = left ? 120 : in.edgeOffset + 120;
    p.vu.width = kMeterFrameSize;
    p.vuBorder.left = p.vuBorder.top = 0;
    p.vuBorder.width = p.vu.width;
    p.lblLLeft = 105;
    p.lblRLeft = 360;
    p.srcLeft = 225;
    p.srcPoints = 5;
    p.jinglesLeft = left ? p.vu.width + 235 : 120;
    p.vuVisible = true;
}

void initAcross(MeterPlaces& p) {
    p.home = MeterHome::Frame;
    orient(p, true);
    p.vuL.left = 255;
    p.vuR.left = p.vuL.left;
    p.vuL.top = 75;
    p.vuR.top = 330;
    p.vuL.height = 210;
    p.vuR.height = p.vuL.height;
    p.vu.left = 120;
    p.vu.height = kMeterFrameSize;
    p.vuBorder.left = p.vuBorder.top = 0;
    p.vuBorder.height = p.vu.height;
    p.lblLLeft = 60;
    p.lblLTop = 75;
    p.lblRLeft = 60;
    p.lblRTop = 345;
    p.srcLeft = 60;
    p.srcTop = 270;
    p.srcPoints = 4;
    p.jinglesLeft = p.vu.left;
    p.vuVisible = true;
}

// The rows of the stacking above ("t") or below ("b") the grid.
void stackAcross(MeterResult& r, const MeterInput& in, bool top) {
    MeterPlaces& p = r.places;
    const std::int32_t s = in.height, t = in.stripHeight, hh = in.hotHeight, v = kMeterFrameSize;
    const bool minimal = in.minimalView, stripOnTop = in.minimalView && in.minimalTop;
    const std::int32_t below = minimal ? t : in.panelHeight; // what stands under the jingle area
    p.hotVisible = in.hotJinglesPos == 1 || in.hotJinglesPos == 2;
    if (minimal)
        p.stripTop = stripOnTop ? 120 : s - t - 120;
    // With joined buttons the grid starts 60 below the hot rows, otherwise 15 inside their height.
    // The 540 and 465 taken off the grid's height below differ by the same 75, so its bottom edge
    // stays put.
    const std::int32_t hotBefore = in.joined ? hh + 60 : hh - 15;

    if (top) {
        p.vu.top = stripOnTop ? t + 240 : 120;
        const std::int32_t afterVu = p.vu.top + v + 120;
        if (in.hotJinglesPos == 1) {
            p.hotTop = afterVu;
            p.jinglesTop = p.hotTop + hotBefore;
        } else {
            p.jinglesTop = afterVu;
            if (in.hotJinglesPos == 2)
                p.hotTop =
                    stripOnTop ? s - hh - 120 : (minimal ? p.stripTop : s - in.panelHeight - 120) - hh - 120;
        }
    } else {
        p.vu.top = stripOnTop ? s - v - 120 : s - below - v - 240;
        const std::int32_t first = stripOnTop ? t + 240 : 120;
        if (in.hotJinglesPos == 1) {
            p.hotTop = first;
            p.jinglesTop = p.hotTop + hotBefore;
        } else {
            p.jinglesTop = first;
            if (in.hotJinglesPos == 2)
                p.hotTop = p.vu.top - hh - 120;
        }
    }
    if (in.hotJinglesPos == 1 || in.hotJinglesPos == 2) {
        // Example for "t" in full view, not joined, hot rows above, s 10000, panel 2000, hh 1000:
        // meters at 120, hot rows at 855, grid at 1840 with height 5920. It ends at 7760, 120
        // above the panel's top edge at 7880.
        p.jinglesHeight = nonNegative(s - below - v - hh - (in.joined ? 540 : 465));
        if (in.joined)
            r.anchor = in.hotJinglesPos == 1 ? GridAnchor::Bottom : GridAnchor::Top;
    } else {
        // The 480 is four gaps of 120: at the top, at the bottom and between the three rows.
        p.jinglesHeight = nonNegative(s - below - v - 480);
    }
    r.stacked = true;
}

} // namespace

MeterResult ComputeMeters(const MeterInput& in, const MeterPlaces& current) {
    MeterResult r;
    r.places = current;
    MeterPlaces& p = r.places;
    const std::string& pos = in.vuPos;
    const bool side = pos == "l" || pos == "r", across = pos == "t" || pos == "b";
    if (!side && !across && pos != "d" && pos != "n")
        return r;
    r.ran = true;

    if (in.init) {
        if (side) {
            initSide(p, in, pos == "l");
            r.dialog.positionGlyph = pos == "l" ? "T  " : "  Z";
        } else if (across) {
            initAcross(p);
            r.dialog.positionGlyph = pos == "t" ? "p" : "q";
        } else if (pos == "d") {
            p.home = MeterHome::Display;
            orient(p, false);
            p.showPeak = false;
            p.vuL.top = 45;
            p.vuL.width = 45;
            p.vuR.top = p.vuL.top;
            p.vuR.width = p.vuL.width;
            p.jinglesLeft = 120;
            p.vuVisible = false;
            r.dialog.positionGlyph = "  V";
            r.dialog.peakOptionEnabled = false;
        } else {
            p.metersVisible = false;
            p.jinglesLeft = 120;
            p.jinglesTop = 0;
            p.vuVisible = false;
            r.dialog.positionGlyph = "";
            r.dialog.hideMeterOptions = true;
        }
    }

    const std::int32_t w = in.width, s = in.height;
    if (side) {
        if (pos == "r")
            p.vu.left = w - p.vu.width - 120;
        p.vu.height = nonNegative(in.minimalView ? s - in.stripHeight - 360 - in.edgeOffset
                                                 : s - in.panelHeight - 360 - in.edgeOffset);
        p.vuBorder.height = p.vu.height;
        p.vuL.height = nonNegative(p.vu.height - 330);
        p.vuR.height = p.vuL.height;
        p.lblLTop = p.lblRTop = p.vu.height - 240;
        p.srcTop = p.lblLTop + 45;
        p.jinglesWidth = nonNegative(w - p.vu.width - 360);
    } else if (across) {
        p.vu.width = nonNegative(w - 240);
        p.vuBorder.width = p.vu.width;
        p.vuL.width = nonNegative(p.vu.width - 330);
        p.vuR.width = p.vuL.width;
        if (pos == "b")
            p.jinglesLeft = p.vu.left;
        p.jinglesWidth = p.vu.width;
        stackAcross(r, in, pos == "t");
    } else {
        if (pos == "d") {
            // Seen from the display's right edge: 90 free, a meter of 45, a gap of 15, the other
            // meter of 45. A display 3000 wide puts the right meter at 2865 and the left one at
            // 2805.
            p.vuR.left = in.displayWidth - 135;
            p.vuL.left = p.vuR.left - 60;
        }
        p.jinglesWidth = nonNegative(w - 240);
    }
    return r;
}

} // namespace sr::mainwindow

/*
 * Works out in twips where the hot rows, the jingle grid, the minimal strip and the meters sit in
 * the window's height. The strip's top is settled first, because the tops below a strip at the top
 * are measured from it; then the hot-row position picks one of three layouts. No state is kept, so
 * equal inputs give equal results.
 */
#include "mainwindow/frame_stacking.h"

#include <algorithm>

namespace sr::mainwindow {

StackingResult StackFrames(const StackingInput& in) {
    StackingResult r;
    const std::int32_t S = RoundEven(in.innerHeight), T = RoundEven(in.stripHeight);
    const std::int32_t Hh = RoundEven(in.hotHeight), Hp = RoundEven(in.panelHeight), E = in.edgeOffset;
    const bool stripTop = in.minimalView && in.minimalTop;
    const bool stripBottom = in.minimalView && !in.minimalTop;
    // The height the strip or the panel takes from the window.
    const std::int32_t taken = in.minimalView ? T : Hp;

    if (stripTop)
        r.tabMinTop = E + 120;
    else if (stripBottom)
        r.tabMinTop = S - T - 120;

    std::int32_t height = 0;
    if (in.hotJinglesPos == 1 || in.hotJinglesPos == 2) {
        r.hotVisible = true;
        r.vuTop = stripTop ? T + 240 + E : E + 120;
        if (in.hotJinglesPos == 1) {
            // Hot rows above the grid; the first row of the table differs by 15 in height and top.
            r.hotTop = stripTop ? *r.tabMinTop + T + 120 : E + 120;
            if (in.joined) {
                // With S 9000, Hh 1380, a panel of 2400 and E 0, height is 9000 - 1380 - 2400 -
                // 405 = 4815 and jinglesTop 120 + 1380 + 45 = 1545, so the grid ends at 6360, 240
                // short of the panel's share.
                height = S - Hh - taken - 405 - E;
                r.jinglesTop = *r.hotTop + Hh + 45;
                r.anchor = GridAnchor::Bottom;
            } else {
                height = S - Hh - taken - (stripTop ? 330 : 345) - E;
                r.jinglesTop = *r.hotTop + Hh - (stripTop ? 30 : 15);
            }
        } else {
            r.jinglesTop = stripTop ? *r.tabMinTop + T + 120 : E + 120;
            height = S - Hh - taken - (in.joined ? 405 : 345) - E;
            // Clamped before it is used: in a very low window a negative height would pull the hot
            // rows up over the grid's top.
            const std::int32_t h = std::max(height, 0);
            if (!in.minimalView)
                r.hotTop = r.jinglesTop + h - 15 + in.hotJinglesGap;
            else if (in.joined)
                r.hotTop = r.jinglesTop + h + 45;
            else
                r.hotTop = r.jinglesTop + h - (stripTop ? 30 : 15);
            if (in.joined)
                r.anchor = GridAnchor::Top;
        }
    } else {
        r.jinglesTop = stripTop ? T + 240 + E : E + 120;
        height = S - taken - 360 - E;
        r.vuTop = r.jinglesTop;
    }
    r.jinglesHeight = std::max(height, 0);
    return r;
}

} // namespace sr::mainwindow

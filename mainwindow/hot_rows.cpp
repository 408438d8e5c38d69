/*
 * Works out in twips where the two hot-jingle rows stand and how tall their frame is, from one row
 * height that both share.
 */
#include "mainwindow/hot_rows.h"

#include <algorithm>

#include "mainwindow/twip_rect.h"

namespace sr::mainwindow {

std::int16_t HotRowHeight(double windowHeight, int hotJinglesHeight) {
    const std::int32_t h = SnapDown(RoundEven((hotJinglesHeight + 4) * windowHeight / 100.0));
    // The clamp comes before the cast, so a very tall window cannot wrap the 16-bit height to a
    // negative value.
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(h, 0, 32767));
}

HotRowsLayout ComputeHotRows(const HotRowsInput& in) {
    HotRowsLayout r;
    r.rowHeight = HotRowHeight(in.windowHeight, in.hotJinglesHeight);
    const std::int32_t h = r.rowHeight;
    r.firstTop = in.joined ? 0 : 120;
    r.secondTop = in.joined ? in.gap + h : in.gap + h + 120;
    const bool oneRow = in.hotJinglesRows == 1;
    r.secondRowVisible = !oneRow;
    if (in.joined)
        r.frameHeight = oneRow ? h : 2 * h;
    else
        r.frameHeight = oneRow ? h + 240 : 2 * h + 360;
    return r;
}

} // namespace sr::mainwindow

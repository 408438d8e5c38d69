/*
 * Works out where a jingle button's small controls go, as plain arithmetic on the button's
 * rectangle. Horizontal and vertical places come from separate calls, which touch no widget and
 * keep no state. What the options leave alone comes back unchanged, empty or flagged as not moved,
 * so a caller has to test for that before applying a place.
 */
#include "mainwindow/satellites.h"

namespace sr::mainwindow {

SatelliteColumns PlaceSatellitesH(int slot, const TwipRect& b, std::int32_t remLevWidth, int jNumbPos) {
    SatelliteColumns c;
    c.remLevLeft = b.left + 30;
    c.remLevWidth = remLevWidth;
    c.loopLeft = b.left + 60;
    c.playModeLeft = b.left + 360;
    c.sequenceLeft = c.loopLeft;
    c.playlistLeft = b.left + 60;
    c.effectsLeft = b.right() - 330;

    // Badge widths follow the digits of the slot number; a right-aligned 285-wide label ends at the
    // badge's right edge.
    const bool hot = slot >= 96;
    // Slots up to 9, 10 to 95, 96 to 99 and 100 upward give kinds 0, 1, 2 and 3, the index into
    // the tables below.
    const int kind = !hot ? (slot <= 9 ? 0 : 1) : (slot <= 99 ? 2 : 3);
    if (jNumbPos == 1) {
        static constexpr std::int32_t widths[] = {90, 180, 205, 255};
        c.badgeMoved = true;
        c.badgeLeft = b.left + 45;
        c.badgeWidth = widths[kind];
        c.labelAlignment = 0;
        c.labelLeft = kind == 3 ? -15 : 0;
    } else if (jNumbPos == 2) {
        static constexpr std::int32_t fromRight[] = {135, 225, 225, 305};
        static constexpr std::int32_t widths[] = {90, 180, 180, 255};
        // Each value is the badge width minus 285: 90 - 285 = -195.
        static constexpr std::int32_t labels[] = {-195, -105, -105, -30};
        c.badgeMoved = true;
        c.badgeLeft = b.right() - fromRight[kind];
        c.badgeWidth = widths[kind];
        c.labelAlignment = 1;
        c.labelLeft = labels[kind];
    }
    return c;
}

std::int32_t BarThickness(int t) {
    return t == 0 ? 15 : t == 2 ? 45 : 30;
}

SatelliteRows PlaceSatellitesV(const SatelliteRowsInput& in) {
    SatelliteRows r;
    const TwipRect& b = in.button;
    const std::int32_t thick = BarThickness(in.jRemLevThickness);
    r.badgeVisible = in.jNumbPos != 0;
    r.playlistTop = b.top + 60;
    r.barHeight = thick;
    r.badgeTop = b.top + b.height - 165;
    r.barTop = in.barTop;
    r.ledTop = in.ledTop;
    switch (in.jRemLevPos) {
    case 0:
        r.ledTop = b.top + 60;
        break;
    case 1:
        r.barTop = b.top + 30;
        r.ledTop = r.barTop + r.barHeight + 15;
        break;
    case 2:
        r.ledTop = b.top + 60;
        // With height 600 and thickness 30 the bar starts 525 below the top and ends 45 above the
        // bottom.
        r.barTop = b.top + b.height - thick - 45;
        r.badgeTop = b.top + b.height - thick - 175;
        break;
    default:
        break;
    }
    // With the bar switched on but nothing playing, barVisible stays empty.
    if (in.jRemLevPos <= 0)
        r.barVisible = false;
    else if (in.playing)
        r.barVisible = true;
    if (in.trackTransparent)
        r.trackVisible = false;
    else if (in.jRemLevPos != 0)
        r.trackVisible = true;
    r.trackReloadColour = in.reloadPending;
    return r;
}

// Leaves 105 twips free to the right and below.
TwipRect SelectionBox(const TwipRect& b) {
    return {b.right() - 300, b.top + b.height - 300, 195, 195};
}

} // namespace sr::mainwindow

/*
 * Pins the exact twip coordinates and visibility flags that the satellite placement functions
 * return for the small controls drawn around one button. The vertical cases go through the rows()
 * helper, which fills an input structure with fixed values so that a test varies only what it is
 * about. The horizontal cases call PlaceSatellitesH directly with a slot number and a badge
 * position. The functions are tested through their return values alone, so no window is needed.
 */
#include "mainwindow/satellites.h"

#include <gtest/gtest.h>

using namespace sr::mainwindow;

namespace {
// Left, top, width, height. With the top at 1000 the expected rows read as offsets: a barTop of
// 1030 lies 30 below the upper edge, and the lower edge is at 1855.
const TwipRect kButton{135, 1000, 2250, 855};

SatelliteRows rows(int pos, int thickness, bool playing = false, bool transparent = true,
                   bool reload = false) {
    SatelliteRowsInput in;
    in.button = kButton;
    in.jRemLevPos = pos;
    in.jRemLevThickness = thickness;
    in.jNumbPos = 1;
    in.trackTransparent = transparent;
    in.playing = playing;
    in.reloadPending = reload;
    // Recognisable old positions: a result that still holds 7 or 8 shows that the placement left
    // that control where it was.
    in.barTop = 7;
    in.ledTop = 8;
    return PlaceSatellitesV(in);
}
} // namespace

TEST(MainwindowSatellites, BarAndLedRowsByBarPosition) {
    const SatelliteRows top = rows(1, 1);
    EXPECT_EQ(top.barTop, 1030);
    EXPECT_EQ(top.barHeight, 30);
    EXPECT_EQ(top.ledTop, 1075);
    EXPECT_EQ(top.badgeTop, 1690);

    const SatelliteRows bottom = rows(2, 0);
    EXPECT_EQ(bottom.barTop, 1795);
    EXPECT_EQ(bottom.barHeight, 15);
    EXPECT_EQ(bottom.ledTop, 1060);
    EXPECT_EQ(bottom.badgeTop, 1665);

    const SatelliteRows none = rows(0, 2);
    EXPECT_EQ(none.ledTop, 1060);
    EXPECT_EQ(none.barHeight, 45);
    EXPECT_EQ(none.barTop, 7); // not moved
    EXPECT_EQ(none.barVisible, false);

    const SatelliteRows other = rows(5, 1);
    EXPECT_EQ(other.barTop, 7);
    EXPECT_EQ(other.ledTop, 8);
    EXPECT_EQ(other.badgeTop, 1690);
    EXPECT_EQ(other.playlistTop, 1060);
}

TEST(MainwindowSatellites, BarAndTrackVisibility) {
    EXPECT_FALSE(rows(1, 1).barVisible.has_value()); // a bar not playing keeps its visibility
    EXPECT_EQ(rows(1, 1, true).barVisible, true);
    EXPECT_EQ(rows(0, 1, true).barVisible, false);
    EXPECT_EQ(rows(1, 1, false, true).trackVisible, false);
    EXPECT_EQ(rows(1, 1, false, false).trackVisible, true);
    EXPECT_EQ(rows(2, 1, false, false).trackVisible, true);
    // An empty optional means leave the track as it is; position 0 gives that even for an opaque
    // track.
    EXPECT_FALSE(rows(0, 1, false, false).trackVisible.has_value());
    EXPECT_TRUE(rows(1, 1, false, false, true).trackReloadColour);
    // A thickness outside 0 to 2 gets the same 30 as thickness 1.
    EXPECT_EQ(BarThickness(7), 30);
}

TEST(MainwindowSatellites, ColumnsAndNumberBadges) {
    struct Case {
        int slot, numbPos;
        std::int32_t badgeLeft, badgeWidth;
        int align;
        std::int32_t labelLeft;
    };
    // For slot 7 at position 2 the badge ends at 2250 + 90 = 2340, which is 45 inside the button's
    // right edge at 135 + 2250 = 2385. Slot 12 needs 180, so its left moves back to 2160 and the
    // right end stays at 2340.
    const Case cases[] = {
        {7, 2, 2250, 90, 1, -195},   {12, 2, 2160, 180, 1, -105}, {97, 2, 2160, 180, 1, -105},
        {101, 2, 2080, 255, 1, -30}, {3, 1, 180, 90, 0, 0},       {12, 1, 180, 180, 0, 0},
        {98, 1, 180, 205, 0, 0},     {101, 1, 180, 255, 0, -15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " pos " << c.numbPos);
        const SatelliteColumns s = PlaceSatellitesH(c.slot, {135, 135, 2250, 855}, 2190, c.numbPos);
        EXPECT_TRUE(s.badgeMoved);
        EXPECT_EQ(s.badgeLeft, c.badgeLeft);
        EXPECT_EQ(s.badgeWidth, c.badgeWidth);
        EXPECT_EQ(s.labelAlignment, c.align);
        EXPECT_EQ(s.labelLeft, c.labelLeft);
        if (c.numbPos == 2) { // a right-aligned 285-wide label ends at the badge's right edge
            EXPECT_EQ(c.labelLeft + 285, c.badgeWidth);
        }
    }
    const SatelliteColumns s = PlaceSatellitesH(7, {135, 135, 2250, 855}, 2190, 0);
    EXPECT_FALSE(s.badgeMoved);
    EXPECT_EQ(s.remLevLeft, 165);
    EXPECT_EQ(s.remLevWidth, 2190);
    EXPECT_EQ(s.loopLeft, 195);
    EXPECT_EQ(s.sequenceLeft, 195);
    EXPECT_EQ(s.playModeLeft, 495);
    EXPECT_EQ(s.playlistLeft, 195);
    EXPECT_EQ(s.effectsLeft, 2055);
    // The box stops 105 short of the right and lower edges: 2385 - 105 - 195 = 2085 and 990 - 105
    // - 195 = 690.
    EXPECT_EQ(SelectionBox({135, 135, 2250, 855}), (TwipRect{2085, 690, 195, 195}));
}

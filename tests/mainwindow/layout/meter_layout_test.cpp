// The level meters by position and the stacking above and below the grid.
#include "mainwindow/meter_layout.h"

#include <gtest/gtest.h>

using namespace sr::mainwindow;

namespace {

// A window of 12000 by 8000 in the normal view. With init true the pass also sets the values that
// a mere resize leaves alone, such as the meters' orientation and the dialog's glyph.
MeterInput input(const std::string& pos, bool init = true) {
    MeterInput in;
    in.vuPos = pos;
    in.init = init;
    in.width = 12000;
    in.height = 8000;
    in.stripHeight = 1035;
    in.panelHeight = 2535;
    in.hotHeight = 1200;
    in.displayWidth = 4095;
    return in;
}

} // namespace

TEST(MainwindowMeters, PlacesBesideTheGridAtTheTopInTheDisplayAndNowhere) {
    // An empty MeterPlaces stands for "no earlier pass", so what is checked here comes from this
    // pass or from the defaults of the struct.
    MeterResult l = ComputeMeters(input("l"), {});
    EXPECT_TRUE(l.ran);
    EXPECT_FALSE(l.stacked);
    EXPECT_EQ(l.places.vu.left, 120);
    EXPECT_EQ(l.places.vu.width, 615);
    EXPECT_EQ(l.places.jinglesLeft, 850);
    // The meter frame of 615 and three margins of 120 come off the width: 12000 - 615 - 360 =
    // 11025.
    EXPECT_EQ(l.places.jinglesWidth, 11025);
    // The height stops above the panel: 8000 - 2535 - 360 = 5105. The bars are 330 shorter than
    // their frame, and the labels stand 240 above its bottom.
    EXPECT_EQ(l.places.vu.height, 5105);
    EXPECT_EQ(l.places.vuL.height, 4775);
    EXPECT_EQ(l.places.vuR.height, 4775);
    EXPECT_EQ((std::pair{l.places.vuL.left, l.places.vuR.left}), (std::pair{75, 330}));
    EXPECT_EQ(l.places.lblLTop, 4865);
    EXPECT_EQ(l.places.lblRTop, 4865);
    EXPECT_EQ(l.places.srcTop, 4910);
    EXPECT_EQ(l.places.srcPoints, 5);
    EXPECT_FALSE(l.places.horizontal);
    EXPECT_EQ(*l.dialog.positionGlyph, "T  ");

    MeterResult r = ComputeMeters(input("r"), {});
    // Mirrored to the right edge: 12000 - 615 - 120 = 11265, which is also where the grid's 120 +
    // 11025 and one more margin end.
    EXPECT_EQ(r.places.vu.left, 11265);
    EXPECT_EQ(r.places.jinglesLeft, 120);
    EXPECT_EQ(r.places.jinglesWidth, 11025);
    EXPECT_EQ(*r.dialog.positionGlyph, "  Z");

    MeterInput minimal = input("r");
    minimal.minimalView = true;
    // In the minimal view the strip's height is taken off in place of the panel's.
    EXPECT_EQ(ComputeMeters(minimal, {}).places.vu.height, 8000 - 1035 - 360);

    MeterResult t = ComputeMeters(input("t"), {});
    EXPECT_TRUE(t.stacked);
    EXPECT_TRUE(t.places.horizontal);
    EXPECT_EQ(t.places.vu.width, 11760);
    // Lying flat, the bars swap their measures: the long side follows the frame's width, 11760 -
    // 330, and 210 becomes the height. The offsets 75 and 330 move from left to top in the same
    // way.
    EXPECT_EQ(t.places.vuL.width, 11430);
    EXPECT_EQ(t.places.vuL.height, 210);
    EXPECT_EQ((std::pair{t.places.vuL.top, t.places.vuR.top}), (std::pair{75, 330}));
    EXPECT_EQ(t.places.jinglesLeft, 120);
    EXPECT_EQ(t.places.jinglesWidth, 11760);
    EXPECT_EQ(t.places.srcPoints, 4);

    MeterResult d = ComputeMeters(input("d"), {});
    EXPECT_EQ(d.places.home, MeterHome::Display);
    // Inside the display the bars are placed from its right edge: 4095 - 135 = 3960, with the left
    // channel's bar 60 before it. The grid gets the full width back, 12000 - 240.
    EXPECT_EQ(d.places.vuR.left, 3960);
    EXPECT_EQ(d.places.vuL.left, 3900);
    EXPECT_EQ(d.places.vuL.width, 45);
    EXPECT_EQ(d.places.vuL.top, 45);
    EXPECT_FALSE(d.places.showPeak);
    EXPECT_FALSE(d.places.vuVisible);
    EXPECT_EQ(*d.dialog.peakOptionEnabled, false);
    EXPECT_EQ(d.places.jinglesWidth, 11760);

    MeterPlaces before;
    // An odd value no layout here yields, so the 0 expected below shows that the pass itself
    // resets the top instead of carrying the old one over.
    before.jinglesTop = 4321;
    MeterResult n = ComputeMeters(input("n"), before);
    EXPECT_FALSE(n.places.metersVisible);
    EXPECT_FALSE(n.places.vuVisible);
    EXPECT_TRUE(n.dialog.hideMeterOptions);
    EXPECT_EQ(*n.dialog.positionGlyph, "");
    EXPECT_EQ(n.places.jinglesLeft, 120);
    EXPECT_EQ(n.places.jinglesTop, 0);
}

// Runs an init pass, then a plain one that starts from the first result, as on a resize. Sizes and
// edges follow the new window, while the bars' offsets and thickness come through unchanged from
// the first pass.
TEST(MainwindowMeters, APlainPassChangesOnlyWhatFollowsTheSize) {
    const MeterResult first = ComputeMeters(input("r"), {});
    MeterInput resized = input("r", false);
    resized.width = 15000;
    resized.height = 9000;
    const MeterResult again = ComputeMeters(resized, first.places);
    EXPECT_EQ(again.places.vu.left, 15000 - 615 - 120);
    EXPECT_EQ(again.places.vu.height, 9000 - 2535 - 360);
    EXPECT_EQ(again.places.vuBorder.height, again.places.vu.height);
    EXPECT_EQ(again.places.vuL.height, again.places.vu.height - 330);
    EXPECT_EQ(again.places.lblLTop, again.places.vu.height - 240);
    EXPECT_EQ(again.places.jinglesWidth, 15000 - 615 - 360);
    EXPECT_EQ(again.places.vuL.left, 75); // init values stay
    EXPECT_EQ(again.places.vuR.left, 330);
    // The glyph is an optional: an empty one means the dialog has nothing to update, which differs
    // from the empty string that position "n" sets.
    EXPECT_FALSE(again.dialog.positionGlyph);
    // The orientation is exchanged only by an "init" pass.
    EXPECT_EQ(again.places.vuL.width, 210);
}

TEST(MainwindowMeters, AnUnknownPositionLeavesEverythingAsThePreviousPass) {
    const MeterResult placed = ComputeMeters(input("l"), {});
    // The match is exact and case counts, so "R" is as unknown as "x".
    for (const char* pos : {"x", "R", ""}) {
        const MeterResult r = ComputeMeters(input(pos), placed.places);
        EXPECT_FALSE(r.ran) << pos;
        EXPECT_FALSE(r.stacked);
        EXPECT_EQ(r.places.vu, placed.places.vu);
        // 850 is the grid's left edge from the "l" pass, so the old places were handed back and
        // not recomputed.
        EXPECT_EQ(r.places.jinglesLeft, 850);
        EXPECT_FALSE(r.dialog.positionGlyph);
    }
}

// S 8000, T 1035, Hp 2535, Hh 1200, V 615. -1: left as it was (the strip in the normal view, the hot
// frame when hidden).
TEST(MainwindowMeters, StackingAboveAndBelowTheGridForEveryArrangement) {
    enum View { StripTop, StripBottom, Normal };
    // Tops and heights for one arrangement. The spaced and joined columns differ when hot jingles
    // are shown; without them there is no joint and both hold the same numbers. joinedAnchor is
    // compared for the joined run, while the spaced run expects Middle.
    struct Row {
        const char* pos;
        int hot;
        View view;
        std::int32_t strip, vu, hotTop, jTopSpaced, jTopJoined, jHSpaced, jHJoined;
        GridAnchor joinedAnchor;
    } const rows[] = {
        {"t", 0, StripTop, 120, 1275, -1, 2010, 2010, 5870, 5870, GridAnchor::Middle},
        {"t", 0, StripBottom, 6845, 120, -1, 855, 855, 5870, 5870, GridAnchor::Middle},
        {"t", 0, Normal, -1, 120, -1, 855, 855, 4370, 4370, GridAnchor::Middle},
        {"t", 1, StripTop, 120, 1275, 2010, 3195, 3270, 4685, 4610, GridAnchor::Bottom},
        {"t", 1, StripBottom, 6845, 120, 855, 2040, 2115, 4685, 4610, GridAnchor::Bottom},
        {"t", 1, Normal, -1, 120, 855, 2040, 2115, 3185, 3110, GridAnchor::Bottom},
        {"t", 2, StripTop, 120, 1275, 6680, 2010, 2010, 4685, 4610, GridAnchor::Top},
        {"t", 2, StripBottom, 6845, 120, 5525, 855, 855, 4685, 4610, GridAnchor::Top},
        {"t", 2, Normal, -1, 120, 4025, 855, 855, 3185, 3110, GridAnchor::Top},
        {"b", 0, StripTop, 120, 7265, -1, 1275, 1275, 5870, 5870, GridAnchor::Middle},
        {"b", 0, StripBottom, 6845, 6110, -1, 120, 120, 5870, 5870, GridAnchor::Middle},
        {"b", 0, Normal, -1, 4610, -1, 120, 120, 4370, 4370, GridAnchor::Middle},
        {"b", 1, StripTop, 120, 7265, 1275, 2460, 2535, 4685, 4610, GridAnchor::Bottom},
        {"b", 1, StripBottom, 6845, 6110, 120, 1305, 1380, 4685, 4610, GridAnchor::Bottom},
        {"b", 1, Normal, -1, 4610, 120, 1305, 1380, 3185, 3110, GridAnchor::Bottom},
        {"b", 2, StripTop, 120, 7265, 5945, 1275, 1275, 4685, 4610, GridAnchor::Top},
        {"b", 2, StripBottom, 6845, 6110, 4790, 120, 120, 4685, 4610, GridAnchor::Top},
        {"b", 2, Normal, -1, 4610, 3290, 120, 120, 3185, 3110, GridAnchor::Top},
    };
    // Take "t", hot 1, strip on top. The strip ends at 120 + 1035, so the meters start at 1275 and
    // the hot frame at 1275 + 615 + 120 = 2010. The grid starts at 2010 + 1200 - 15 = 3195 when
    // spaced and at 2010 + 1200 + 60 = 3270 when joined. Both end at 7880, 120 above the window's
    // bottom: 3195 + 4685 and 3270 + 4610.
    for (const Row& row : rows) {
        for (bool joined : {false, true}) {
            // A plain pass, which shows that the stacking is worked out without init as well.
            MeterInput in = input(row.pos, false);
            in.hotJinglesPos = row.hot;
            in.minimalView = row.view != Normal;
            in.minimalTop = row.view == StripTop;
            in.joined = joined;
            MeterPlaces before;
            // The -1 marks survive where the pass does not write the field. That is how the table
            // tells "left as it was" from a computed top, as those are 120 or more.
            before.stripTop = -1;
            before.hotTop = -1;
            before.vu.left = 120;
            const MeterResult r = ComputeMeters(in, before);
            SCOPED_TRACE(std::string(row.pos) + " hot " + std::to_string(row.hot) + " view " +
                         std::to_string(int(row.view)) + (joined ? " joined" : " spaced"));
            ASSERT_TRUE(r.stacked);
            EXPECT_EQ(r.places.stripTop, row.strip);
            EXPECT_EQ(r.places.vu.top, row.vu);
            EXPECT_EQ(r.places.hotTop, row.hotTop);
            EXPECT_EQ(r.places.hotVisible, row.hot != 0);
            EXPECT_EQ(r.places.jinglesTop, joined ? row.jTopJoined : row.jTopSpaced);
            EXPECT_EQ(r.places.jinglesHeight, joined ? row.jHJoined : row.jHSpaced);
            // The anchor may be missing from the result, which counts as Middle here.
            EXPECT_EQ(r.anchor.value_or(GridAnchor::Middle), joined ? row.joinedAnchor : GridAnchor::Middle);
        }
    }
}

TEST(MainwindowMeters, WorkedStackingExamplesEndAboveThePanel) {
    // Hot jingles above, spaced, 1200 high: the grid frame again ends at 5225, 120 above the panel.
    MeterInput in = input("t", false);
    in.hotJinglesPos = 1;
    // The grid starts at 2040 and is 3185 high. The panel's top is 8000 - 2535 - 120 = 5345.
    const MeterResult r = ComputeMeters(in, {});
    EXPECT_EQ(r.places.jinglesTop + r.places.jinglesHeight, 5225);
    // Meters below, hot jingles below, joined, 1000 high.
    in = input("b", false);
    in.hotJinglesPos = 2;
    in.joined = true;
    in.hotHeight = 1000;
    // Worked upwards from 5225: the meters start at 5225 - 615 = 4610, the hot frame at 4610 - 120
    // - 1000 = 3490, and the grid ends 60 above that, at 3430, which leaves it 3310 high from its
    // top of 120.
    const MeterResult b = ComputeMeters(in, {});
    EXPECT_EQ(b.places.jinglesTop, 120);
    EXPECT_EQ(b.places.jinglesHeight, 3310);
    EXPECT_EQ(b.places.hotTop, 3490);
    EXPECT_EQ(b.places.vu.top, 4610);
    EXPECT_EQ(*b.anchor, GridAnchor::Top);
    // A window too low for the frames gives an empty grid frame, not a negative one.
    in.height = 3000;
    // The panel and its margins alone use up nearly all of the 3000, so the height left for the
    // grid would be below zero and is held at 0.
    EXPECT_EQ(ComputeMeters(in, {}).places.jinglesHeight, 0);
}

/*
 * Checks where StackFrames puts the minimal strip, the meter frame, the hot jingles and the jingle
 * grid in a window of given height. One helper turns a few switches into a full StackingInput, so
 * the tests differ in arrangement and window height while the frame heights stay fixed. A table
 * covers the arrangements, and two further tests look at the joint between hot jingles and grid
 * and at a window with no room left.
 */
#include "mainwindow/frame_stacking.h"

#include <gtest/gtest.h>

using namespace sr::mainwindow;

namespace {

// S 9000, T 900, Hh 1380, Hp 2535, E 0.
StackingResult stack(int hotPos, bool minimal, bool stripTop, bool joined, double innerHeight = 9000) {
    // The 60 twip gap goes in with joined frames; spaced ones pass 0.
    StackingInput in;
    in.innerHeight = innerHeight;
    in.stripHeight = 900;
    in.hotHeight = 1380;
    in.panelHeight = 2535;
    in.hotJinglesPos = hotPos;
    in.minimalView = minimal;
    in.minimalTop = stripTop;
    in.joined = joined;
    in.hotJinglesGap = joined ? 60 : 0;
    return StackFrames(in);
}

// Stands for a frame that got no top. The tops in the table are 120 or more, so -1 cannot be
// mistaken for a position.
constexpr int kNone = -1;
int orNone(const std::optional<std::int32_t>& v) {
    return v ? *v : kNone;
}

} // namespace

TEST(MainwindowStacking, EveryRowOfTheTable) {
    struct Case {
        int hotPos;
        bool minimal, stripTop, joined;
        int tabMinTop, vuTop, hotTop, jinglesTop, jinglesHeight;
        GridAnchor anchor;
    };
    // Joined frames push the grid's spare height away from the hot jingles: Bottom when they stand
    // above it, Top when they stand below. Spaced frames and hidden hot jingles use Middle.
    const GridAnchor M = GridAnchor::Middle, T = GridAnchor::Top, B = GridAnchor::Bottom;
    const Case cases[] = {
        // hot jingles above
        {1, true, true, false, 120, 1140, 1140, 2490, 6390, M},
        {1, true, true, true, 120, 1140, 1140, 2565, 6315, B},
        {1, true, false, false, 7980, 120, 120, 1485, 6375, M},
        {1, true, false, true, 7980, 120, 120, 1545, 6315, B},
        {1, false, false, false, kNone, 120, 120, 1485, 4740, M},
        {1, false, false, true, kNone, 120, 120, 1545, 4680, B},
        // hot jingles below
        {2, true, true, false, 120, 1140, 7485, 1140, 6375, M},
        {2, true, true, true, 120, 1140, 7500, 1140, 6315, T},
        {2, true, false, false, 7980, 120, 6480, 120, 6375, M},
        {2, true, false, true, 7980, 120, 6480, 120, 6315, T},
        {2, false, false, false, kNone, 120, 4845, 120, 4740, M},
        {2, false, false, true, kNone, 120, 4845, 120, 4680, T},
        // hidden: the meter frame takes the jingle frame's top
        {0, true, true, false, 120, 1140, kNone, 1140, 7740, M},
        {0, true, false, true, 7980, 120, kNone, 120, 7740, M},
        {0, false, false, true, kNone, 120, kNone, 120, 6105, M},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hot " << c.hotPos << " minimal " << c.minimal << " top "
                                        << c.stripTop << " joined " << c.joined);
        // For hot 2 in the normal view, joined, the panel starts at 9000 - 2535 - 120 = 6345. The
        // hot frame ends 120 above that, at 6225, so its top is 6225 - 1380 = 4845.
        const StackingResult r = stack(c.hotPos, c.minimal, c.stripTop, c.joined);
        EXPECT_EQ(r.hotVisible, c.hotPos != 0);
        EXPECT_EQ(orNone(r.tabMinTop), c.tabMinTop);
        EXPECT_EQ(orNone(r.vuTop), c.vuTop);
        EXPECT_EQ(orNone(r.hotTop), c.hotTop);
        EXPECT_EQ(r.jinglesTop, c.jinglesTop);
        EXPECT_EQ(r.jinglesHeight, c.jinglesHeight);
        EXPECT_EQ(r.anchor, c.anchor);
    }
}

TEST(MainwindowStacking, JoinedFramesKeepTheSixtyTwipGapBetweenThem) {
    const StackingResult below = stack(2, false, false, true);
    EXPECT_EQ(*below.hotTop - (below.jinglesTop + below.jinglesHeight), 45);
    const StackingResult above = stack(1, false, false, true);
    // 1380 is the hotHeight set in stack(), so the two must change together. Here 1545 - (120 +
    // 1380) = 45: the 60 passed in, less the 15 by which the spaced frames overlap (1485 against
    // 1500).
    EXPECT_EQ(above.jinglesTop - (*above.hotTop + 1380), 45);
}

TEST(MainwindowStacking, AWindowTooLowForThePanelGivesAnEmptyFrameNotANegativeOne) {
    EXPECT_EQ(stack(0, false, false, false, 1000).jinglesHeight, 0);
    const StackingResult r = stack(2, false, false, false, 1000);
    EXPECT_EQ(r.jinglesHeight, 0);
    // The empty grid frame starts at 120, and the spaced overlap of 15 puts the hot frame at 105.
    EXPECT_EQ(*r.hotTop, 105); // below the empty frame
}

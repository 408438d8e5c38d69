/*
 * Checks how ComputeGrid divides a frame into equal buttons and where the twips that do not divide
 * end up. Each input gives width, height, gap, columns, rows and anchor; the result holds the
 * button size, the remainder and the offset, from which cell() derives the rectangle of a slot.
 * The tests go from spaced and joined grids to a frame too small for its buttons and to sizes that
 * are not whole pixels.
 */
#include "mainwindow/grid_geometry.h"

#include <gtest/gtest.h>

#include <vector>

using namespace sr::mainwindow;

namespace {

// The first row's slots are enough here, because a column keeps its left edge in each row.
std::vector<std::int32_t> lefts(const GridGeometry& g, int cols) {
    std::vector<std::int32_t> v;
    v.reserve(std::size_t(cols));
    for (int c = 0; c < cols; ++c)
        v.push_back(g.cell(c).left);
    return v;
}
// Slot r * cols is the first one of row r.
std::vector<std::int32_t> tops(const GridGeometry& g, int cols, int rows) {
    std::vector<std::int32_t> v;
    v.reserve(std::size_t(rows));
    for (int r = 0; r < rows; ++r)
        v.push_back(g.cell(r * cols).top);
    return v;
}

} // namespace

TEST(MainwindowGrid, SpacedFiveBySixInTwelveThousandBySixThousand) {
    // Six gaps of 120 leave 11280, a fifth is 2256, and that snaps down to 2250. The lost 5 * 6 =
    // 30 is the remainder, and half of it moves the first button from 120 to 135.
    const GridGeometry g = ComputeGrid({12000, 6000, 120, 5, 6, GridAnchor::Middle});
    EXPECT_EQ(g.buttonWidth, 2250);
    EXPECT_EQ(g.remainderX, 30);
    EXPECT_EQ(g.offsetX, 15);
    EXPECT_EQ(lefts(g, 5), (std::vector<std::int32_t>{135, 2505, 4875, 7245, 9615}));
    EXPECT_EQ(g.buttonHeight, 855);
    EXPECT_EQ(g.remainderY, 30);
    EXPECT_EQ(g.offsetY, 15);
    EXPECT_EQ(tops(g, 5, 6), (std::vector<std::int32_t>{135, 1110, 2085, 3060, 4035, 5010}));
    EXPECT_EQ(g.remLevWidth, 2190);
    // Slots run left to right, row by row.
    EXPECT_EQ(g.cell(7), (TwipRect{4875, 1110, 2250, 855}));
}

TEST(MainwindowGrid, JoinedAnchoredAtTheBottomEndsFlushWithTheFrame) {
    const GridGeometry g = ComputeGrid({12000, 6000, 0, 5, 6, GridAnchor::Bottom});
    EXPECT_EQ(g.buttonWidth, 2400);
    EXPECT_EQ(g.remainderX, 0);
    EXPECT_EQ(lefts(g, 5), (std::vector<std::int32_t>{0, 2400, 4800, 7200, 9600}));
    // 6000 / 6 = 1000 snaps down to 990, so 60 is left over. The Bottom anchor puts all of it
    // above the first row.
    EXPECT_EQ(g.buttonHeight, 990);
    EXPECT_EQ(g.remainderY, 60);
    EXPECT_EQ(tops(g, 5, 6), (std::vector<std::int32_t>{60, 1050, 2040, 3030, 4020, 5010}));
    EXPECT_EQ(g.cell(29).bottom(), 6000);
}

TEST(MainwindowGrid, AnchoredAtTheTopPutsTheRemainderBelow) {
    const GridGeometry g = ComputeGrid({12000, 6000, 0, 5, 6, GridAnchor::Top});
    EXPECT_EQ(g.offsetY, 0);
    EXPECT_EQ(g.cell(0).top, 0);
    EXPECT_EQ(6000 - g.cell(29).bottom(), 60);
}

TEST(MainwindowGrid, TooSmallFrameRaisesTheMinimumAndOverflows) {
    const GridGeometry g = ComputeGrid({9990, 5985, 120, 12, 8, GridAnchor::Middle});
    // The remainder comes from the width before it is raised: (9990 - 13 * 120) / 12 = 702.5 snaps
    // to 690, and 8430 - 12 * 690 = 150. The buttons then become 765 wide and run past the frame.
    EXPECT_EQ(g.remainderX, 150);
    EXPECT_EQ(g.offsetX, 75);
    EXPECT_EQ(g.buttonWidth, 765);
    EXPECT_EQ(g.remLevWidth, 705);
    EXPECT_EQ(g.cell(0).left, 195);
    EXPECT_EQ(g.cell(1).left, 1080);
    EXPECT_EQ(g.cell(11).left, 9930);
    EXPECT_GT(g.cell(11).right(), 9990);
    EXPECT_EQ(g.buttonHeight, 600);
    // The spare height is 4905 - 8 * 600 = 105; its half, 52.5, snaps down to 45.
    EXPECT_EQ(g.offsetY, 45);
}

TEST(MainwindowGrid, OddDensitiesAndEmptyFramesStayInRange) {
    // A frame not in whole 15-twip pixels: the remainder never leaves 0 to 255.
    for (double w : {0.0, 1.0, 14.4, 7777.7, 12001.3}) {
        const GridGeometry g = ComputeGrid({w, w / 2, 120, 7, 5, GridAnchor::Middle});
        EXPECT_GE(g.remainderX, 0);
        EXPECT_LE(g.remainderX, 255);
        EXPECT_GE(g.remainderY, 0);
        EXPECT_LE(g.remainderY, 255);
        EXPECT_GE(g.buttonWidth, kMinButtonWidth);
        EXPECT_GE(g.buttonHeight, kMinButtonHeight);
        EXPECT_EQ(g.buttonWidth % 15, 0);
    }
}

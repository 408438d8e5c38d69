/*
 * Checks the height of a hot jingle row, the place of the two rows in their frame and the row a
 * slot number belongs to. A second, separate group checks how window states and timer intervals
 * are brought into range.
 */
#include "mainwindow/hot_rows.h"

#include <gtest/gtest.h>

using namespace sr::mainwindow;

TEST(MainwindowHotRows, RowHeightIsAPercentOfTheWindowSnappedDown) {
    EXPECT_EQ(HotRowHeight(8565, 2), 510);   // 513.9 -> 514 -> 510
    // 14 percent of 8565 is 1199.1, which rounds to 1199 and snaps down to 1185.
    EXPECT_EQ(HotRowHeight(8565, 10), 1185); // 14 percent
    EXPECT_EQ(HotRowHeight(0, 2), 0);
}

TEST(MainwindowHotRows, TopsAndFrameHeights) {
    struct Case {
        bool joined;
        int rows;
        std::int32_t firstTop, secondTop, frameHeight;
        bool second;
    };
    // Two spaced rows of 510 take three gaps of 120: 120 + 510 + 120 + 510 + 120 = 1380. Joined
    // rows have no gaps, hence 1020.
    const Case cases[] = {
        {false, 2, 120, 750, 1380, true}, {true, 2, 0, 510, 1020, true},
        {false, 1, 120, 750, 750, false}, // the hidden row starts at the frame's bottom edge
        {true, 1, 0, 510, 510, false},    {false, 0, 120, 750, 1380, true}, // any value but 1 is two rows
    };
    for (const Case& c : cases) {
        HotRowsInput in{8565, 2, c.rows, c.joined, c.joined ? 0 : 120};
        const HotRowsLayout r = ComputeHotRows(in);
        SCOPED_TRACE(testing::Message() << "joined " << c.joined << " rows " << c.rows);
        EXPECT_EQ(r.rowHeight, 510);
        EXPECT_EQ(r.firstTop, c.firstTop);
        EXPECT_EQ(r.secondTop, c.secondTop);
        EXPECT_EQ(r.frameHeight, c.frameHeight);
        EXPECT_EQ(r.secondRowVisible, c.second);
    }
}

TEST(MainwindowHotRows, SlotsShareTheGridColumns) {
    EXPECT_EQ(HotRowOf(96, 12), 0);
    EXPECT_EQ(HotRowOf(107, 12), 0);
    EXPECT_EQ(HotRowOf(108, 12), 1);
    EXPECT_EQ(HotRowOf(119, 12), 1);
    // Hot slots count from 96, so with 4 columns the second row already starts at 100.
    EXPECT_EQ(HotRowOf(100, 4), 1);
    EXPECT_EQ(HotRowOf(103, 4), 1);
}

#include "mainwindow/fill_values.h"

TEST(MainwindowFillValues, WindowStateAndTimerIntervals) {
    for (int s : {0, 1, 2})
        EXPECT_EQ(FillWinState(s), s);
    // Values outside 0 to 2 become 2.
    for (int s : {-1, 3, 255})
        EXPECT_EQ(FillWinState(s), 2);
    // Zero stays zero; other values are held between 10 and 65535, negative ones included.
    EXPECT_EQ(TimerIntervalMs(0), 0);
    EXPECT_EQ(TimerIntervalMs(40), 40);
    EXPECT_EQ(TimerIntervalMs(5), 10);
    EXPECT_EQ(TimerIntervalMs(-20), 10);
    EXPECT_EQ(TimerIntervalMs(100000), 65535);
}

// The big digits, the bar widths and the timer intervals as tables.
#include <gtest/gtest.h>

#include "mainwindow/grid_timers.h"
#include "mainwindow/refresh_tick.h"
#include "mainwindow/remaining_display.h"

namespace sr::mainwindow {
namespace {

TEST(GridDisplay, DigitsForRemainingTimes) {
    struct Case {
        double remaining;
        bool hundredths;
        const char* shown;
    } cases[] = {
        {125.57, false, "2:05.5"}, {125.57, true, "2:05.57"},  {60.00, false, "1:00.0"},
        {60.00, true, "1:00.00"},  {9.96, false, "09.9"},      {9.96, true, "09.96"},
        {0.05, false, "00.0"},     {0.05, true, "00.00"},      {0.0, false, "00.0"},
        {59.999, false, "1:00.0"}, {600.25, false, "10:00.2"}, {6000.5, true, "100:00.50"},
        {0.1, true, "00.10"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DigitsText(DigitsFor(c.remaining, c.hundredths)), c.shown) << c.remaining;
}

TEST(GridDisplay, MinuteLabelsByNumberOfDigits) {
    const DisplayDigits one = DigitsFor(125.57, false);
    EXPECT_EQ(one.minDVisible, false);
    EXPECT_EQ(one.minCVisible, false);
    EXPECT_EQ(one.sepms, ":");
    const DisplayDigits under = DigitsFor(9.96, false);
    EXPECT_FALSE(under.minVisible);
    EXPECT_EQ(under.sepms, "");
    // Four minute digits are not provided for: the hundreds and tens labels keep what they showed.
    const DisplayDigits four = DigitsFor(60000, false);
    EXPECT_FALSE(four.minC.has_value());
    EXPECT_FALSE(four.minCVisible.has_value());
    EXPECT_EQ(four.min, "0");
}

TEST(GridDisplay, RemainingBarWidth) {
    struct Case {
        double t, d, buttonWidth;
        int width;
    } cases[] = {
        {10, 10, 1560, 1500},                    // full bar: the button's inner width
        {5, 10, 1560, 750},   {1, 3, 1560, 495}, // 500 twips -> 495: whole pixels of 15 twips
        {0, 10, 1560, 0},     {2, 0, 1560, 0},   // a playable duration of 0 draws an empty bar
        {2, -1, 1560, 0},     {7.5, 10, 60, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemainingBarWidth(c.t, c.d, c.buttonWidth), c.width) << c.t << "/" << c.d;
}

TEST(GridDisplay, TickSecondsAndIntervals) {
    EXPECT_DOUBLE_EQ(TickSeconds(0.094), 0.0);
    EXPECT_DOUBLE_EQ(TickSeconds(0.0951), 0.1);
    EXPECT_DOUBLE_EQ(TickSeconds(125.5749), 125.57);
    EXPECT_EQ(RefreshInterval(70), 40);
    EXPECT_EQ(WarnBlinkInterval(0), 0);
    EXPECT_EQ(WarnBlinkInterval(20), 500);
    EXPECT_EQ(WarnBlinkInterval(3), 3333);
}

} // namespace
} // namespace sr::mainwindow

// Glowbar drawing into its back buffer and the peak-hold state machine.
#include "peakbar/glowbar.h"
#include "peakbar/glowbar_core.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

using namespace peakbar;

namespace {
constexpr std::int32_t kBlack = 0;
constexpr std::int32_t kGreen = 0x00FF00, kYellow = 0x00FFFF, kRed = 0x0000FF;

// A borderless meter of the given client size with the new-instance defaults, empty, no marker held
// (the border change recomputes and drops the marker the drop from the design level 100 left).
std::unique_ptr<Glowbar> meter(int w, int h) {
    auto g = std::make_unique<Glowbar>();
    g->resize(w, h);
    g->InitProperties();
    g->setLevel(0);
    g->setBorder(false);
    return g;
}

std::int32_t bgrAt(const QImage& img, int x, int y) {
    const QRgb c = img.pixel(x, y);
    return qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16);
}
} // namespace

TEST(GlowbarDrawing, LevelPositionFollowsLevelAndHeightWithHalvesToEven) {
    auto g = meter(10, 220);
    EXPECT_EQ(g->core().LastY(), 219);
    g->setLevel(50);
    EXPECT_EQ(g->core().LevelPos(), 110); // nearest(109.5)
    g->setLevel(51);
    EXPECT_EQ(g->core().LevelPos(), 112); // nearest(111.69)
    EXPECT_EQ(g->core().MidPos(), 131);   // nearest(131.4)
    EXPECT_EQ(g->core().HiPos(), 197);    // nearest(197.1)
    g->setSolid(true);
    g->setGradient(false);
    // One block from the bottom row (position 0) up to row 219 - 112, background above, across the whole
    // width.
    const QImage& img = g->backBuffer();
    for (int x : {0, 9}) {
        EXPECT_EQ(bgrAt(img, x, 219), kGreen);
        EXPECT_EQ(bgrAt(img, x, 219 - 112), kGreen);
        EXPECT_EQ(bgrAt(img, x, 219 - 113), kBlack);
        EXPECT_EQ(bgrAt(img, x, 0), kBlack);
    }
}

TEST(GlowbarDrawing, LevelZeroLeavesTheWholeBarInTheBackground) {
    for (bool solid : {true, false}) {
        auto g = meter(8, 100);
        g->setBackColor(0x123456);
        g->setSolid(solid);
        g->setLevel(0);
        const QImage& img = g->backBuffer();
        for (int y = 0; y < img.height(); ++y)
            ASSERT_EQ(bgrAt(img, 3, y), 0x123456) << "solid " << solid << " row " << y;
    }
}

TEST(GlowbarDrawing, StripedBarPaintsOddPositionsUpToTheLevel) {
    auto g = meter(4, 101); // span 100: positions equal levels
    g->setGradient(false);
    g->setSolid(false);
    g->setLevel(3);
    ASSERT_EQ(g->core().LevelPos(), 3);
    const std::int32_t want[] = {kBlack, kGreen, kBlack, kGreen, kBlack, kBlack};
    for (int p = 0; p < 6; ++p)
        EXPECT_EQ(g->core().pixelAtPosition(p), want[p]) << p;
}

TEST(GlowbarDrawing, GradientColoursAtTheGivenPositions) {
    // MidPos 100 on a span of 200 (MidLevel 50 of 100), HiPos 180.
    auto g = meter(4, 201);
    g->setSolid(true);
    g->setHiLevel(90);
    g->setMidLevel(50);
    g->setLevel(100);
    ASSERT_EQ(g->core().MidPos(), 100);
    ASSERT_EQ(g->core().HiPos(), 180);
    EXPECT_EQ(g->core().pixelAtPosition(0), 0x00FF00);
    EXPECT_EQ(g->core().pixelAtPosition(50), 0x00FF80); // red nearest(127.5) = 128
    EXPECT_EQ(g->core().pixelAtPosition(100), 0x00FFFF);
    EXPECT_EQ(g->core().pixelAtPosition(140), 0x0080FF); // halfway to red: green nearest(127.5) = 128
    EXPECT_EQ(g->core().pixelAtPosition(180), 0x0000FF);
    EXPECT_EQ(g->core().pixelAtPosition(200), 0x0000FF);
    // The pure blend, as the drawing uses it.
    const ZoneColours z;
    EXPECT_EQ(levelColour(50, true, 100, 180, z), 0x00FF80);
    EXPECT_EQ(levelColour(100, true, 100, 100, z), 0x00FFFF); // a blend of no width does not divide by zero
    EXPECT_EQ(levelColour(101, true, 100, 100, z), 0x0000FF);
}

TEST(GlowbarDrawing, SolidZonesChangeExactlyAtTheMarks) {
    auto g = meter(4, 201);
    g->setSolid(true);
    g->setGradient(false);
    g->setLevel(100);
    const int mid = g->core().MidPos(), hi = g->core().HiPos();
    ASSERT_EQ(mid, 120);
    ASSERT_EQ(hi, 180);
    EXPECT_EQ(g->core().pixelAtPosition(mid - 1), kGreen);
    EXPECT_EQ(g->core().pixelAtPosition(mid), kYellow);
    EXPECT_EQ(g->core().pixelAtPosition(hi - 1), kYellow);
    EXPECT_EQ(g->core().pixelAtPosition(hi), kRed);
}

TEST(GlowbarDrawing, FourDirections) {
    struct Case {
        bool horizontal, reverse;
        QPoint foot;   // pixel of position 0 on a 50 x 20 (horizontal) or 20 x 50 (vertical) surface
        QPoint beyond; // a pixel past the level
    };
    const Case cases[] = {
        {true, false, {0, 10}, {49, 10}},
        {true, true, {49, 10}, {0, 10}}, // reversed horizontal: position 0 is the rightmost column
        {false, false, {10, 49}, {10, 0}},
        {false, true, {10, 0}, {10, 49}},
    };
    for (const Case& c : cases) {
        QWidget host;
        auto* g = new Glowbar(&host);
        g->resize(20, 50);
        g->InitProperties();
        g->setShowPeak(false);
        g->setBorder(false);
        g->setSolid(true);
        g->setGradient(false);
        if (c.horizontal)
            g->setHorizontal(true);
        g->setReverse(c.reverse);
        g->setLevel(40);
        const QImage& img = g->backBuffer();
        ASSERT_EQ(img.size(), c.horizontal ? QSize(50, 20) : QSize(20, 50));
        EXPECT_EQ(bgrAt(img, c.foot.x(), c.foot.y()), kGreen) << c.horizontal << c.reverse;
        EXPECT_EQ(bgrAt(img, c.beyond.x(), c.beyond.y()), kBlack) << c.horizontal << c.reverse;
    }
}

TEST(GlowbarPeak, HoldsForTheDelayThenFallsAPixelATickAndStopsAtTheBar) {
    auto g = meter(4, 101); // span 100, MaxLevel 100
    g->setPeakDelay(500);
    g->setLevel(80);
    EXPECT_FALSE(g->peakTimerRunning()); // riding on the rising bar
    g->setLevel(20);
    ASSERT_TRUE(g->peakTimerRunning());
    EXPECT_EQ(g->core().PeakPos(), 80);
    for (int tick = 1; tick <= 49; ++tick) {
        g->tickPeakTimer();
        ASSERT_EQ(g->core().PeakPos(), 80) << "tick " << tick;
    }
    // The marker is drawn in its zone colour above the bar.
    EXPECT_EQ(g->core().pixelAtPosition(80),
              levelColour(80, true, g->core().MidPos(), g->core().HiPos(), ZoneColours{}));
    g->tickPeakTimer(); // the 50th tick: the count reaches the delay and the marker falls
    EXPECT_EQ(g->core().PeakPos(), 79);
    EXPECT_EQ(g->core().pixelAtPosition(80), kBlack); // the old place is erased
    int ticks = 50;
    while (g->peakTimerRunning() && ticks < 1000) {
        g->tickPeakTimer();
        ++ticks;
    }
    EXPECT_EQ(g->core().PeakPos(), 20);
    EXPECT_EQ(ticks, 50 + 59); // one pixel per tick from 79 down to 20
    EXPECT_FALSE(g->peakTimerRunning());
}

TEST(GlowbarPeak, ShortDelaysFallOnTheFirstTick) {
    for (int delay : {0, 5}) {
        auto g = meter(4, 101);
        g->setPeakDelay(delay);
        g->setLevel(60);
        g->setLevel(10);
        g->tickPeakTimer();
        EXPECT_EQ(g->core().PeakPos(), 59) << delay;
    }
}

TEST(GlowbarPeak, ARisingBarTakesTheMarkerAlongAndOneBelowLeavesItFalling) {
    auto g = meter(4, 101);
    g->setPeakDelay(20);
    g->setLevel(50);
    g->setLevel(10);
    g->tickPeakTimer();
    g->tickPeakTimer();
    g->tickPeakTimer(); // held on the first tick, falling from the second: 49, 48
    EXPECT_EQ(g->core().PeakPos(), 48);
    g->setLevel(30); // rises, stays below the marker: the fall goes on
    EXPECT_TRUE(g->peakTimerRunning());
    g->tickPeakTimer();
    EXPECT_EQ(g->core().PeakPos(), 47);
    g->setLevel(70); // above the marker: riding again, timer off
    EXPECT_FALSE(g->peakTimerRunning());
    EXPECT_EQ(g->core().PeakPos(), 70);
    EXPECT_EQ(g->core().PeakHold(), 0);
}

TEST(GlowbarPeak, NoMarkerAndNoTimerWithoutShowPeak) {
    auto g = meter(4, 101);
    g->setShowPeak(false);
    g->setLevel(80);
    g->setLevel(20);
    EXPECT_FALSE(g->peakTimerRunning());
    EXPECT_EQ(g->core().PeakPos(), 80); // still follows the rises
    EXPECT_EQ(g->core().pixelAtPosition(80), kBlack);
}

TEST(GlowbarPeak, AResizeDropsTheHeldMarkerToTheBar) {
    auto g = meter(4, 101);
    g->show(); // a shown control gets its resize at once
    g->setLevel(80);
    g->setLevel(20);
    ASSERT_EQ(g->core().PeakPos(), 80);
    g->resize(4, 201);
    EXPECT_EQ(g->core().LastY(), 200);
    EXPECT_EQ(g->core().LevelPos(), 40);
    EXPECT_EQ(g->core().PeakPos(), 40);
    EXPECT_EQ(g->core().PeakHold(), 0);
    EXPECT_EQ(g->core().pixelAtPosition(160), kBlack);
}

TEST(GlowbarPeak, AMarkerAtTheTopEndErasesNothingOutsideTheSurface) {
    auto g = meter(4, 101);
    g->setPeakDelay(0);
    g->setLevel(100);
    g->setLevel(0);
    ASSERT_EQ(g->core().PeakPos(), 100);
    g->tickPeakTimer();
    EXPECT_EQ(g->core().PeakPos(), 99);
    EXPECT_EQ(g->core().pixelAtPosition(100), kBlack);
    EXPECT_EQ(g->core().pixelAtPosition(99), kRed);
}

TEST(GlowbarPeak, TheRealTimerRunsOnlyWhileHoldingOrFallingUnlessTheHostStepsItByHand) {
    auto g = meter(4, 101);
    auto* clk = g->findChild<QTimer*>();
    ASSERT_NE(clk, nullptr);
    EXPECT_EQ(clk->interval(), 10);
    g->setPeakDelay(0);
    g->setLevel(3);
    EXPECT_FALSE(clk->isActive());
    g->setLevel(0);
    EXPECT_TRUE(clk->isActive());
    for (int i = 0; i < 3; ++i)
        g->tickPeakTimer();
    EXPECT_FALSE(clk->isActive()); // down at the bar: stopped

    Glowbar::setManualPeakTimer(true);
    g->setLevel(3);
    g->setLevel(0);
    EXPECT_TRUE(g->peakTimerRunning());
    EXPECT_FALSE(clk->isActive()); // the host steps it
    g->tickPeakTimer();
    EXPECT_EQ(g->core().PeakPos(), 2);
    Glowbar::setManualPeakTimer(false);
}

// Toolkit timers under manual time, the clock, the event pump and the re-entry guard of events.
#include "platform/ui/clock.h"
#include "platform/ui/event.h"
#include "platform/ui/events.h"
#include "platform/ui/input_state.h"
#include "platform/ui/timer.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <vector>

using namespace sr::ui;

namespace {
// Tests timers, queued events and injected input without waiting for real time to pass. The
// fixture switches the process to a manual clock that starts at 08:59:58 and switches it back
// after each test, even a failed one. ManualTime::advance moves that clock and runs the ticks that
// fall due on the way, while DoEvents delivers what waits on the event loop. The RealTimers tests
// do without the fixture because they start on real time.
class ManualTimeTest : public ::testing::Test {
protected:
    void SetUp() override { ManualTime::enable(QDateTime(QDate(2025, 3, 1), QTime(8, 59, 58))); }
    void TearDown() override { ManualTime::disable(); }
};
} // namespace

TEST_F(ManualTimeTest, TimersFireInTimeOrderAtTheirOwnDueTimes) {
    Timer fast(nullptr, 40, true);
    Timer slow(nullptr, 110, true);
    std::vector<std::pair<char, std::int64_t>> log;
    // The handler reads the clock during the tick, so the log shows that time stands at each
    // timer's due moment and not at the end of the advance.
    fast.Tick = [&] { log.push_back({'f', Clock::tickCount()}); };
    slow.Tick = [&] { log.push_back({'s', Clock::tickCount()}); };
    ManualTime::advance(250);
    const std::vector<std::pair<char, std::int64_t>> want = {{'f', 40},  {'f', 80},  {'s', 110}, {'f', 120},
                                                             {'f', 160}, {'f', 200}, {'s', 220}, {'f', 240}};
    EXPECT_EQ(log, want);
    // The clock ends at the time asked for, not at the last tick at 240.
    EXPECT_EQ(Clock::tickCount(), 250);
    EXPECT_EQ(Clock::now(), QDateTime(QDate(2025, 3, 1), QTime(8, 59, 58, 250)));
}

TEST_F(ManualTimeTest, IntervalZeroNeverTicksAndDisabledTimersStayQuiet) {
    int ticks = 0;
    Timer zero(nullptr, 0, true);
    zero.Tick = [&] { ++ticks; };
    Timer off(nullptr, 10, false);
    off.Tick = [&] { ++ticks; };
    ManualTime::advance(10000);
    DoEvents();
    EXPECT_EQ(ticks, 0);
    EXPECT_FALSE(zero.active());

    // The timer is still enabled from its constructor, so an interval above zero is enough to
    // start it: 1000 / 500 gives two ticks.
    zero.setInterval(500);
    ManualTime::advance(1000);
    EXPECT_EQ(ticks, 2);
    zero.setInterval(0);
    ManualTime::advance(1000);
    EXPECT_EQ(ticks, 2);
}

TEST_F(ManualTimeTest, EnablingOrChangingTheIntervalRestartsTheCount) {
    Timer t(nullptr, 100, true);
    std::vector<std::int64_t> at;
    t.Tick = [&] { at.push_back(Clock::tickCount()); };
    ManualTime::advance(60);
    // Enabling a timer that already runs drops the 60 ms it has counted, so the next tick comes at
    // 160 instead of 100.
    t.setEnabled(true); // counts afresh from 60
    ManualTime::advance(100);
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(at[0], 160);
    t.setInterval(30); // from 160
    // The clock goes from 160 to 230, which covers the ticks at 190 and 220 but not the one at
    // 250.
    ManualTime::advance(70);
    EXPECT_EQ(at, (std::vector<std::int64_t>{160, 190, 220}));
}

TEST_F(ManualTimeTest, AHandlerThatStopsItsTimerEndsTheTicks) {
    Timer t(nullptr, 10, true);
    int ticks = 0;
    t.Tick = [&] {
        // The single advance below has room for 100 ticks, so the timer's state must be looked at
        // again after each one.
        if (++ticks == 3)
            t.setEnabled(false);
    };
    ManualTime::advance(1000);
    EXPECT_EQ(ticks, 3);
}

TEST_F(ManualTimeTest, ATickDueWhileItsHandlerPumpsEventsIsDropped) {
    Timer t(nullptr, 10, true);
    int entered = 0, depth = 0, maxDepth = 0;
    t.Tick = [&] {
        ++entered;
        maxDepth = std::max(maxDepth, ++depth);
        // The nested advance takes the clock from 10 to 60. The ticks due in that span are lost,
        // not saved up, so entered is still 1 afterwards.
        if (entered == 1)
            ManualTime::advance(50); // a long handler: time passes inside it
        --depth;
    };
    ManualTime::advance(10);
    EXPECT_EQ(maxDepth, 1);
    EXPECT_EQ(entered, 1);
    ManualTime::advance(10);
    EXPECT_EQ(entered, 2);
}

TEST(RealTimers, IntervalZeroDoesNotSpinTheEventLoop) {
    // Manual time left on by another test would let this pass without touching the event loop.
    ASSERT_FALSE(ManualTime::enabled());
    Timer t(nullptr, 0, true);
    int ticks = 0;
    t.Tick = [&] { ++ticks; };
    // A plain Qt timer with interval 0 fires on each pass of the event loop, so twenty passes
    // would show it.
    for (int i = 0; i < 20; ++i)
        DoEvents();
    EXPECT_EQ(ticks, 0);
}

TEST(EventGuard, ARaiseInsideTheSameHandlerRunsAfterItReturns) {
    Event<int> ev;
    std::vector<std::string> log;
    ev = [&](int n) {
        log.push_back("begin " + std::to_string(n));
        if (n == 1) {
            // raise() returns false when the call is put off and true when the handler ran at
            // once, as for the outer raise.
            EXPECT_FALSE(ev.raise(2)); // queued, not nested
            log.push_back("pump");
        }
        log.push_back("end " + std::to_string(n));
    };
    EXPECT_TRUE(ev.raise(1));
    // The queued raise runs from the event loop, so "begin 2" can only follow "end 1".
    DoEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"begin 1", "pump", "end 1", "begin 2", "end 2"}));
}

TEST(EventGuard, AQueuedRaiseOfADestroyedEventIsDropped) {
    int calls = 0;
    {
        Event<> ev;
        ev = [&] {
            ++calls;
            ev.raise();
        };
        // The handler raises the event again while it runs, which leaves one call queued when the
        // scope ends and destroys the event.
        ev.raise();
    }
    DoEvents();
    EXPECT_EQ(calls, 1);
}

TEST(InputState, InjectedModifiersAndButtonsWinUntilReset) {
    InputState::setModifiers(Qt::ControlModifier | Qt::AltModifier);
    InputState::setMouseButtons(Qt::LeftButton);
    // Ctrl counts 2 and Alt 4, which gives 6.
    EXPECT_EQ(shiftBits(InputState::modifiers()), 6);
    // The high bit 0x8000 means the key is down. Code 17 is Ctrl, 16 is Shift and 1 is the left
    // mouse button.
    EXPECT_NE(InputState::GetAsyncKeyState(17) & 0x8000, 0);
    EXPECT_EQ(InputState::GetAsyncKeyState(16), 0);
    EXPECT_NE(InputState::GetAsyncKeyState(1) & 0x8000, 0);
    InputState::setKeyDown(32, true);
    EXPECT_NE(InputState::GetAsyncKeyState(32) & 0x8000, 0);
    // The injected state is shared, so it must be cleared before other tests read it.
    InputState::reset();
    EXPECT_EQ(InputState::GetAsyncKeyState(32), 0);
    EXPECT_EQ(buttonBits(Qt::LeftButton | Qt::MiddleButton), 5);
    EXPECT_EQ(shiftBits(Qt::ShiftModifier), 1);
}

TEST(RealTimers, ATimerStartedBeforeManualTimeMovesToItAndBack) {
    Timer t(nullptr, 100, true);
    int ticks = 0;
    t.Tick = [&] { ++ticks; };
    // The timer already runs on real time; manual time takes it over with its full interval still
    // to go, so 99 ms are not enough and 100 are.
    ManualTime::enable();
    ManualTime::advance(99);
    EXPECT_EQ(ticks, 0);
    ManualTime::advance(1);
    EXPECT_EQ(ticks, 1);
    ManualTime::disable();
    EXPECT_TRUE(t.active()); // counting on real time again
    ManualTime::enable();
    ManualTime::advance(100);
    EXPECT_EQ(ticks, 2);
    ManualTime::disable();
}

// The idle clock on the big display, driven by the window's own timers on the toolkit's manual clock.
#include <gtest/gtest.h>

#include "mainwindow/display_clock.h"
#include "mainwindow/display_layout.h"
#include "tests/mainwindow/grid/grid_fixture.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_window_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshGridSurroundings>();
} // namespace

namespace sr::testing {
namespace {

// Runs the idle clock on the grid fixture's window in minimal view. ClockUpdate writes the time or
// date into the countdown's own digit labels, so the tests read the clock through those: at
// 9:05:03 lblPosSecU holds the 5 of the minutes and lblPosMisC the 3 of the seconds.
class ClockTest : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        config::Settings& s = sr::testing::TestSettings();
        s.MinimalView = 1;
        s.ClockEnabled = 1;
        s.DateEnabled = 0;
        s.TimeFormat = "HH:mm:ss";
        s.DateFormat = "ddd dd mmmm yyyy";
        s.CountDownColor = 0x00FFFF80;
        s.RemainColor = 0x000000FF;
        // The link through which the engine can end the clock when a jingle starts. It works on
        // this fixture's objects, so it must not be called after the fixture is gone.
        engineLinks.clearIdleClock = [this] {
            mainwindow::ClearIdleClock(*freshGrid, engineShared->state, display, timers);
        };
        engineShared->state.IdleClockShown = 0;
        // With these off, the clock moves only when a test enables a timer, steps time far enough
        // or calls the update itself. TimerIdleClock is not in the list.
        for (ui::Timer* t : {&timers.TimerClock, &timers.TimerReleaseSep, &timers.TimerTimeAndTA})
            t->setEnabled(false);
    }
    void TearDown() override {
        // Stopped before the base class takes its objects down, so that no tick reaches them
        // afterwards.
        for (ui::Timer* t : {&timers.TimerClock, &timers.TimerReleaseSep, &timers.TimerTimeAndTA})
            t->setEnabled(false);
        GridFixture::TearDown();
    }
    void Press(int slot) {
        Button(slot)->simulatePress(1);
        Button(slot)->simulateRelease(1);
    }
    // What the digits show, hidden labels left out, and which clock marks stand beside them.
    std::string Face() {
        std::string out = Digits();
        // The marks are added in index order, which is why "[c]" comes before "[PM]" in the
        // expected texts. An index without a label is skipped.
        for (int i = 0; i < 3; ++i)
            if (auto* l = form->get<ui::Label>("lblClock", i); l && l->Visible())
                out += " [" + l->Caption().toStdString() + "]";
        return out;
    }
    // The default date has three different parts, and 17 cannot be a month, so a wrong order of
    // day, month and year shows in the digits.
    void At(const QTime& t, const QDate& d = QDate(2026, 12, 17)) { ui::ManualTime::enable(QDateTime(d, t)); }
};

TEST_F(ClockTest, TimeAndDateDigitsByFormatAndSecond) {
    struct Case {
        QTime time;
        const char* timeFormat;
        bool date;
        const char* dateFormat;
        // The date digits take only their order from the format: "mmmm dd ddd yyyy" gives
        // 12.17.26, and an unknown format falls back to day, month, year. The hour loses its
        // leading zero, and half past midnight reads 12:30 with AM. While the date is up, the AM
        // or PM mark is hidden.
        const char* face;
    } cases[] = {
        {{9, 5, 3}, "HH:mm:ss", false, "", "9:05:03 [c]"},
        {{21, 5, 3}, "HH:mm:ss", false, "", "21:05:03 [c]"},
        {{21, 5, 3}, "hh:mm:ss AM/PM", false, "", "9:05:03 [c] [PM]"},
        {{0, 30, 0}, "hh:mm:ss AM/PM", false, "", "12:30:00 [c] [AM]"},
        // With the date option the seconds 11 to 13 and 41 to 43 show the date (17 Dec 2026).
        {{9, 5, 10}, "HH:mm:ss", true, "ddd dd mmmm yyyy", "9:05:10 [c]"},
        {{9, 5, 11}, "HH:mm:ss", true, "ddd dd mmmm yyyy", "17.12.26 [g]"},
        {{9, 5, 12}, "HH:mm:ss", true, "mmmm dd ddd yyyy", "12.17.26 [g]"},
        {{9, 5, 13}, "HH:mm:ss", true, "ddd mmmm dd yyyy", "12.17.26 [g]"},
        {{9, 5, 14}, "HH:mm:ss", true, "", "9:05:14 [c]"},
        {{9, 5, 40}, "HH:mm:ss", true, "", "9:05:40 [c]"},
        {{9, 5, 41}, "HH:mm:ss", true, "yyyy mmmm dd ddd", "26.12.17 [g]"},
        {{21, 5, 42}, "hh:mm:ss AM/PM", true, "bogus", "17.12.26 [g]"},
        {{9, 5, 43}, "HH:mm:ss", true, "ddd dd mmmm yyyy", "17.12.26 [g]"},
        {{9, 5, 44}, "HH:mm:ss", true, "ddd dd mmmm yyyy", "9:05:44 [c]"},
    };
    config::Settings& s = sr::testing::TestSettings();
    // Without this flag ClockUpdate would not write the time, since no timer has started the clock
    // here.
    engineShared->state.IdleClockShown = 1;
    display.ClockSepOn = 1;
    for (const Case& c : cases) {
        At(c.time);
        s.TimeFormat = c.timeFormat;
        s.DateEnabled = c.date ? 1 : 0;
        s.DateFormat = c.dateFormat;
        mainwindow::ClockUpdate(sr::testing::TestSettings(), *freshGrid, engineShared->state, display);
        EXPECT_EQ(Face(), c.face) << c.time.toString().toStdString() << " " << c.timeFormat;
        // Six digits are enough for a time or date, so the leading digit label stays empty even at
        // 21:05:03.
        EXPECT_EQ(L("lblPosMinC")->Caption(), "");
        EXPECT_EQ(L("lblPosMin")->ForeColor(), ui::OleColor(s.CountDownColor));
    }
    // Between ticks the separators are off.
    display.ClockSepOn = 0;
    At(QTime(9, 5, 3));
    mainwindow::ClockUpdate(sr::testing::TestSettings(), *freshGrid, engineShared->state, display);
    EXPECT_EQ(Face(), "90503 [c]");
}

TEST_F(ClockTest, IdleClockStartsTwoSecondsAfterTheLastJingleAndBlinksItsSeparators) {
    At(QTime(21, 5, 3));
    sr::testing::TestSettings().TimeFormat = "hh:mm:ss AM/PM";
    // The checks fall about 100 ms after the change they look for: the clock is up at 2.1 s, the
    // separators are on at 3.1 s, off at 3.6 s and on again at 4.1 s. Starting at second 3 keeps
    // the whole run inside minute 5.
    Step(1900);
    EXPECT_EQ(engineShared->state.IdleClockShown, 0) << "the clock waits two seconds";
    Step(200);
    ASSERT_EQ(engineShared->state.IdleClockShown, 1);
    EXPECT_TRUE(timers.TimerClock.Enabled());
    // The first clock tick: separators on, then off half a second later.
    Step(1000);
    EXPECT_EQ(L("sepsd")->Caption(), ":");
    EXPECT_EQ(L("sepms")->Caption(), ":");
    EXPECT_EQ(L("lblPosSecU")->Caption(), "5");
    EXPECT_TRUE(form->get<ui::Label>("lblClock", 2)->Visible()) << "PM";
    Step(500);
    EXPECT_EQ(L("sepsd")->Caption(), "");
    EXPECT_EQ(L("sepms")->Caption(), "");
    // The timer that clears the separators fires once and is then off.
    EXPECT_FALSE(timers.TimerReleaseSep.Enabled());
    Step(500);
    EXPECT_EQ(L("sepsd")->Caption(), ":");

    // A jingle ends the clock at once: its marks hidden, "." between seconds and tenths, timers off.
    LoadTone(0, 3, "three.wav");
    Press(0);
    EXPECT_EQ(engineShared->state.IdleClockShown, 0);
    EXPECT_FALSE(form->get<ui::Label>("lblClock", 0)->Visible());
    EXPECT_FALSE(timers.TimerClock.Enabled());
    // After 0.3 s of a 3 s jingle about 2.7 s remain, so the seconds digit shows 2.
    Step(300);
    EXPECT_EQ(L("sepsd")->Caption(), ".");
    EXPECT_EQ(L("lblPosSecU")->Caption(), "2") << "the countdown of the 3 s jingle";
}

TEST_F(ClockTest, HeldDisplayShowsTheDateButNeverDuringACountdown) {
    config::Settings& s = sr::testing::TestSettings();
    s.DateEnabled = 1;
    // Second 20 lies outside the seconds that show the date by themselves, so the date can come
    // only from the hold.
    At(QTime(9, 5, 20));
    display.DateHeld = 1;
    mainwindow::ClockUpdate(sr::testing::TestSettings(), *freshGrid, engineShared->state,
                            display); // the idle clock is not shown: the held display still gives the date
    EXPECT_EQ(Digits(), "17.12.26");
    mainwindow::grid().DispRemaining = 4.2;
    // A planted text: if it is still there after the update, the digits were not written.
    L("lblPosMin")->setCaption("x");
    mainwindow::ClockUpdate(sr::testing::TestSettings(), *freshGrid, engineShared->state, display);
    EXPECT_EQ(L("lblPosMin")->Caption(), "x") << "a countdown keeps the digits";
    // The countdown is taken away again so that the clock option is the only thing left that can
    // stop the update.
    mainwindow::grid().DispRemaining = 0;
    s.ClockEnabled = 0;
    mainwindow::ClockUpdate(sr::testing::TestSettings(), *freshGrid, engineShared->state, display);
    EXPECT_EQ(L("lblPosMin")->Caption(), "x") << "the date is held only with the clock option on";
}

TEST_F(ClockTest, HeldAnnouncementIndicatorShowsTheNextAnnouncementAcrossClockTicks) {
    config::Settings& s = sr::testing::TestSettings();
    engineShared->state.IdleClockShown = 1;
    // SetUp turned this timer off; it has to run here so that ticks try to overwrite the held
    // announcement.
    timers.TimerClock.setEnabled(true);
    At(QTime(9, 5, 3));
    display.TANextTime = "02:30:00 PM";
    mainwindow::lblTa_MouseDown(sr::testing::TestSettings(), *freshGrid, engineShared->state, display);
    EXPECT_EQ(display.TaLabelHeld, -1);
    Step(2000);
    EXPECT_EQ(Digits(), "2:30:00");
    EXPECT_EQ(L("lblPosMin")->ForeColor(), ui::OleColor(s.RemainColor));
    // The time format is a 24-hour one, so the PM mark comes from the announcement's own text.
    EXPECT_TRUE(form->get<ui::Label>("lblClock", 2)->Visible());
    EXPECT_FALSE(form->get<ui::Label>("lblClock", 0)->Visible());
    mainwindow::lblTa_MouseUp(sr::testing::TestSettings(), *freshGrid, engineShared->state, display);
    EXPECT_EQ(L("lblPosMin")->ForeColor(), ui::OleColor(s.CountDownColor));
    // The 5 of 9:05 is back at once on release; the announcement's 2:30 had a 0 in this place.
    EXPECT_EQ(L("lblPosSecU")->Caption(), "5");
    // Outside minimal view the indicator does nothing.
    s.MinimalView = 0;
    mainwindow::lblTa_MouseDown(sr::testing::TestSettings(), *freshGrid, engineShared->state, display);
    EXPECT_EQ(display.TaLabelHeld, 0);
}

TEST_F(ClockTest, LeavingMinimalViewAndStartingInItBringTheClockOnAndOff) {
    // Two flags share this name. The display's one carries the wish to start with the clock, and
    // StartClock raises the engine's one from it.
    display.IdleClockShown = 1; // start-up in minimal view with the clock option
    At(QTime(9, 5, 3));
    mainwindow::StartClock(sr::testing::TestSettings(), *freshGrid, engineShared->state, display,
                           timers.TimerClock);
    EXPECT_EQ(engineShared->state.IdleClockShown, 1);
    EXPECT_TRUE(timers.TimerClock.Enabled());
    // The seconds are drawn by StartClock itself, before the first tick.
    EXPECT_EQ(L("lblPosMisC")->Caption(), "3");
    mainwindow::ClearIdleClock(*freshGrid, engineShared->state, display, timers);
    EXPECT_EQ(display.IdleClockShown, 0);
    for (ui::Timer* t : {&timers.TimerIdleClock, &timers.TimerClock, &timers.TimerReleaseSep})
        EXPECT_FALSE(t->Enabled());
    EXPECT_EQ(L("sepsd")->Caption(), ".");
}

} // namespace
} // namespace sr::testing

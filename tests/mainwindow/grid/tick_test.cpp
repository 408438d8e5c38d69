// The refresh tick on the manual clock: playing look and count-down after a press, the idle look and
// the LED message after the end, the end warning's rules, an order-independent minimum, and ducking
// by time.
#include <functional>
#include <set>

#include "tests/mainwindow/grid/grid_fixture.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_engine_state.h"
#include "tests/support/fresh_window_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshGridSurroundings>();
} // namespace

namespace sr::testing {
namespace {

class GridTick : public GridFixture {
protected:
    void Press(int slot) {
        Button(slot)->simulatePress(1);
        Button(slot)->simulateRelease(1);
    }
    bool Warning() { return timers.TimerWarnBlink.Enabled(); }
    float Volume(int slot) {
        float v = -1;
        BASS_ChannelGetAttribute(J(slot).play(), BASS_ATTRIB_VOL, &v);
        return v;
    }
};

TEST_F(GridTick, PressPaintsPlayingCountsDownAndEndsOnceWithTheLedMessage) {
    const config::Settings& s = sr::testing::TestSettings();
    LoadTone(0, 10, "ten.wav");
    sr::testing::TestEngine().state.OutJingleAvail[0] = "903C01";
    Step(100);
    EXPECT_EQ(Button(0)->BackColor(), kTheme);
    EXPECT_EQ(Sent("903C01"), 0);

    Press(0);
    Step(40);
    EXPECT_EQ(Button(0)->BackColor(), s.PlayingColor);
    EXPECT_EQ(Button(0)->ForeColor(), s.PlayingFColor);
    EXPECT_EQ(Digits(), "09.9");
    const double fullBar = Bar(0)->Width();
    EXPECT_EQ(fullBar, 1485) << "9.96 s of 10 s: 1494 twips, down to a whole pixel";

    Step(2500);
    EXPECT_EQ(Digits(), "07.4");
    EXPECT_LT(Bar(0)->Width(), fullBar);
    EXPECT_EQ(int(Bar(0)->Width()) % 15, 0);

    Step(7600);
    EXPECT_EQ(J(0).playing(), audio::kFalse);
    EXPECT_EQ(J(0).state(), audio::kPlayIdle);
    EXPECT_EQ(Button(0)->BackColor(), kTheme);
    EXPECT_EQ(Digits(), "00.0");
    EXPECT_EQ(Sent("903C01"), 1);
    Step(500);
    EXPECT_EQ(Sent("903C01"), 1) << "the available message goes out once per end of play";
}

TEST_F(GridTick, AColouredButtonGetsItsFaceBackAndAMissingFileShowsRed) {
    Key(0, "BTNCol_", "#FF0000");
    LoadTone(0, 2, "two.wav");
    Key(1, "Path_", dir.file("gone.wav"));
    Load(1);
    ASSERT_EQ(J(1).FileMissing, audio::kTrue);
    Step(50);
    EXPECT_EQ(Button(0)->BackColor(), paletteState->looks[0].FaceColor);
    EXPECT_EQ(Button(1)->BackColor(), kTheme);
    EXPECT_EQ(Button(1)->ForeColor(), 255);
    Press(0);
    Step(2200);
    EXPECT_EQ(Button(0)->BackColor(), paletteState->looks[0].FaceColor);
}

// Once every button is idle and painted, the tick leaves them alone; whatever changes what an idle
// button should look like still shows at the next tick.
TEST_F(GridTick, ASettledIdleGridStillFollowsEveryChange) {
    LoadTone(0, 2, "two.wav");
    Key(1, "BTNCol_", "#00FF00");
    LoadTone(1, 2, "green.wav");
    const std::int32_t green = paletteState->looks[1].FaceColor;
    // A jingle that ends on its own is seen at once, settled or not.
    Step(300);
    Press(0);
    Step(100);
    EXPECT_EQ(BASS_ChannelIsActive(J(0).play()), BASS_ACTIVE_PLAYING);
    EXPECT_EQ(Button(0)->BackColor(), sr::testing::TestSettings().PlayingColor);
    Step(2000);
    EXPECT_EQ(J(0).state(), audio::kPlayIdle);
    EXPECT_EQ(Button(0)->BackColor(), kTheme);
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<bool()> shown;
    };
    const std::vector<Case> cases = {
        {"another part paints the button", [&] { Button(0)->setBackColor(0x0000FF); },
         [&] { return Button(0)->BackColor() == kTheme; }},
        {"a companion is repainted elsewhere",
         [&] { form->get<ui::PictureBox>("lp_Jingle", 0)->setBackColor(1); },
         [&] {
             return form->get<ui::PictureBox>("lp_Jingle", 0)->BackColor() ==
                    sr::testing::TestSettings().lpColorShaded;
         }},
        {"the slot's colour changes",
         [&] { paletteState->looks[0].FaceColor = 0x123456, paletteState->looks[0].BTNCol = "#563412"; },
         [&] { return Button(0)->BackColor() == 0x123456; }},
        {"the slot's file goes missing", [&] { J(1).FileMissing = audio::kTrue; },
         [&] { return Button(1)->BackColor() == kTheme && Button(1)->ForeColor() == 255; }},
        {"the slot's file is back", [&] { J(1).FileMissing = audio::kFalse; },
         [&] { return Button(1)->BackColor() == green; }},
        {"the slot's file cannot be read as audio", [&] { J(1).DecodeFailed = audio::kTrue; },
         [&] { return Button(1)->BackColor() == kTheme && Button(1)->ForeColor() == 255; }},
        {"the slot's file is readable again", [&] { J(1).DecodeFailed = audio::kFalse; },
         [&] { return Button(1)->BackColor() == green; }},
        {"the theme changes", [&] { theme.ThemeBackColor = 0x202020; },
         [&] { return Button(0)->BackColor() == 0x123456 && Button(2)->BackColor() == 0x202020; }},
        {"a stray play state is reset", [&] { J(0).setState(audio::kPlayStarted); },
         [&] { return J(0).state() == audio::kPlayIdle; }},
    };
    for (const Case& c : cases) {
        Step(300); // settled: nothing left to paint
        c.change();
        Step(mainwindow::RefreshInterval(sr::testing::TestSettings().Dispspeed) + 10);
        EXPECT_TRUE(c.shown()) << c.what;
    }
}

TEST_F(GridTick, EndWarningRules) {
    config::Settings& s = sr::testing::TestSettings();
    s.RemainWarn = 3;
    s.WarnAllJ = 0;
    s.BlinkWarn = 5;
    LoadTone(0, 10, "ten.wav");
    LoadTone(1, 2, "two.wav");

    // A 2-second jingle alone never blinks.
    Press(1);
    bool blinked = false;
    for (int k = 0; k < 25; ++k) {
        Step(100);
        blinked = blinked || Warning();
    }
    EXPECT_FALSE(blinked);

    // A long jingle blinks in its last 3 s ...
    Press(0);
    Step(6800);
    EXPECT_FALSE(Warning());
    Step(400);
    EXPECT_TRUE(Warning());
    EXPECT_EQ(L("lblPosSecU")->ForeColor(), s.RemainColor);
    // ... unless a jingle of at most 3 s plays beside it.
    Press(1);
    Step(50);
    EXPECT_FALSE(Warning());
    EXPECT_EQ(L("lblPosSecU")->ForeColor(), s.CountDownColor);
    Step(2100); // the short one has ended: the long one's last second blinks again
    EXPECT_TRUE(Warning());
    Step(1000);
    EXPECT_FALSE(Warning());
    EXPECT_EQ(Digits(), "00.0");

    // With WarnAllJ the short jingle blinks too; RemainWarn 0 never starts the warning.
    s.WarnAllJ = 1;
    Press(1);
    Step(1500);
    EXPECT_TRUE(Warning());
    Step(800);
    s.RemainWarn = 0;
    Press(0);
    blinked = false;
    for (int k = 0; k < 100; ++k) {
        Step(100);
        blinked = blinked || Warning();
    }
    EXPECT_FALSE(blinked);
}

TEST_F(GridTick, TheMinimumDoesNotDependOnSlotOrder) {
    for (const auto& [ending, other] : {std::pair{0, 5}, std::pair{5, 0}}) {
        LoadTone(ending, 2, "a" + std::to_string(ending) + ".wav");
        LoadTone(other, 10, "b" + std::to_string(other) + ".wav");
        Press(other);
        Step(1000);
        Press(ending);
        // The ending jingle's last 0.1 s counts as 0; the display keeps the other one's time.
        Step(1950);
        ASSERT_NE(BASS_ChannelIsActive(J(ending).play()), BASS_ACTIVE_STOPPED);
        EXPECT_EQ(Digits(), "07.0") << "ending slot " << ending;
        EvStopAndSettle();
    }
}

TEST_F(GridTick, DuckingByTimeSlidesTheBackgroundDownAndUpOnceEach) {
    config::Settings& s = sr::testing::TestSettings();
    s.AutoDuckMode = 1;
    s.FadeInAdvance = 500;
    s.FadeOutSpeed = 200;
    s.FadeInSpeed = 300;
    s.AttnVol = 15;
    LoadTone(1, 125.57, "long.wav");
    ASSERT_EQ(J(1).AutoDuck, 1) << "a jingle over two minutes is a background jingle";
    LoadTone(0, 2, "two.wav");

    Press(1);
    Step(500);
    EXPECT_EQ(mainwindow::grid().AutoDuckActive, 0) << "a background jingle does not duck itself";
    EXPECT_EQ(Digits(), "2:05.0");

    int downs = 0, ups = 0;
    std::uint8_t last = 0;
    auto watch = [&](double ms) {
        for (double t = 0; t < ms; t += 10) {
            Step(10);
            const std::uint8_t now = mainwindow::grid().AutoDuckActive;
            downs += last == 0 && now == 1;
            ups += last == 1 && now == 0;
            last = now;
        }
    };
    Press(0);
    watch(400);
    EXPECT_EQ(downs, 1);
    EXPECT_NEAR(Volume(1), 0.15, 0.01);
    watch(1000); // 0.6 s of the foreground left: still ducked
    EXPECT_EQ(ups, 0);
    watch(1100); // below the advance time, and the foreground has ended
    EXPECT_EQ(ups, 1);
    EXPECT_NEAR(Volume(1), 1.0, 0.01);
    watch(500);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
}

} // namespace
} // namespace sr::testing

namespace sr::testing {
namespace {

class GridBlink : public GridFixture {};

TEST_F(GridBlink, WarningBlinksTheDigitsOrTheBarsByTarget) {
    config::Settings& s = sr::testing::TestSettings();
    s.RemainWarn = 3;
    s.BlinkWarn = 20; // 500 ms
    s.RemainColor = 0x0080FF;
    s.DispBackCol = 0;
    s.JRemLevCol = 0xFF;
    s.JRemLevColBg = 0x111111;
    s.JRemLevTrBg = 0;
    timers.TimerWarnBlink.setInterval(mainwindow::WarnBlinkInterval(s.BlinkWarn));
    LoadTone(0, 6, "six.wav");
    struct Case {
        int target;
        bool digits, bars;
    } cases[] = {{0, true, false}, {1, false, true}, {2, true, true}};
    for (const Case& c : cases) {
        s.BlinkTarget = std::int16_t(c.target);
        Button(0)->simulatePress(1);
        Button(0)->simulateRelease(1);
        Step(3500); // 2.5 s left: the warning runs
        ASSERT_TRUE(timers.TimerWarnBlink.Enabled());
        std::set<std::int32_t> digitColours, barColours;
        for (int k = 0; k < 8; ++k) {
            Step(250);
            digitColours.insert(L("lblPosSecU")->ForeColor());
            barColours.insert(Bar(0)->BackColor());
        }
        EXPECT_EQ(digitColours.count(s.DispBackCol) == 1, c.digits) << "target " << c.target;
        EXPECT_EQ(barColours.count(s.JRemLevColBg) == 1, c.bars) << "target " << c.target;
        EvStopAndSettle();
    }
    // BlinkWarn 0: the timer never ticks, the digits keep RemainColor for the whole warning.
    s.BlinkWarn = 0;
    s.BlinkTarget = 2;
    timers.TimerWarnBlink.setInterval(mainwindow::WarnBlinkInterval(0));
    Button(0)->simulatePress(1);
    Step(3500);
    std::set<std::int32_t> colours;
    for (int k = 0; k < 8; ++k) {
        Step(250);
        colours.insert(L("lblPosSecU")->ForeColor());
    }
    EXPECT_EQ(colours, std::set<std::int32_t>{s.RemainColor});
}

// Held, the settings dialog's warning test owns the big digits: the tick leaves the eights it wrote and
// their blink alone, in either view, and takes the digits back once the test is let go.
TEST_F(GridBlink, TheWarningTestKeepsItsDigitsUntilItIsLetGo) {
    config::Settings& s = sr::testing::TestSettings();
    s.BlinkWarn = 20; // 500 ms
    s.BlinkTarget = 0;
    s.RemainColor = 0x0080FF;
    s.DispBackCol = 0;
    timers.TimerWarnBlink.setInterval(mainwindow::WarnBlinkInterval(s.BlinkWarn));
    for (int minimal : {0, 1}) {
        s.MinimalView = std::int16_t(minimal);
        Step(500);
        ASSERT_EQ(Digits(), "00.0") << "view " << minimal;
        // What the test button's press writes.
        for (const char* n :
             {"lblPosMinD", "lblPosMin", "lblPosSecD", "lblPosSecU", "lblPosMisD", "lblPosMisC"})
            L(n)->setCaption("8");
        for (const char* n : {"lblPosMinD", "lblPosMin"})
            L(n)->setVisible(true);
        L("sepms")->setCaption(":");
        mainwindow::grid().BlinkTest = 1;
        std::set<std::int32_t> colours;
        for (int k = 0; k < 12; ++k) {
            Step(250);
            EXPECT_EQ(L("lblPosSecU")->Caption(), "8")
                << "view " << minimal << " after " << (k + 1) * 250 << " ms";
            colours.insert(L("lblPosSecU")->ForeColor());
        }
        EXPECT_TRUE(timers.TimerWarnBlink.Enabled()) << "view " << minimal;
        EXPECT_TRUE(colours.count(s.RemainColor) && colours.count(s.DispBackCol))
            << "view " << minimal << ": no blink";
        const std::string held = Digits();
        mainwindow::grid().BlinkTest = 0;
        Step(1500);
        // The normal view shows the zeros again, the minimal one its idle clock.
        if (minimal == 0)
            EXPECT_EQ(Digits(), "00.0");
        else
            EXPECT_NE(Digits(), held);
        EXPECT_FALSE(timers.TimerWarnBlink.Enabled()) << "view " << minimal;
    }
}

} // namespace
} // namespace sr::testing

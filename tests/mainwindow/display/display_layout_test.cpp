// The display's layout by option and width, its date and time lines, the status icon's click and the
// press on the display, on the grid fixture's window.
#include <gtest/gtest.h>

#include "mainwindow/date_texts.h"
#include "mainwindow/display_clock.h"
#include "mainwindow/display_layout.h"
#include "platform/os/shell_open.h"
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

// Pages the code asked the system to open. The list lives for the whole process, so SetUp empties
// it; being reachable through a function, it lets the recorder work without a capture.
std::vector<std::string>& opened() {
    static std::vector<std::string> v;
    return v;
}

// Sets up the normal view with the palette name on and unlocked, and replaces two outside effects
// with records: redraw requests go to draws and opened pages to opened(). Tests change single
// settings from this start.
class DisplayTest : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        sr::testing::runState().MainNotReady = 0;
        sr::testing::runState().SiteUrl = "https://site.test";
        startupCalls.formDraw = [this](const std::string& kind) { draws.push_back(kind); };
        // Lets the replacement for an unknown date format reach the setting, which the date test
        // reads back.
        displayLinks.storeDateFormat = true;
        opened().clear();
        os::testing::SetShellOpenRecorder([](const std::string& t) { opened().push_back(t); });
        config::Settings& s = sr::testing::TestSettings();
        s.MinimalView = 0;
        s.DisPalName = 1;
        s.LockDisPalName = 0;
        s.MIDIAutoHide = 1;
        s.MIDIEnabled = 1;
        s.DispCSec = 1;
        s.TimeFormat = "HH:mm:ss";
        s.DateFormat = "ddd dd mmmm yyyy";
    }
    void TearDown() override {
        // The recorder is not part of the fixture and would stay in place for later tests.
        os::testing::SetShellOpenRecorder(nullptr);
        GridFixture::TearDown();
    }
    double Top(const char* n) { return L(n)->Top(); }
    std::vector<std::string> draws;
};

TEST(DisplayArithmetic, HeightsByPaletteNameAndMidiLineAndTheHundredthsCutOff) {
    // The palette name and the MIDI line add 180 each to the height: 1095, 1275, 1455. The palette
    // name also pushes the date down by 180, but the MIDI line, standing below the date, does not.
    // The MIDI top is the date's top plus 75, plus 180 when that line is shown: 960 + 75 + 180 =
    // 1215.
    struct Case {
        bool palette, midi;
        double height, dateTop, midiTop;
    } cases[] = {{false, false, 1095, 780, 855},
                 {true, false, 1275, 960, 1035},
                 {false, true, 1275, 780, 1035},
                 {true, true, 1455, 960, 1215}};
    for (const Case& c : cases) {
        const mainwindow::DisplayLines l = mainwindow::ComputeDisplayLines(c.palette, c.midi, 75, 2400);
        EXPECT_EQ(l.height, c.height) << c.palette << c.midi;
        EXPECT_EQ(l.dateTop, c.dateTop);
        EXPECT_EQ(l.midiDeviceTop, c.midiTop);
        EXPECT_EQ(l.led0Top, c.midiTop - 195);
        EXPECT_EQ(l.led0Left, -20);
        EXPECT_EQ(l.togglesTop, c.height + 225);
        // The toggles end at the same place whatever the display's height, 120 above the bottom:
        // for 1095 they start at 1320 and are 960 high, which ends at 2280 of 2400.
        EXPECT_EQ(l.togglesHeight, 2400 - c.height - 345);
    }
    EXPECT_FALSE(mainwindow::HundredthsFit(13244));
    EXPECT_TRUE(mainwindow::HundredthsFit(13245));
    // Outside minimal view the first two arguments must both be true; in minimal view neither
    // matters.
    EXPECT_FALSE(mainwindow::HundredthsShown(true, false, false));
    EXPECT_TRUE(mainwindow::HundredthsShown(true, true, false));
    EXPECT_FALSE(mainwindow::HundredthsShown(false, true, false));
    EXPECT_TRUE(mainwindow::HundredthsShown(false, false, true)) << "minimal view always shows it";
    const mainwindow::DisplayRow r = mainwindow::ComputeDisplayRow();
    // Digits stand 435 apart, or 510 where a separator comes between them, after the third and the
    // fifth. Each separator starts 105 before the digit that follows it: 1410 - 105 = 1305 and
    // 2355 - 105 = 2250.
    const double lefts[7] = {30, 465, 900, 1410, 1845, 2355, 2790};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(r.digits[i], lefts[i]) << i;
    EXPECT_EQ(r.clockAmPm, -15);
    EXPECT_EQ(r.sepms, 1305);
    EXPECT_EQ(r.sepsd, 2250);
    EXPECT_EQ(r.playMode, 3270);
    EXPECT_EQ(r.taAndStatus, 3210);
    // Without the last digit, which starts at 2790, these labels move 390 to the left into its
    // place.
    EXPECT_EQ(r.taAndStatusWithoutHundredths, 2820);
}

// An empty glyph leaves the icon blank. The fifth argument picks the auto-mix glyph; the last two
// pick the other one, with "w" when both are 0. That second icon stays blank while both toggles,
// the third and fourth arguments, are true.
TEST(DisplayArithmetic, PlayModeIconGlyphs) {
    using mainwindow::PlayModeIconGlyphs;
    EXPECT_EQ(PlayModeIconGlyphs(false, false, false, false, 1, 1, 1).autoMix, "");
    EXPECT_EQ(PlayModeIconGlyphs(true, false, true, true, 2, 0, 0).autoMix, "n") << "mode 2 as 0";
    EXPECT_EQ(PlayModeIconGlyphs(true, false, true, true, 1, 0, 0).autoMix, "a");
    EXPECT_EQ(PlayModeIconGlyphs(true, true, true, true, 1, 0, 0).autoMix, "");
    EXPECT_EQ(PlayModeIconGlyphs(true, true, true, true, 1, 1, 1).repeatTouch, "");
    EXPECT_EQ(PlayModeIconGlyphs(true, true, false, false, 0, 1, 1).repeatTouch, "v") << "touch wins";
    EXPECT_EQ(PlayModeIconGlyphs(true, true, true, false, 0, 1, 0).repeatTouch, "r") << "one toggle hidden";
    EXPECT_EQ(PlayModeIconGlyphs(true, true, false, false, 0, 0, 0).repeatTouch, "w");
}

TEST_F(DisplayTest, DrawDisplayPlacesTheLinesAndCutsTheHundredthsByWindowWidth) {
    // A pixel is 15 twips here, so 883 pixels meet the limit of 13245 exactly and 882 fall one
    // pixel short.
    form->resize(883, 700); // 13245 twips
    mainwindow::DrawDisplay(sr::testing::TestSettings(), *freshGrid, freshMainValues, sr::testing::runState(),
                            display, gridMidi);
    EXPECT_TRUE(L("lblPosMisC")->Visible());
    // The flag holds 255 for true, so code that compares it with 1 would go wrong.
    EXPECT_EQ(display.CSecFits, 255);
    // Palette name without MIDI line: auto-hide keeps that line away although MIDI is enabled.
    EXPECT_EQ(form->get<ui::PictureBox>("picDispBack")->Height(), 1275);
    EXPECT_EQ(Top("lblDate"), 960);
    EXPECT_EQ(Top("lblTime"), 960);
    EXPECT_FALSE(L("lblMIDIDevice")->Visible());
    EXPECT_EQ(L("lblPosMisD")->Left(), 2355);

    form->resize(882, 700); // 13230 twips
    sr::testing::TestSettings().DisPalName = 0;
    mainwindow::DrawDisplay(sr::testing::TestSettings(), *freshGrid, freshMainValues, sr::testing::runState(),
                            display, gridMidi);
    EXPECT_FALSE(L("lblPosMisC")->Visible());
    EXPECT_EQ(form->get<ui::PictureBox>("picDispBack")->Height(), 1095);
    EXPECT_FALSE(L("txtDisPal")->Visible());
    EXPECT_EQ(Top("lblDate"), 780);

    // With auto-hide off the MIDI line takes its 180 again: 1095 + 180 = 1275.
    sr::testing::TestSettings().MIDIAutoHide = 0;
    mainwindow::DrawDisplay(sr::testing::TestSettings(), *freshGrid, freshMainValues, sr::testing::runState(),
                            display, gridMidi);
    EXPECT_TRUE(L("lblMIDIDevice")->Visible());
    EXPECT_EQ(form->get<ui::PictureBox>("picDispBack")->Height(), 1275);
    EXPECT_EQ(Top("lblMIDIDevice"), 780 + 75 + 180);

    // The window is still at the narrow width, so only the view can bring the hundredths back.
    sr::testing::TestSettings().MinimalView = 1;
    mainwindow::DrawDisplay(sr::testing::TestSettings(), *freshGrid, freshMainValues, sr::testing::runState(),
                            display, gridMidi);
    EXPECT_TRUE(L("lblPosMisC")->Visible()) << "minimal view shows the hundredths whatever the width";
}

TEST_F(DisplayTest, DateAndTimeLinesByDisplayWidthAndLanguageLists) {
    ui::ManualTime::enable(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9))); // a Thursday
    // This local hides the fixture's member of the same name for the rest of the test.
    auto* display = form->get<ui::PictureBox>("picDispBack");
    // 4000 is the smallest width that gets the full month name; at 3999 the short one is used.
    display->setWidth(4000);
    mainwindow::DateTimeUpdate(sr::testing::TestSettings(), *freshGrid);
    EXPECT_EQ(L("lblDate")->Caption(), "Thu 05 March 2026");
    EXPECT_EQ(L("lblTime")->Caption(), "14:07:09");
    EXPECT_EQ(L("lblTime")->Left(), 2800);
    // Width and formats change together: the short month comes from the width, the order of the
    // parts and the 12-hour time from the formats.
    display->setWidth(3999);
    sr::testing::TestSettings().DateFormat = "yyyy mmmm dd ddd";
    sr::testing::TestSettings().TimeFormat = "hh:mm:ss AM/PM";
    mainwindow::DateTimeUpdate(sr::testing::TestSettings(), *freshGrid);
    EXPECT_EQ(L("lblDate")->Caption(), "2026 Mar 05 Thu");
    EXPECT_EQ(L("lblTime")->Caption(), "02:07:09 PM");
    EXPECT_EQ(L("lblTime")->Left(), 2220);
    // An unknown format is shown as the first and the format box moves to the last.
    sr::testing::TestSettings().DateFormat = "dd/mm";
    mainwindow::DateTimeUpdate(sr::testing::TestSettings(), *freshGrid);
    EXPECT_EQ(L("lblDate")->Caption(), "Thu 05 Mar 2026");
    EXPECT_EQ(sr::testing::TestSettings().DateFormat, "yyyy mmmm dd ddd");
    // In minimal view the clock shows the date: the lines stay.
    sr::testing::TestSettings().MinimalView = 1;
    // A refresh would now show 02:07:11, so the old text proves that the lines were left alone.
    ui::ManualTime::advance(2000);
    mainwindow::DateTimeUpdate(sr::testing::TestSettings(), *freshGrid);
    EXPECT_EQ(L("lblTime")->Caption(), "02:07:09 PM");
    // The demonstration works in either view, with fixed parts.
    mainwindow::DateTimeDemo(sr::testing::TestSettings(), *freshGrid);
    // The parts are fixed, but their order still follows the date format, which the unknown one
    // above has just moved to "yyyy mmmm dd ddd".
    EXPECT_EQ(L("lblDate")->Caption(), "2042 Mar 32 Sat");
    EXPECT_EQ(L("lblTime")->Caption(), "01:42:19 AM");
}

TEST(DisplayArithmetic, ShortLanguageListsAreCompletedInEnglish) {
    // Lists start with Sunday, so index 1 is Monday, taken from the given text, and index 6 is
    // filled in as "Sat". A gap between two commas counts as missing too: the second month becomes
    // "February".
    const std::vector<std::string> days = mainwindow::DayNames("Dim,Lun");
    ASSERT_EQ(days.size(), 7u);
    EXPECT_EQ(days[1], "Lun");
    EXPECT_EQ(days[6], "Sat");
    EXPECT_EQ(mainwindow::MonthNames("janvier,,mars")[1], "February");
    EXPECT_EQ(mainwindow::MonthNamesShort("").size(), 12u);
}

TEST_F(DisplayTest, StatusIconClickOnANotificationOpensTheForumPage) {
    for (const char* glyph : {"b", "j"}) {
        // Emptied for each glyph, so that the count of one below belongs to this click.
        opened().clear();
        L("lblErr")->setCaption(glyph);
        L("lblErr")->setVisible(true);
        // Started by hand, so that the check further down can see the click stop it.
        timers.TimerNotif.setEnabled(true);
        L("lblErr")->MouseDown.raise(1, 0, 10, 10);
        ASSERT_EQ(opened().size(), 1u) << glyph;
        EXPECT_EQ(opened()[0], "https://site.test/support/ucp.php?i=ucp_notifications");
        EXPECT_EQ(display.BrowserUrl, opened()[0]);
        EXPECT_FALSE(timers.TimerNotif.Enabled());
        EXPECT_FALSE(L("lblErr")->Visible());
        EXPECT_EQ(L("lblErr")->Caption(), "");
    }
    // Another glyph only hides the icon, and in minimal view shows both play-mode icons.
    sr::testing::TestSettings().MinimalView = 1;
    L("lblErr")->setCaption("x");
    L("lblErr")->setVisible(true);
    mainwindow::ErrClick(*paletteState, sr::testing::TestSettings(), sr::testing::runState(), theme,
                         *freshGrid, freshMainValues, display, timers);
    // The one page is left over from the last pass of the loop; this click added none.
    EXPECT_TRUE(opened().size() == 1u);
    EXPECT_FALSE(L("lblErr")->Visible());
    EXPECT_TRUE(form->get<ui::Label>("lblPlayMode", 0)->Visible());
    EXPECT_TRUE(form->get<ui::Label>("lblPlayMode", 1)->Visible());
}

TEST_F(DisplayTest, PressOnTheDisplaySwitchesThePaletteNameOrHoldsTheDate) {
    config::Settings& s = sr::testing::TestSettings();
    // With the date option off, a press switches the palette name instead of holding the date.
    s.DateEnabled = 0;
    L("sepms")->MouseDown.raise(1, 0, 0, 0);
    EXPECT_EQ(s.DisPalName, 0);
    EXPECT_EQ(displayLinks.box, 0) << "the settings box mirrors it";
    EXPECT_EQ(draws, std::vector<std::string>{"init"});
    s.LockDisPalName = 1;
    L("lblDate")->MouseDown.raise(1, 0, 0, 0);
    EXPECT_EQ(s.DisPalName, 0) << "locked outside minimal view";
    // A refused press asks for no redraw either, so the single "init" from the first press is
    // still the only entry.
    EXPECT_EQ(draws.size(), 1u);
    s.MinimalView = 1;
    form->get<ui::PictureBox>("picDispBack")->MouseDown.raise(2, 0, 0, 0);
    EXPECT_EQ(s.DisPalName, 1) << "the lock does not hold in minimal view";
    // With the date option the press holds the date until a release on the display.
    s.DateEnabled = 1;
    s.ClockEnabled = 1;
    // Second 0 is not one of those that show the date by themselves, so the digits below come from
    // the press.
    ui::ManualTime::enable(QDateTime(QDate(2026, 12, 17), QTime(9, 0, 0)));
    L("lblPosMin")->MouseDown.raise(1, 0, 0, 0);
    EXPECT_EQ(display.DateHeld, 1);
    EXPECT_EQ(Digits(), "17.12.26");
    // The press that holds the date must not switch the palette name as well.
    EXPECT_EQ(s.DisPalName, 1);
    L("txtDisPal")->MouseUp.raise(1, 0, 0, 0);
    EXPECT_EQ(display.DateHeld, 1) << "the palette name has no release handler";
    L("lblPosMin")->MouseUp.raise(1, 0, 0, 0);
    EXPECT_EQ(display.DateHeld, 0);
}

} // namespace
} // namespace sr::testing

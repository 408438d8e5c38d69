// The settings dialog's frame and number fields on the real window: fill, open, Close's repairs, keys,
// the scrolled panel, spin limits and defaults; and an offscreen picture of each tab for review.
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <array>
#include <cstring>
#include <set>
#include <type_traits>

#include "core/startup/startup_hooks.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/main_values.h"
#include "mainwindow/window_actions.h"
#include "platform/ui/events.h"
#include "platform/ui/keys.h"
#include "settings/dialog_state.h"
#include "settings/frm_sett.h"
#include "settings/number_fields.h"
#include "tests/settings/settings_fixture.h"
#include "tests/support/e2e/e2e_harness.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_window_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshGridState, sr::testing::FreshEngineShared>();
} // namespace

namespace sr::settings {
namespace {

// Treats the controls struct as a flat row of pointers, so a member added later is checked without
// editing this test. A failure can name only an index, counted in pointers: an array member of
// four controls takes up four indexes.
TEST_F(SettingsFrameTest, TheDesignMakesEveryTypedControl) {
    // The loop below reads each pointer-sized slot as an address, so the struct may hold nothing
    // but pointers and arrays of them. A change of layout that breaks this stops the build here
    // instead of giving odd failures at run time.
    static_assert(std::is_standard_layout_v<mainwindow::SettingsControls> &&
                      sizeof(mainwindow::SettingsControls) % sizeof(void*) == 0,
                  "the dialog's controls are pointers and arrays of pointers only");
    constexpr std::size_t kCount = sizeof(mainwindow::SettingsControls) / sizeof(void*);
    std::array<void*, kCount> pointers{};
    // Binding the form through its SettingsControls type limits the copy to the controls; the form
    // object itself holds more than these pointers.
    const mainwindow::SettingsControls& controls = Sett();
    // Copying the bytes avoids casting the struct to an array of void*, which the aliasing rules
    // do not allow.
    std::memcpy(pointers.data(), &controls, sizeof(mainwindow::SettingsControls));
    std::set<void*> seen;
    for (std::size_t i = 0; i < kCount; ++i) {
        EXPECT_NE(pointers[i], nullptr) << "member " << i << " of SettingsControls is never made";
        // insert reports false when the address is already in the set, which catches two members
        // wired to the same control. Two members that were never made also trip it, because the
        // second null repeats the first.
        EXPECT_TRUE(seen.insert(pointers[i]).second) << "member " << i << " repeats another";
    }
}

// Setting a control from code can raise the same handler as a user's click. The fixture's links
// and its draws list record what those handlers would ask of the main window, so empty records
// after the fill show that the handlers were held back.
TEST_F(SettingsFrameTest, TheFillRunsNoGuardedHandlerAndOpeningSetsTheFlagLastWithoutARefill) {
    config::Settings& s = sr::testing::TestSettings();
    s.DarkMode = 1;
    s.DisplayJingleSearch = 0;
    s.ActiveSTab = 3;
    FillSettingsDialog();
    frmSett& f = Sett();
    EXPECT_EQ(f.ckDarkMode->Value(), ui::vbChecked);
    EXPECT_EQ(f.ckDisplayJingleSearch->Value(), ui::vbUnchecked);
    EXPECT_EQ(f.TabSt->Tab(), 3);
    EXPECT_TRUE(links.darkSwitches.empty()) << "the fill applied dark mode again";
    EXPECT_TRUE(draws.empty()) << "the fill relaid the main window out";
    EXPECT_EQ(links.recolours, 0);

    // During the one event round of the opener the dialog is shown but not yet open.
    int flagSeen = -1;
    // Both start with values that cannot pass for a good result: if the timer callback never ran,
    // flagSeen would still be -1 and shownSeen false.
    bool shownSeen = false;
    // A zero-delay single shot is queued, not called, so it runs only when something processes
    // events. Nothing in this test does so before the checks except OpenSettings, which is how the
    // callback gets to see the state halfway through the opening. It captures locals by reference
    // and must therefore run before the test returns.
    QTimer::singleShot(0, [&] {
        flagSeen = dialog.SettingsOpen;
        shownSeen = f.isVisible();
    });
    OpenSettings(dialog);
    EXPECT_EQ(flagSeen, 0);
    EXPECT_TRUE(shownSeen);
    EXPECT_EQ(dialog.SettingsOpen, 1);

    // Hidden by the opener (no Close checks) and reopened: the controls keep what they showed.
    f.TxtJLblSep->setText(QStringLiteral("//"));
    // OpenSettings is a toggle: with SettingsOpen at 1 this call hides the dialog, and the next
    // one shows it again.
    OpenSettings(dialog);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(dialog.SettingsOpen, 0);
    OpenSettings(dialog);
    EXPECT_EQ(f.TxtJLblSep->Text(), QStringLiteral("//"));
    // No btOK_Click ran between the edit and this check, so the separator was stored when the text
    // changed and not by Close.
    EXPECT_EQ(s.JLabelSeparator, "//");
}

// Each rule holds the default text, the lowest and the highest value. Characters that are not
// digits go first: "4a2" becomes 42, which lies within 0 to 59. With no digit left, as in "" or
// "abc", the default is taken. The rest is clamped, so 75 gives 59, and twelve digits, too many
// for 32 bits, still end at the upper limit 5000. Leading zeros vanish: "00012" gives "12".
TEST(SettingsNumberRules, CloseRepairsEachFieldByItsRule) {
    struct Case {
        const char* text;
        CloseRule rule;
        const char* repaired;
    } cases[] = {
        {"", {"3", 0, 59}, "3"},
        {"75", {"3", 0, 59}, "59"},
        {"4a2", {"3", 0, 59}, "42"},
        {"0", {"1500", 1, 5000}, "1"},
        {"9999", {"1500", 1, 5000}, "5000"},
        {"99", {"70", 1, 98}, "98"},
        {"1", {"90", 2, 99}, "2"},
        {"-5", {"12", 6, 20}, "6"},
        {"00012", {"12", 6, 20}, "12"},
        {"123456789012", {"100", 0, 5000}, "5000"},
        {"abc", {"100", 0, 5000}, "100"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RepairNumberText(c.text, c.rule), c.repaired) << c.text;
}

// Up and Down move by the small step, Left and Right by the large one: 1500 with Right and a large
// step of 100 gives 1600. There is no range here, so 0 goes down to -1 and keeping the limits is
// left to the field. An empty result means that nothing is to be written, as for an empty text, a
// text with a letter or a key that is no arrow.
TEST(SettingsNumberRules, ArrowKeysStepNumbersAndLeaveOtherTextsAlone) {
    struct Case {
        const char* text;
        int key, small, large;
        std::optional<std::string> written;
    } cases[] = {
        {"70", ui::vbKeyUp, 1, 10, "71"},          {"70", ui::vbKeyLeft, 1, 10, "60"},
        {"1500", ui::vbKeyRight, 10, 100, "1600"}, {"1500", ui::vbKeyDown, 10, 100, "1490"},
        {"0", ui::vbKeyDown, 1, 10, "-1"},         {"", ui::vbKeyUp, 1, 10, std::nullopt},
        {"4a", ui::vbKeyUp, 1, 10, std::nullopt},  {"70", ui::vbKeyDelete, 1, 10, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArrowStep(c.text, c.key, c.small, c.large), c.written) << c.text << " key " << c.key;
}

// Gives each field a different kind of bad text and lets one Close repair them all. The size field
// shows two steps in a row: "4a2" loses its letter and becomes 42, which is then clamped to 20.
// Each result is checked in the box and in the stored setting, or in one of them, since a repair
// has to reach both.
TEST_F(SettingsFrameTest, CloseRepairsTheFieldsStoresThemAndHides) {
    FillSettingsDialog();
    OpenSettings(dialog);
    frmSett& f = Sett();
    f.TxtWarTim->setText(QString());
    f.TxtAmix->setText(QStringLiteral("0"));
    f.TxtJLblSz->setText(QStringLiteral("4a2"));
    // The high mark stays well above 70, the value that the middle mark falls back to, so the two
    // marks do not push each other and each result comes from its own repair.
    f.TxtVUHi->setText(QStringLiteral("95"));
    f.TxtVUMid->setText(QStringLiteral("abc")); // pasted: the field holds no number until Close
    f.TxtVUPeakDelay->setText(QStringLiteral("7000"));
    f.TabSt->setTab(1);
    // -1 is the true value of these flags. Arming a tool first gives the check for 0 after Close
    // something to prove.
    mainwindow::grid().ToolArmed = -1;
    f.btOK_Click();
    config::Settings& s = sr::testing::TestSettings();
    EXPECT_EQ(f.TxtWarTim->Text(), "3");
    EXPECT_EQ(s.RemainWarn, 3);
    EXPECT_EQ(f.TxtAmix->Text(), "1");
    EXPECT_EQ(s.AutoMixTime, 1);
    EXPECT_EQ(f.TxtJLblSz->Text(), "20");
    EXPECT_EQ(s.JLabelFontSize, 20);
    EXPECT_EQ(s.VUMid.toText(), "70");
    EXPECT_EQ(f.TxtVUMid->Text(), "70");
    EXPECT_EQ(s.VUHi.toText(), "95");
    EXPECT_EQ(s.VUPeakDelay.toText(), "5000");
    EXPECT_EQ(s.ActiveSTab, 1);
    EXPECT_EQ(mainwindow::grid().ToolArmed, 0);
    EXPECT_EQ(dialog.SettingsOpen, 0);
    EXPECT_FALSE(f.isVisible());

    // Closed: a second Close (the Exit button's) changes nothing.
    f.TxtWarTim->setText(QStringLiteral("75"));
    // The 59 comes from the field's own change handler, so this box cannot show whether Close was
    // skipped. The auto-mix box below can: a Close on the open dialog turned its 0 into 1 above,
    // and here the 0 stays.
    f.btOK_Click();
    EXPECT_EQ(f.TxtWarTim->Text(), "59") << "the box keeps its range while typed";
    f.TxtAmix->setText(QStringLiteral("0"));
    f.btOK_Click();
    EXPECT_EQ(f.TxtAmix->Text(), "0");
}

TEST_F(SettingsFrameTest, TheDialogKeysCycleHotJinglesAndJoinButtonsAndEscapeCloses) {
    FillSettingsDialog();
    OpenSettings(dialog);
    frmSett& f = Sett();
    config::Settings& s = sr::testing::TestSettings();
    const std::uint8_t pos = s.HotJinglesPos;
    // Three presses lead back to the starting position, so the setting has three places in its
    // cycle. The equal position alone would also pass if F10 did nothing; the three "init" draws
    // counted below rule that out.
    for (int i = 0; i < 3; ++i)
        press(f.TxtJLblSep->editor(), Qt::Key_F10);
    EXPECT_EQ(s.HotJinglesPos, pos);
    EXPECT_EQ(f.cmbHotJinglesPos->ListIndex(), pos);
    EXPECT_EQ(std::count(draws.begin(), draws.end(), "init"), 3) << "each F10 step relays the window out";

    const std::uint8_t joined = s.JoinedJButtons;
    const int gap = values.ButtonGap;
    // Alt+F9 flips the setting, so two presses restore it. The gap between the buttons has to
    // follow the flag: 0 when they are joined and 120 when they are not.
    press(f.TxtJLblSep->editor(), Qt::Key_F9, Qt::AltModifier);
    EXPECT_NE(s.JoinedJButtons, joined);
    press(f.TxtJLblSep->editor(), Qt::Key_F9, Qt::AltModifier);
    EXPECT_EQ(s.JoinedJButtons, joined);
    EXPECT_EQ(values.ButtonGap, joined ? 0 : 120);
    (void)gap;

    press(f.TxtJLblSep->editor(), Qt::Key_Return);
    EXPECT_TRUE(f.isVisible()) << "Enter does nothing";
    press(f.TxtJLblSep->editor(), Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(dialog.SettingsOpen, 0);
}

// Covers the ways to change a number box while the dialog is open: typed characters, arrow keys,
// spin buttons, double-click and emptying. Keys go to the inner editor widget, while double-clicks
// are raised on the control's event directly, without a real mouse.
TEST_F(SettingsFrameTest, NumberFieldsTypeDigitsStepWithArrowsSpinWithinLimitsAndDefaultOnDoubleClick) {
    FillSettingsDialog();
    OpenSettings(dialog);
    frmSett& f = Sett();
    // Typing: digits only, Backspace dropped too.
    f.TxtJLblSz->setText(QStringLiteral("12"));
    for (auto [key, text] : {std::pair{Qt::Key_A, "a"}, {Qt::Key_Minus, "-"}, {Qt::Key_Backspace, "\b"}})
        press(f.TxtJLblSz->editor(), key, Qt::NoModifier, QString::fromLatin1(text));
    EXPECT_EQ(f.TxtJLblSz->Text(), "12");
    // Arrows, with the warning time's range applied at once.
    f.TxtVUMid->setText(QStringLiteral("70"));
    press(f.TxtVUMid->editor(), Qt::Key_Up);
    EXPECT_EQ(f.TxtVUMid->Text(), "71");
    f.TxtWarTim->setText(QStringLiteral("59"));
    // 59 is the top of the warning time's range. The step to 60 is taken back at once, and the
    // setting already holds 59 without a Close.
    press(f.TxtWarTim->editor(), Qt::Key_Up);
    EXPECT_EQ(f.TxtWarTim->Text(), "59");
    EXPECT_EQ(sr::testing::TestSettings().RemainWarn, 59);
    // Spin limits.
    f.TxtVUPeakDelay->setText(QStringLiteral("4950"));
    // Two steps are asked for from 4950, so the value would pass 5000 if the spin button did not
    // hold it at the limit.
    f.UpDownVUPeakDelay->step(+1);
    f.UpDownVUPeakDelay->step(+1);
    EXPECT_EQ(f.TxtVUPeakDelay->Text(), "5000");
    f.TxtJLblSz->setText(QStringLiteral("6"));
    f.UpDownTxtJLblSz->step(-1);
    EXPECT_EQ(f.TxtJLblSz->Text(), "6");
    // Double-click defaults.
    f.TxtBlinksJSearch->DblClick.raise();
    f.TxtAutoClJSearch->DblClick.raise();
    EXPECT_EQ(f.TxtBlinksJSearch->Text(), "5");
    EXPECT_EQ(f.TxtAutoClJSearch->Text(), "0");
    // A search box emptied keeps the stored value.
    f.TxtAutoClJSearch->setText(QStringLiteral("30"));
    // The 30 is stored first so that it differs from the 0 of the double-click default. An emptied
    // box must not be read as 0 and overwrite it.
    f.TxtAutoClJSearch->setText(QString());
    EXPECT_EQ(sr::testing::TestSettings().AutoClJSearchSec, 30);
}

// The inner panel moves up as the scroll value grows, so its Top is negative and linear: 500 of
// 1000 gives -4425 and the full 1000 gives -8850, or 8.85 for each unit. The tolerance of 15
// absorbs rounding of the position.
TEST_F(SettingsFrameTest, ThePanelScrollsByTheScrollValueAndTheTabChangeEndsTheMeterTest) {
    FillSettingsDialog();
    frmSett& f = Sett();
    f.ucScrollbarV->setValue(500);
    EXPECT_NEAR(f.picIntFrame->Top(), -4425, 15);
    f.ucScrollbarV->setValue(1000);
    EXPECT_NEAR(f.picIntFrame->Top(), -8850, 15);
    f.ckTestVU->setValue(ui::vbChecked);
    // Picks a tab other than the current one whatever the fill chose, so that there is a real tab
    // change to end the meter test.
    f.TabSt->setTab(f.TabSt->Tab() == 0 ? 1 : 0);
    EXPECT_EQ(f.ckTestVU->Value(), ui::vbUnchecked);
}

TEST_F(SettingsFrameTest, EachTabIsDrawnForReview) {
    FillSettingsDialog();
    OpenSettings(dialog);
    frmSett& f = Sett();
    const char* names[] = {"settings_tab0.png", "settings_tab1.png", "settings_tab2.png",
                           "settings_tab3.png"};
    // Pending events are handled before each grab so that the picture shows the tab just chosen.
    // The test fails only when a picture cannot be saved; what it shows is left to a human eye.
    for (int tab = 0; tab < 4; ++tab) {
        f.TabSt->setTab(tab);
        ui::DoEvents();
        // Saving a picture does not create missing folders, so the folder is made first.
        QDir().mkpath(QFileInfo(e2e::artefact(names[tab])).path());
        EXPECT_TRUE(f.grab().save(e2e::artefact(names[tab])));
    }
    // Tab 2 is taken a second time with the panel scrolled to 600, because one picture cannot show
    // the part that lies further down.
    f.TabSt->setTab(2);
    f.ucScrollbarV->setValue(600);
    ui::DoEvents();
    EXPECT_TRUE(f.grab().save(e2e::artefact("settings_tab2_buttons.png")));
}

} // namespace
} // namespace sr::settings

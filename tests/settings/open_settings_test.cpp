// The main window's opener of the settings dialog: its steps before the dialog shows, the hidden
// demonstration and development modes chosen by the modifier keys, the second call that hides it, and the
// opening on the announce file when that does not open.
#include <QFile>

#include "audio/engine_links.h"
#include "core/startup/program_values.h"
#include "core/startup/startup_hooks.h"
#include "mainwindow/display_layout.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/theme_state.h"
#include "platform/ui/common_dialog.h"
#include "platform/ui/ss_tab.h"
#include "settings/dialog_state.h"
#include "settings/frm_sett.h"
#include "tests/mainwindow/window/window_fixture.h"
#include "tests/settings/settings_fixture.h"
#include "tests/settings/test_settings_links.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_engine_state.h"
#include "tests/support/fresh_window_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshGridState, sr::testing::FreshEngineShared>();
} // namespace

namespace sr::settings {
namespace {

// Tests the opener itself against the real main window, so it builds on the window fixture and
// hands the dialog its own state. SetUp connects that state to the timers, the display, the main
// values and stubbed start-up hooks before a test calls OpenSettings. The opener reads the
// modifier flags from the engine state and the open flag from the dialog state; both are cleared
// before and after each test, because a flag left over would send the next call down another path.
// The members are declared in order of use: links takes dialog, and dialogLink takes values.
class OpenSettingsTest : public mainwindow::testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        dialog.takeInstalled();
        dialog.startup = &startupCalls;
        dialog.timers = &timers;
        dialog.display = &display;
        dialog.mainValues = &values;
        dialog.SettingsOpen = 0;
        Sett(dialog); // the dialog of every test is handed this test's state
        sr::testing::runState().SiteUrl = startup::kPublicSiteUrl;
        startupCalls.formDraw = [](const std::string&) {};
        startupCalls.window = []() -> QWidget* { return &mainwindow::MainForm(); };
        mainwindow::setGridForm(mainwindow::grid(), &mainwindow::MainForm(), &mainwindow::MainForm().fixed);
        sr::testing::TestEngine().state.CtrlDown = sr::testing::TestEngine().state.ShiftDown = 0;
        dialog.ownTheme.ThemeBackColor = 0xF0F0F0;
        dialog.ownTheme.ThemeForeColor = 0x000000;
    }
    void TearDown() override {
        sr::testing::TestEngine().state.CtrlDown = sr::testing::TestEngine().state.ShiftDown = 0;
        dialog.SettingsOpen = 0;
        timers.TimerTimeAndTA.setEnabled(false);
        if (SettLoaded())
            Sett().Hide();
        mainwindow::setGridForm(mainwindow::grid(), nullptr, nullptr);
    }
    ui::lvButtons_H* Tool(const char* name) { return mainwindow::MainForm().get<ui::lvButtons_H>(name); }
    void FillSettingsDialog() { FillAtStart(dialogLink); }
    HandedDialogState dialog;
    TestSettingsLinks links{dialog};
    FillingDialogLink dialogLink{values};
};

// Plants traces of armed tools and expects one call to clear them all: coloured buttons, the armed
// flag, the blink count of the jingle search and the loop tool's mode. The button colours must
// return to the dialog's own theme colour, which SetUp set to 0xF0F0F0.
TEST_F(OpenSettingsTest, DisarmsTheToolsOpensAndASecondCallHides) {
    config::Settings& s = sr::testing::TestSettings();
    s.TimeAnnouncer = "Time_Announce.wav";
    FillSettingsDialog();
    Tool("ckLoopI")->setBackColor(0x80C0FF);
    Tool("ckFXI")->setBackColor(0xFFFF80);
    mainwindow::grid().ToolArmed = -1;
    mainwindow::grid().FindJinglesBlinks = 3;
    mainwindow::grid().edits.LoopToolMode = 2;
    OpenSettings(dialog);
    EXPECT_TRUE(Sett().isVisible());
    EXPECT_EQ(dialog.SettingsOpen, 1);
    EXPECT_EQ(mainwindow::grid().edits.LastCtrlName, "btsettings");
    EXPECT_EQ(Tool("ckLoopI")->BackColor(), ui::OleColor(0xF0F0F0));
    EXPECT_EQ(Tool("ckFXI")->BackColor(), ui::OleColor(0xF0F0F0));
    EXPECT_EQ(mainwindow::grid().ToolArmed, 0);
    EXPECT_EQ(mainwindow::grid().FindJinglesBlinks, 0);
    EXPECT_EQ(mainwindow::grid().edits.LoopToolMode, 0);
    EXPECT_EQ(links.searchClosed, 1);
    EXPECT_EQ(s.TimeAnnouncer, "Time_Announce.wav") << "the stored path stays relative";

    // A fresh colour is planted because the first call already reset the others. It shows that the
    // disarming comes before the choice between showing and hiding.
    Tool("ckColorI")->setBackColor(0x00FF00);
    OpenSettings(dialog);
    EXPECT_FALSE(Sett().isVisible());
    EXPECT_EQ(dialog.SettingsOpen, 0);
    EXPECT_EQ(Tool("ckColorI")->BackColor(), ui::OleColor(0xF0F0F0)) << "the closing call disarms too";
}

// With both keys down the opener puts fixed sample texts on the clock and opens no dialog. The
// time tick has to stop as well, since its next run would write the real time over the sample.
TEST_F(OpenSettingsTest, CtrlAndShiftShowTheSampleDateAndStopTheTimeTick) {
    showMainWindow();
    // The grid is pointed at the main form again once the window is shown, so that the date and
    // time labels read below are those of this window.
    mainwindow::setGridForm(mainwindow::grid(), &mainwindow::MainForm(), &mainwindow::MainForm().fixed);
    timers.TimerTimeAndTA.setEnabled(true);
    sr::testing::TestSettings().TimeFormat = "hh:mm:ss AM/PM";
    sr::testing::TestSettings().DateFormat = "ddd dd mmmm yyyy";
    sr::testing::TestEngine().state.CtrlDown = sr::testing::TestEngine().state.ShiftDown = -1;
    OpenSettings(dialog);
    // SettLoaded is asked first, so Sett is not called for a form that is not loaded.
    EXPECT_FALSE(SettLoaded() && Sett().isVisible());
    EXPECT_EQ(dialog.SettingsOpen, 0);
    EXPECT_FALSE(timers.TimerTimeAndTA.Enabled());
    const QString date = mainwindow::GridControls(mainwindow::grid()).lblDate->Caption();
    // Day 32 exists in no month, so this text cannot come from the real clock. The month name
    // between the two checked ends is left open.
    EXPECT_TRUE(date.startsWith("Sat 32 ") && date.endsWith(" 2042")) << date.toStdString();
    EXPECT_EQ(mainwindow::GridControls(mainwindow::grid()).lblTime->Caption(), "01:42:19 AM");
}

// Only Ctrl is down here, which leads to a different branch from Ctrl with Shift. The one visible
// sign is the letter D in the error label; the site address that SetUp put in must stay the public
// one, and the dialog stays closed with its flag at 0.
TEST_F(OpenSettingsTest, CtrlAloneMarksDevelopmentModeWithoutSwitchingTheReleasedSite) {
    showMainWindow();
    mainwindow::setGridForm(mainwindow::grid(), &mainwindow::MainForm(), &mainwindow::MainForm().fixed);
    sr::testing::TestEngine().state.CtrlDown = -1;
    OpenSettings(dialog);
    EXPECT_FALSE(Sett().isVisible());
    EXPECT_EQ(dialog.SettingsOpen, 0);
    auto* icon = mainwindow::GridControls(mainwindow::grid()).lblErr;
    EXPECT_EQ(icon->Caption(), "D");
    EXPECT_TRUE(icon->Visible());
    EXPECT_EQ(sr::testing::runState().SiteUrl, startup::kPublicSiteUrl);
    EXPECT_EQ(Sett().Width(), 14025);
}

TEST_F(OpenSettingsTest, AnAnnounceFileThatDoesNotOpenShowsTheAudioTabAndAsksForTheFile) {
    showMainWindow();
    FillSettingsDialog();
    // Starts on tab 0, so that tab 1 at the end can only come from the opener.
    Sett().TabSt->setTab(0);
    // Switching the script off and on drops calls recorded earlier, which lets the count below be
    // exactly 1.
    ui::DialogScript::disable(); // a fresh script
    ui::DialogScript::enable();
    // The answer is queued before the call because the file dialog runs inside
    // OpenSettingsOnAnnounceFile; there is no later moment to give one.
    ui::DialogScript::pushCancel();
    OpenSettingsOnAnnounceFile(dialog);
    EXPECT_TRUE(Sett().isVisible());
    EXPECT_EQ(dialog.SettingsOpen, 1);
    ASSERT_EQ(ui::DialogScript::calls().size(), 1u) << "the announce file's choice";
    EXPECT_EQ(Sett().TabSt->Tab(), 1);
    // These colours keep red in the lowest byte, so 0x0000FF is red and not blue.
    EXPECT_EQ(Sett().btSound->ForeColor(), ui::OleColor(0x0000FF));
    ui::DialogScript::disable();
}

} // namespace
} // namespace sr::settings

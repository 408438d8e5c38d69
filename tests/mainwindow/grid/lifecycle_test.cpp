// Closing the main window: the questions, the settings save, the updater and the power-off, and the
// Exit button's hold.
#include <QDialog>
#include <QFile>

#include "core/config/run_state.h"
#include "core/error_trap.h"
#include "core/ini_objects.h"
#include "core/widgets/error_report_window.h"
#include "mainwindow/exit_programs.h"
#include "mainwindow/main_lifecycle.h"
#include "platform/error/vb_error.h"
#include "tests/core/test_report_program.h"
#include "tests/mainwindow/grid/grid_fixture.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_window_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshGridSurroundings, sr::testing::FreshErrorTrap>();
} // namespace

namespace sr::testing {
namespace {

// Tells from outside whether a close ran: the ini file on disk starts with tab 0 while the
// settings in memory hold 2, so SavedTab gives "2" after a save and "0" without one. The count in
// freed shows whether the audio was released, and how often.
class GridLifecycle : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        sr::testing::runState().SRiniPath = dir.file("sr.ini");
        sr::testing::runState().SRini.SetFileName(dir.file("sr.ini"));
        sr::testing::runState().SRini.SetSection("Settings");
        // Written before the tests act, so that a close which saves nothing still leaves a value
        // to read.
        WriteBytes(dir.file("sr.ini"), "[Settings]\nActiveTab=0\n");
        startupCalls.freeBass = [this] { ++freed; };
        sr::testing::TestSettings().ActiveTab = 2; // a change the close must save
    }
    bool Closed() { return !form->isVisible() && closedOnce; }
    // Press and release are both needed for a click: the press can start the hold timer and the
    // release does the closing. Button 1 is the left one and 2 the right.
    void ClickExit(int button = 1) {
        auto* exit = form->get<ui::lvButtons_H>("btExit");
        exit->simulatePress(button);
        exit->simulateRelease(button);
    }
    std::string SavedTab() { return sr::testing::runState().SRini.ReadValue("ActiveTab", 0, "Settings", ""); }
    // Picks the requests that start a program out of all that were recorded, so other kinds do not
    // disturb the counts. The result is a copy taken at the moment of the call.
    std::vector<ui::ShellRequest> Programs() {
        std::vector<ui::ShellRequest> out;
        for (const auto& r : ui::ShellRecorder::requests())
            if (r.kind == ui::ShellRequest::Program)
                out.push_back(r);
        return out;
    }
    void MakeUpgrader() { WriteBytes(dir.file("Upgrader"), "#!/bin/sh\n"); }

    int freed = 0;
    bool closedOnce = true;
    struct Watched : TestGridLinks {
        void settingsOK() override { ++settingsClosed; }
        int settingsClosed = 0;
    } links;
};

// The plain close: no box, settings written, audio freed once and nothing started. The other tests
// change one or two conditions from here.
TEST_F(GridLifecycle, WithoutTheQuitQuestionTheCloseSavesTheSettings) {
    sr::testing::TestSettings().ConfirmExit = 0;
    form->show();
    ClickExit();
    EXPECT_TRUE(ui::MsgBoxScript::calls().empty());
    EXPECT_EQ(SavedTab(), "2");
    EXPECT_EQ(freed, 1);
    EXPECT_TRUE(Programs().empty()) << "no update, no power-off";
    EXPECT_EQ(sr::testing::runState().MainNotReady, 1);
}

TEST_F(GridLifecycle, AnsweringNoKeepsTheWindowAndSavesNothing) {
    sr::testing::TestSettings().ConfirmExit = 1;
    form->show();
    // The answer is queued before the click, because the question is asked and answered while the
    // click is still being handled.
    ui::MsgBoxScript::push(ui::vbNo);
    ClickExit();
    ASSERT_EQ(ui::MsgBoxScript::calls().size(), 1u);
    // The second button of a yes/no box is No, so Enter pressed by accident keeps the program
    // running.
    EXPECT_EQ(ui::MsgBoxScript::calls()[0].buttons, ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(SavedTab(), "0");
    EXPECT_EQ(freed, 0);
    // Yes closes.
    ui::MsgBoxScript::push(ui::vbYes);
    // The same window is used again: a refused close must leave it able to close properly the next
    // time.
    ClickExit();
    EXPECT_EQ(SavedTab(), "2");
    EXPECT_EQ(freed, 1);
}

// The fourth error stops the program through its own exit: no quit question (whose "No" would leave a
// stop that saves nothing), the settings saved, the audio freed, and no power-off.
TEST_F(GridLifecycle, TheErrorStopRunsTheExitWithoutTheQuestion) {
    sr::testing::TestSettings().ConfirmExit = 1;
    sr::testing::TestSettings().ShutdownOnQuit = 1;
    sr::testing::runState().StartupDone = -1;
    form->show();
    // The program's own exit runs at the stop.
    struct Program : sr::testing::TestReportProgram {
        explicit Program(mainwindow::GridState& g) : grid(g) {}
        // Passes the stop on to the program's real exit, so the test covers the way from the error
        // trap to the saved settings and not just a flag.
        bool exitWithoutQuestion() override {
            return mainwindow::ExitWithoutQuestion(grid, sr::testing::runState());
        }
        mainwindow::GridState& grid;
    } program(*freshGrid);
    QtErrorReportHost host(program, form);
    // The report host is global, so the former one is kept and put back before the local host and
    // program go out of scope.
    ErrorReportHost* before = CurrentErrorReportHost();
    SetErrorReportHost(&host);
    // A trap for a wrong turn: if the quit question were asked after all, this No would keep the
    // window open and the checks for saving and freeing would fail.
    ui::MsgBoxScript::push(ui::vbNo);
    // One short of the limit, so the single error thrown below is the one that stops the program.
    ErrorCount = ErrorCountMax - 1;
    try {
        // Thrown and caught for real, so that ErrorTrap runs inside a handler with a current
        // exception, as it does in the program's own catch blocks.
        throw VbError(5, "Invalid procedure call or argument");
    } catch (...) {
        ErrorTrap("modTest.Step");
    }
    SetErrorReportHost(before);
    // The count is global too; left at the limit it would make a later error stop the program at
    // once.
    ErrorCount = 0;
    EXPECT_TRUE(program.ended);
    EXPECT_TRUE(ui::MsgBoxScript::calls().empty()) << "no quit question";
    EXPECT_EQ(SavedTab(), "2");
    EXPECT_EQ(freed, 1);
    // ShutdownOnQuit is 1 here, so the empty list shows that an error stop overrides the setting.
    EXPECT_TRUE(Programs().empty()) << "no power-off";
    mainwindow::grid().ExitWithoutQuestion = false;
}

// A session end while a question is open (the quit question itself): the question is dismissed, then
// the close runs without asking.
TEST_F(GridLifecycle, ASessionEndDismissesAnOpenQuestionThenCloses) {
    sr::testing::TestSettings().ConfirmExit = 1;
    sr::testing::runState().StartupDone = -1;
    form->show();
    // Application-modal and visible, so it counts as an open question without a message box having
    // to block the test.
    QDialog question(form);
    question.setWindowModality(Qt::ApplicationModal);
    question.show();
    // The first call only dismisses the dialog and returns false, with nothing freed; the caller
    // has to call again. The second call finds no question open, closes and returns true.
    const bool first = mainwindow::ExitWithoutQuestion(*freshGrid, sr::testing::runState());
    EXPECT_FALSE(question.isVisible()) << "the question was dismissed";
    EXPECT_FALSE(first) << "the open question comes first";
    EXPECT_EQ(freed, 0);
    EXPECT_TRUE(mainwindow::ExitWithoutQuestion(*freshGrid, sr::testing::runState()));
    EXPECT_TRUE(ui::MsgBoxScript::calls().empty());
    EXPECT_EQ(SavedTab(), "2");
    EXPECT_EQ(freed, 1);
    mainwindow::grid().ExitWithoutQuestion = false;
}

TEST_F(GridLifecycle, ADownloadedUpdateStartsUpgraderAndNeverPowersOff) {
    sr::testing::TestSettings().ConfirmExit = 0;
    sr::testing::TestSettings().ShutdownOnQuit = 1;
    mainwindow::grid().UpdateReady = 1;
    // The file has to be there before the click, as the exit starts the updater from this folder.
    MakeUpgrader();
    form->show();
    ui::MsgBoxScript::push(ui::vbYes);
    ClickExit();
    ASSERT_EQ(ui::MsgBoxScript::calls().size(), 1u) << "the update question comes even without ConfirmExit";
    const auto programs = Programs();
    // ShutdownOnQuit is 1, yet there is one program and it is the updater: a power-off in the same
    // close would cut the update short.
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_EQ(programs[0].target.toStdString(), dir.file("Upgrader"));
    EXPECT_TRUE(programs[0].args.isEmpty());
    EXPECT_TRUE(programs[0].minimised);
}

TEST_F(GridLifecycle, ShutdownOnQuitPowersOffThroughTheLoginManager) {
    sr::testing::TestSettings().ConfirmExit = 0;
    sr::testing::TestSettings().ShutdownOnQuit = 1;
    form->show();
    ClickExit();
    const auto programs = Programs();
    ASSERT_EQ(programs.size(), 1u);
    // Only the end of the path is compared, since the folder of systemctl differs between systems.
    EXPECT_TRUE(programs[0].target.endsWith("/systemctl"));
    EXPECT_EQ(programs[0].args, QStringList{"poweroff"});
}

TEST_F(GridLifecycle, HoldingExitArmsAPowerOffForThisCloseOnly) {
    config::Settings& s = sr::testing::TestSettings();
    s.ConfirmExit = 1;
    s.ShutdownOnQuit = 0;
    s.HoldExitToShutDown = 1;
    form->show();
    auto* exit = form->get<ui::lvButtons_H>("btExit");
    exit->simulatePress(1);
    // The button stays down for 200 strides of 10 ms, long enough for the hold timer to fire; the
    // close itself waits for the release below.
    Step(2000);
    EXPECT_FALSE(timers.TimerShutDown.Enabled()) << "the hold timer switches itself off";
    EXPECT_TRUE(ui::MsgBoxScript::calls().empty()) << "no quit question after the hold";
    exit->simulateRelease(1);
    EXPECT_EQ(freed, 1);
    ASSERT_EQ(Programs().size(), 1u);
    // The power-off comes from the hold alone, because ShutdownOnQuit is 0.
    EXPECT_EQ(Programs()[0].args, QStringList{"poweroff"});
    // The stored settings stay as the user set them.
    EXPECT_EQ(s.ConfirmExit, 1);
    EXPECT_EQ(s.ShutdownOnQuit, 0);
    // Tests that no "1" reached the file; a 0 and a key that is absent are both accepted.
    EXPECT_NE(sr::testing::runState().SRini.ReadValue("ShutdownOnQuit", 0, "Settings", ""), "1");
}

TEST_F(GridLifecycle, ARightClickOnExitNeitherArmsNorCloses) {
    sr::testing::TestSettings().ConfirmExit = 0;
    sr::testing::TestSettings().HoldExitToShutDown = 1;
    form->show();
    // Counted from here, in case the links were already called before the click.
    const int settingsClosed = links.settingsClosed;
    ClickExit(2);
    // The right button leads to settingsOK, exactly once, and not to the exit.
    EXPECT_EQ(links.settingsClosed, settingsClosed + 1);
    EXPECT_FALSE(timers.TimerShutDown.Enabled());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(freed, 0);
}

TEST_F(GridLifecycle, TheUserScriptRunsOnlyWhenNobodyElseCanWriteIt) {
    const std::string script = dir.file("myscript.bat");
    WriteBytes(script, "echo hi\n");
    QFile::setPermissions(QString::fromStdString(script), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(mainwindow::ScriptIsSafe(script));
    EXPECT_TRUE(mainwindow::RunUserScript(sr::testing::runState()));
    // Ends the test if nothing was recorded, because back() on an empty list is undefined.
    ASSERT_FALSE(Programs().empty());
    EXPECT_EQ(Programs().back().target, "/bin/sh");
    EXPECT_EQ(Programs().back().args, QStringList{QString::fromStdString(script)});
    // Same file and same content as before; only the write permission for others is added, so the
    // refusal can come from nothing else.
    QFile::setPermissions(QString::fromStdString(script),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::WriteOther);
    EXPECT_FALSE(mainwindow::ScriptIsSafe(script));
    EXPECT_FALSE(mainwindow::ScriptIsSafe(dir.path())) << "a folder is not a script";
}

} // namespace
} // namespace sr::testing

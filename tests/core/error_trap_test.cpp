/*
 * Raises errors inside catch blocks and checks what the central handler makes of them: the global
 * report texts, the error count, Errors.txt and the calls that reach the host. Most tests share a
 * fixture that gives them a private folder, a fixed clock and a host that only records. Three of
 * them put the real Qt host with its report window in its place, and must set another host before
 * that local one is destroyed. The last two tests need no fixture, as they work on the window
 * alone and on the text it sends. The error log and the file helper that puts new text first are
 * covered as well.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <functional>
#include <stdexcept>
#include <thread>

#include "core/err_log.h"
#include "core/error_report_host.h"
#include "core/error_trap.h"
#include "core/error_trap_state.h"
#include "core/ini_objects.h"
#include "core/program_folder.h"
#include "core/widgets/error_report_window.h"
#include "platform/error/vb_error.h"
#include "platform/os/event_log.h"
#include "tests/core/qt_app_env.h"
#include "tests/core/recording_host.h"
#include "tests/core/test_report_program.h"
#include "tests/platform/ini/ini_test_util.h"
#include "tests/support/fresh_state.h"
#include "tests/support/test_core_hooks.h"

using namespace sr;
using sr::testing::ReadBytes;
using sr::testing::TempFolder;
using sr::testing::WriteBytes;

namespace {

const std::string kCrLf = "\r\n";

// GoogleTest builds a new fixture object for each test, so the handler state, the folder and the
// recorded calls start anew. The limits and texts set in SetUp are the ones the expectations
// quote, so a change there has to be followed in the tests.
class ErrorTrapTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetProgramFolder(dir.path());
        // The tests quote these texts word for word. The br tag in ErrorStop is expected to arrive
        // as a CRLF in the stop message. There is no key for the Cancel button, which lets the
        // layout test see the built-in text.
        WriteBytes(dir.file("language.ini"), "[English]\r\n"
                                             "ErrorStop=Too many errors.<br>Stingrack stops.\r\n"
                                             "ErrorNotice1=N1\r\nErrorNotice2=N2\r\nErrorNotice3=N3\r\n"
                                             "ErrorNotice4=N4\r\nErrorNotice5=N5\r\nErrorNotice6=N6\r\n"
                                             "ErrorFuse=Fuse\r\nErrorDescription=Describe it\r\n"
                                             "ErrorYourEmail=Your e-mail\r\nErrorSend=Send\r\n"
                                             "ErrorNotification=Error notification\r\n");
        LanguageIni().SetFileName(dir.file("language.ini"));
        LanguageIni().SetSection("English");
        core.site = "https://example.invalid";
        // With the clock standing still, a stamp the test builds after the call equals the one the
        // handler wrote.
        core.clock = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
        ErrorCount = 0;
        // With a limit of 4, errors one to three are reported and the fourth stops the program. A
        // test that sets ErrorCount to 3 is thus one error away from the stop.
        ErrorCountMax = 4;
        ErrorReport.clear();
        SetErrorReportHost(&host);
        sr::os::testing::SetEventLogSink(
            [](const std::string&, const std::string&) {}); // keep the system log clean
    }
    void TearDown() override {
        // The recording host is a member and dies with the fixture after this, so the handler must
        // not keep a pointer to it.
        SetErrorReportHost(nullptr);
        sr::os::testing::SetEventLogSink(nullptr);
    }

    // ErrorTrap reads the exception being handled, so it has to be called from within the catch
    // block; outside one there is no error to read. The function is static so that lambdas without
    // a capture, on a worker thread or in onStop, can call it. A line of 0 stands for no known
    // line.
    static void Raise(const std::string& site, int number, const char* text, int line) {
        try {
            throw VbError(number, text, line);
        } catch (...) {
            ErrorTrap(site);
        }
    }

    TempFolder dir;
    // Members are built before SetUp runs, so the fresh state is already in place when SetUp sets
    // the count, the limit and the host.
    sr::testing::Fresh<ErrorTrapState, InstallErrorTrapState, InstalledErrorTrapState> trapState;
    sr::testing::RecordingHost host;
    sr::testing::TestCoreHooks core;
};

TEST_F(ErrorTrapTest, ReportTopicAndNoticeHaveTheirLayouts) {
    Raise("LoadSRini (core/config/settings_load.cpp)", 13, "Type mismatch", 42);
    // Only this part of the report is the same on each machine. The operating system line that
    // follows is checked by its start, its version label and the closing CRLF.
    const std::string head =
        "Version: 1.0.0\r\nFunction: LoadSRini (core/config/settings_load.cpp)\r\nError Number: 13\r\n"
        "Error Description: Type mismatch\r\nLast known line number: 42\r\n";
    ASSERT_EQ(ErrorReport.substr(0, head.size()), head);
    const std::string rest = ErrorReport.substr(head.size());
    EXPECT_EQ(rest.rfind("Operating System: ", 0), 0u);
    EXPECT_EQ(rest.find(" - Version: ") != std::string::npos, true);
    EXPECT_EQ(rest.substr(rest.size() - 2), kCrLf);
    EXPECT_EQ(ErrorReportMessage, ErrorReport);
    EXPECT_EQ(ErrorReportTopic, "1.0.0:LoadSRini (core/config/settings_load.cpp):Type mismatch at line 42");
    EXPECT_EQ(AccountAction, "ReportError");
    ASSERT_EQ(host.clipboard.size(), 1u);
    EXPECT_EQ(host.clipboard[0], ErrorReport);
    ASSERT_EQ(host.eventLog.size(), 1u);
    // The notice puts "/support" behind the site set in SetUp and places the whole report between
    // N3 and N4. The event log and the window are expected to get the same text.
    EXPECT_EQ(host.eventLog[0], "N1\r\n\r\nN2 https://example.invalid/support N3\r\n\r\n" + ErrorReport +
                                    "\r\nN4\r\n\r\nN5\r\n\r\nN6");
    EXPECT_EQ(host.lastTexts.lblReportNotice, host.eventLog[0]);
    EXPECT_EQ(host.lastTexts.lblFuse, "Fuse");
    EXPECT_EQ(host.lastTexts.caption, "Error notification");
    EXPECT_EQ(host.lastTexts.btCancel, "Cancel") << "a missing key gives the built-in English text";

    Raise("modEtc.RPP", 5, "Invalid procedure call or argument", 0);
    EXPECT_EQ(ErrorReport.find("Last known line number"), std::string::npos);
    EXPECT_EQ(ErrorReportTopic, "1.0.0:modEtc.RPP:Invalid procedure call or argument at line 0");
}

TEST_F(ErrorTrapTest, ErrorsTxtGetsNewestBlockFirstAndOneMoreEmptyLine) {
    Raise("modA.One", 6, "Overflow", 0);
    // The next Raise overwrites ErrorReport, so the first text is copied before it.
    const std::string first = ErrorReport;
    Raise("modB.Two", 9, "Subscript out of range", 0);
    const std::string second = ErrorReport;
    const std::string stamp = GeneralDateText() + " ";
    const std::string rule = std::string(65, '=') + kCrLf;
    const std::string block1 = stamp + first + "End of report" + kCrLf + rule;
    const std::string block2 = stamp + second + "End of report" + kCrLf + rule;
    // The second block stands before the first. Two reports leave two extra CRLFs at the end of
    // the file, which fits one added per write.
    EXPECT_EQ(ReadBytes(dir.file("Errors.txt")), block2 + block1 + kCrLf + kCrLf);
}

TEST_F(ErrorTrapTest, ErrorWhileTheWindowIsShownChangesNothing) {
    // The recorded window now stays open after the first error. The second one must then be
    // dropped entirely: the count stays at 1 and neither the report nor the file changes.
    host.hideOnShow = false;
    Raise("modA.One", 6, "Overflow", 0);
    const std::string report = ErrorReport;
    const std::string file = ReadBytes(dir.file("Errors.txt"));
    Raise("modB.Two", 9, "Subscript out of range", 0);
    EXPECT_EQ(ErrorCount, 1);
    EXPECT_EQ(ErrorReport, report);
    EXPECT_EQ(ReadBytes(dir.file("Errors.txt")), file);
    EXPECT_EQ(host.shown, 1);
}

TEST_F(ErrorTrapTest, ThreeErrorsAreReportedAndTheFourthStopsTheProgram) {
    for (int i = 1; i <= 3; ++i)
        Raise("modA.F" + std::to_string(i), 5, "x", 0);
    EXPECT_EQ(host.shown, 3);
    EXPECT_TRUE(host.stops.empty());
    // The count reaches the limit here, so the host is asked to stop and shows no window. The
    // topic still names F3, which proves that the stop comes before a report is built.
    Raise("modA.F4", 5, "x", 0);
    EXPECT_EQ(host.shown, 3);
    ASSERT_EQ(host.stops.size(), 1u);
    EXPECT_EQ(host.stops[0], "Too many errors.\r\nStingrack stops.");
    EXPECT_EQ(ErrorReportTopic, "1.0.0:modA.F3:x at line 0") << "the fourth builds no report";
}

TEST_F(ErrorTrapTest, ErrorsDuringTheStopMessageStackNoSecondStop) {
    ErrorCount = 3;
    // Unloading during the stop can fail too. This error is raised from inside the stop call, with
    // the count already at the limit, and must not lead to a second stop.
    host.onStop = [] { Raise("modMain.Form_Unload", 5, "while stopping", 0); };
    Raise("modA.F4", 5, "x", 0);
    EXPECT_EQ(host.stops.size(), 1u);
    EXPECT_EQ(host.shown, 0);
}

TEST_F(ErrorTrapTest, WorkerThreadErrorIsDeliveredOnTheUserInterfaceThread) {
    std::thread worker([] { Raise("modPlay.FadeOutSync", 5, "from the mixer", 0); });
    // Joining first makes sure the error has been posted, and keeps the checks below from racing
    // with the worker.
    worker.join();
    EXPECT_EQ(host.shown, 0) << "nothing ran on the worker";
    EXPECT_EQ(ErrorCount, 0);
    EXPECT_EQ(PendingPostedErrors(), 1u);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("Errors.txt"))));
    // Delivery happens in the event loop of the thread that runs the test. Until then the error
    // only waits in the queue: it is not counted, shown or written to the file.
    QCoreApplication::processEvents();
    EXPECT_EQ(PendingPostedErrors(), 0u);
    EXPECT_EQ(host.shown, 1);
    EXPECT_EQ(ErrorCount, 1);
    // The host noted the thread of its calls, and each must be this one, since windows may only be
    // touched on the user interface thread.
    for (auto id : host.threads)
        EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(ErrorReportTopic, "1.0.0:modPlay.FadeOutSync:from the mixer at line 0");
}

// Start-up may fail before the assembly installs the handler's state, and a worker's error posted before
// the install is delivered after it: both are reported.
TEST_F(ErrorTrapTest, ErrorsAreReportedBeforeTheStateIsInstalledAndAcrossTheInstall) {
    // The host is set again after each change of state, so that both errors reach the recording
    // host. No events run between the worker's post and the second SetErrorReportHost, so the
    // posted error cannot be delivered too early.
    InstallErrorTrapState(nullptr);
    SetErrorReportHost(&host);
    Raise("Main (core/startup/startup_main.cpp)", 5, "before the assembly", 0);
    EXPECT_EQ(host.shown, 1);
    std::thread worker([] { Raise("modPlay.FadeOutSync", 5, "posted before", 0); });
    worker.join();
    sr::testing::Fresh<ErrorTrapState, InstallErrorTrapState, InstalledErrorTrapState> assembled;
    SetErrorReportHost(&host);
    QCoreApplication::processEvents();
    EXPECT_EQ(PendingPostedErrors(), 0u);
    EXPECT_EQ(host.shown, 2);
    EXPECT_EQ(ErrorReportTopic, "1.0.0:modPlay.FadeOutSync:posted before at line 0");
}

TEST_F(ErrorTrapTest, OtherExceptionsCarryNumbersToo) {
    try {
        // An empty string has no position 3, so at() throws std::out_of_range, which is given the
        // number for a subscript out of range.
        std::string().at(3);
    } catch (...) {
        EXPECT_EQ(CurrentErrorInfo().number, err::kSubscriptOutOfRange);
    }
    // The catch block has ended, so no exception is current and the number is 0.
    EXPECT_EQ(CurrentErrorInfo().number, 0);
    EXPECT_FALSE(Trap("modX.Y", [] { throw std::runtime_error("boom"); }));
    EXPECT_EQ(ErrorReportTopic, "1.0.0:modX.Y:boom at line 0");
    EXPECT_TRUE(Trap("modX.Y", [] {}));
}

TEST_F(ErrorTrapTest, TrapOrGivesTheBodysValueOrTheFallbackAfterTheReport) {
    struct Case {
        const char* name;
        std::function<std::string()> body;
        std::string value, topic;
    };
    // An empty topic marks the row that must give no report. The out_of_range row shows that its
    // own text, "past the end", gives way to the message of the mapped number, whereas a
    // runtime_error in the test above keeps its "boom". The thrown int carries no text, so a
    // general message takes its place.
    const Case cases[] = {
        {"finishes", [] { return std::string("made"); }, "made", ""},
        {"VbError", []() -> std::string { throw VbError(13, "Type mismatch", 7); }, "fallback",
         "1.0.0:modX.Y:Type mismatch at line 7"},
        {"other exception", []() -> std::string { throw std::out_of_range("past the end"); }, "fallback",
         "1.0.0:modX.Y:Subscript out of range at line 0"},
        {"not an exception", []() -> std::string { throw 5; }, "fallback",
         "1.0.0:modX.Y:Invalid procedure call or argument at line 0"},
    };
    for (const Case& c : cases) {
        // Each row starts from nothing, so a topic or count left by the row before cannot pass for
        // its own.
        ErrorCount = 0;
        ErrorReportTopic.clear();
        host.shown = 0;
        EXPECT_EQ(TrapOr("modX.Y", "fallback", c.body), c.value) << c.name;
        EXPECT_EQ(ErrorReportTopic, c.topic) << c.name;
        EXPECT_EQ(host.shown, c.topic.empty() ? 0 : 1) << c.name;
    }
}

// A value that counts how often it was copied or moved.
struct Counted {
    explicit Counted(int v) : value(v) {}
    Counted(const Counted& other) : value(other.value) { ++copies; }
    Counted(Counted&& other) noexcept : value(other.value) { ++moves; }
    // Without assignment, a TrapOr that first made a result and then assigned to it would not
    // compile with this type.
    Counted& operator=(const Counted&) = delete;
    Counted& operator=(Counted&&) = delete;
    ~Counted() = default;
    int value;
    // The counters belong to the type and are not reset, so the later check for copies covers both
    // calls of the test.
    static inline int copies = 0;
    static inline int moves = 0;
};

TEST_F(ErrorTrapTest, TrapOrHandsTheValueOnWithoutCopying) {
    const Counted made = TrapOr("modX.Y", Counted(0), [] { return Counted(1); });
    EXPECT_EQ(made.value, 1);
    EXPECT_EQ(Counted::copies + Counted::moves, 0) << "the body's value is the result itself";
    // Here the fallback passed in becomes the result. Moves are allowed on this path, so only the
    // copies are checked.
    const Counted fallen = TrapOr("modX.Y", Counted(2), []() -> Counted { throw VbError(5, "x"); });
    EXPECT_EQ(fallen.value, 2);
    EXPECT_EQ(Counted::copies, 0) << "the fallback is moved out";
}

TEST_F(ErrorTrapTest, TrapUndoesInsideTheHandlerBeforeTheReport) {
    bool undone = false;
    EXPECT_TRUE(Trap(
        "modX.Y", [] {}, [&] { undone = true; }));
    EXPECT_FALSE(undone) << "a body that finishes is not undone";
    // The start value of -1 tells an undo that never ran from one that ran before the window was
    // shown, which leaves 0.
    int shownAtUndo = -1;
    EXPECT_FALSE(Trap(
        "modX.Y", [] { throw VbError(5, "x", 3); }, [&] { shownAtUndo = host.shown; }));
    EXPECT_EQ(shownAtUndo, 0);
    EXPECT_EQ(host.shown, 1);
    EXPECT_EQ(ErrorReportTopic, "1.0.0:modX.Y:x at line 3") << "the report still reads the body's error";
}

TEST_F(ErrorTrapTest, ErrLogWritesNewestFirstOnlyWhenOnOrForced) {
    const std::string log = dir.file("Error.log");
    ErrLog("", "Starting program");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(log))) << "log off: no file is created";
    // Forcing writes the entry although the log is off. An empty first text is left out together
    // with its separator, so the line reads " : forced" after the stamp.
    ErrLog("", "forced", true);
    core.logOn = true;
    ErrLog("Bass, code: 3 x.wav", "context");
    const std::string stamp = ShortDateText() + " " + LongTimeText();
    EXPECT_EQ(ReadBytes(log),
              stamp + " : Bass, code: 3 x.wav : context\r\n" + stamp + " : forced\r\n\r\n\r\n");
    // The clock stands at 5:06:07, so "05" can only come from an hour written with two digits.
    EXPECT_NE(LongTimeText().find("05"), std::string::npos);
    EXPECT_EQ(LongTimeText().find("UTC"), std::string::npos);
}

TEST_F(ErrorTrapTest, PrependToFileHandlesEmptyTextAndFailures) {
    // Empty text counts as done without creating the file. A folder that does not exist is a
    // failure, told by the return value.
    EXPECT_TRUE(PrependToFile("", dir.file("e.txt")));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("e.txt"))));
    EXPECT_FALSE(PrependToFile("x\r\n", dir.file("missing/e.txt")));
    EXPECT_TRUE(PrependToFile("x\r\n", dir.file("e.txt")));
}

TEST_F(ErrorTrapTest, ReportWindowResetsTheCountTenSecondsAfterItIsHidden) {
    QWidget main;
    main.resize(800, 600);
    main.show();
    sr::testing::TestReportProgram program;
    QtErrorReportHost qtHost(program, &main);
    SetErrorReportHost(&qtHost);
    Raise("modA.F", 5, "x", 0);
    frmReportError* w = qtHost.Window();
    ASSERT_TRUE(w->isVisible());
    EXPECT_FALSE(w->btOK->isEnabled());
    EXPECT_EQ(w->txtDescription->toPlainText(), "Describe it");
    EXPECT_EQ(w->TimerResetCount->interval(), 10000);
    EXPECT_FALSE(w->TimerResetCount->isActive()) << "ErrorTrap does not start the reset timer";

    QTest::keyClicks(w->txtDescription, "It stopped when I pressed a button");
    EXPECT_TRUE(w->btOK->isEnabled());
    w->btOK_Click();
    EXPECT_FALSE(w->btOK->isEnabled());
    EXPECT_EQ(program.sentTopic, "1.0.0:modA.F:x at line 0");
    // The e-mail box still holds its prompt, so text and prompt are equal and the message carries
    // no address.
    EXPECT_EQ(program.sentMessage, ComposeReportMessage("It stopped when I pressed a button", "Your e-mail",
                                                        "Your e-mail", ErrorReport));
    EXPECT_TRUE(w->TimerResetCount->isActive());
    // Sending has started the timer. It is stopped here so that the check after Cancel proves that
    // Cancel starts it as well.
    w->TimerResetCount->stop();

    // Sending has left the window open, so this error is dropped and the count stays at 1.
    Raise("modA.G", 5, "ignored while shown", 0);
    EXPECT_EQ(ErrorCount, 1);

    // With the box unticked, Cancel only hides the window. Ticked, it would end the program.
    w->ckKill->setChecked(false);
    w->btCancel_Click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(w->TimerResetCount->isActive());
    EXPECT_EQ(ErrorCount, 1);
    // The tick is called directly instead of waiting ten seconds. With the window hidden it sets
    // the count to 0 and stops the timer.
    w->TimerResetCount_Timer();
    EXPECT_EQ(ErrorCount, 0);
    EXPECT_FALSE(w->TimerResetCount->isActive());

    Raise("modA.H", 5, "x", 0);
    w->TimerResetCount->start();
    w->TimerResetCount_Timer();
    EXPECT_EQ(ErrorCount, 1) << "a tick while the window is shown does nothing";
    // qtHost is destroyed at the end of this test, before TearDown clears the pointer, so the
    // handler goes back to the fixture's host here.
    SetErrorReportHost(&host);
}

TEST_F(ErrorTrapTest, ReportWindowSendsOnlyAnOwnDescriptionAndCancelEndsTheProgram) {
    QWidget main;
    main.show();
    sr::testing::TestReportProgram program;
    QtErrorReportHost qtHost(program, &main);
    const std::string& sent = program.sentMessage;
    SetErrorReportHost(&qtHost);
    Raise("modA.F", 5, "x", 0);
    frmReportError* w = qtHost.Window();
    // Typed after the prompt: each key is tested against the text before it, so the send comes only at
    // the key after the eleventh character.
    EXPECT_EQ(w->txtDescription->toPlainText(), "Describe it");
    struct Row {
        const char* typed;
        bool enabled;
    } rows[] = {
        {"0123456789", false},
        {"0", false},
        {"1", true},
    };
    // The rows add up in the same box. At the eleventh key the text before it has ten characters,
    // which is too short; at the twelfth it has eleven, and the button comes on.
    for (const Row& r : rows) {
        QTest::keyClicks(w->txtDescription, r.typed);
        EXPECT_EQ(w->btOK->isEnabled(), r.enabled) << r.typed;
    }
    EXPECT_EQ(w->txtDescription->toPlainText(), "012345678901") << "the prompt goes when the user types";
    // Text put in without a key (pasted with the mouse) runs no test.
    w->txtDescription->setPlainText("short");
    EXPECT_TRUE(w->btOK->isEnabled());
    // The text before this key is "short", five characters, so the button goes off again.
    QTest::keyClick(w->txtDescription, 'x');
    EXPECT_FALSE(w->btOK->isEnabled());
    w->txtDescription->setPlainText("012345678901");

    // An emptied e-mail box still sends the hidden block; the untouched prompt sends none.
    w->txtEmail->clear();
    // The button is still off after the last key test, so the handler is called directly rather
    // than through a click.
    w->btOK_Click();
    EXPECT_EQ(sent.rfind("[HideMe]\r\n[/HideMe]012345678901\r\n\r\n\r\nError report:\r\n", 0), 0u) << sent;

    // Cancel with the close box ticked (its design state) turns the quit question off and closes the main
    // window.
    EXPECT_TRUE(w->ckKill->isChecked());
    w->btCancel_Click();
    EXPECT_EQ(program.kills, 1);
    EXPECT_FALSE(main.isVisible());
    SetErrorReportHost(&host);
}

TEST_F(ErrorTrapTest, StopUnloadsOtherWindowsClosesTheMainOneAndEnds) {
    QWidget main;
    main.show();
    QWidget other;
    other.show();
    sr::testing::TestReportProgram program;
    QtErrorReportHost qtHost(program, &main);
    SetErrorReportHost(&qtHost);
    // One more error reaches the limit of 4, so the handler goes straight to the stop.
    ErrorCount = 3;
    Raise("modA.F", 5, "x", 0);
    EXPECT_EQ(program.stopMessage, "Too many errors.\r\nStingrack stops.");
    EXPECT_FALSE(other.isVisible());
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(program.ended);
    SetErrorReportHost(&host);
}

// The report window's buttons on their own window, recorded.
struct Sent : ReportWindowActions {
    void sendReport(const std::string&, const std::string& m) override { message = m; }
    void openForum() override {}
    void killProgram() override {}
    std::string message;
};

TEST(ReportWindow, AnEmptyTextLeavesTheDesignCaption) {
    // Before the language file is open (an error during the settings load) every text is empty.
    frmReportError w;
    ReportWindowTexts texts;
    // The one text that is filled in, to show that it replaces its caption while the empty ones
    // leave theirs alone.
    texts.btGoForum = "Zum Forum";
    w.Fill(texts);
    EXPECT_EQ(w.windowTitle(), "Report an error");
    const std::pair<QString, QString> shown[] = {
        {w.lblFuse->text(), "It's probably a fuse..."},
        {w.lblReportNotice->text(), "Report error description"},
        {w.btCancel->text(), "Cancel"},
        {w.btOK->text(), "Send report"},
        {w.btGoForum->text(), "Zum Forum"},
        {w.ckKill->text(), "and close Stingrack"},
        {w.txtEmail->text(), "Your email address (don't worry, it won't be sold or used to spam or other)"},
    };
    for (const auto& [text, expected] : shown)
        EXPECT_EQ(text, expected);
    EXPECT_TRUE(w.lblAccountReminder->text().startsWith("Your support forum account has to be filled"));
    EXPECT_TRUE(w.lblErrorEmail->text().startsWith("If you have no support account"));
    EXPECT_TRUE(w.ckKill->isChecked());

    // Without actions there is nothing to send with.
    QTest::keyClicks(w.txtDescription, "The player stopped at once");
    // The 26 characters typed would be long enough, so the button is off only for want of actions.
    EXPECT_FALSE(w.btOK->isEnabled()) << "no sender";
    // The untouched design e-mail text is the prompt: it is not sent as an address.
    Sent sent;
    w.SetActions(&sent);
    // Deleting the last "e" and typing it again restores the same text, but runs the key test once
    // more, now with a sender set.
    QTest::keyClick(w.txtDescription, Qt::Key_Backspace);
    QTest::keyClick(w.txtDescription, 'e');
    ASSERT_TRUE(w.btOK->isEnabled());
    w.btOK_Click();
    EXPECT_EQ(sent.message.rfind("The player stopped at once\r\n", 0), 0u) << sent.message;
    EXPECT_EQ(w.btOK->text(), "Sending...") << "the built-in English while no language is bound";
}

TEST(ComposeReportMessage, AddsTheEmailOnlyWhenTyped) {
    // The address counts as typed when it differs from the prompt passed as the third argument.
    // Here the two are equal, so the hidden block is left out.
    EXPECT_EQ(ComposeReportMessage("It broke", "Your e-mail", "Your e-mail", "R\r\n"),
              "It broke\r\n\r\n\r\nError report:\r\nR\r\n");
    EXPECT_EQ(ComposeReportMessage("It broke", "me@example.invalid", "Your e-mail", "R\r\n"),
              "[HideMe]me@example.invalid\r\n[/HideMe]It broke\r\n\r\n\r\nError report:\r\nR\r\n");
}

} // namespace

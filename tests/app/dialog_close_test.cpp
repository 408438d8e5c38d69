// Closing the player's dialogs every way in the assembled player (offscreen): the backup and restore item
// choosers by Cancel, the window's close, Esc, with the settings window they were shown from, and by a
// session end; the MIDI learn window by the window manager's close and with its owner window. After each,
// Backup works again, and the program then quits as usual without touching a freed window (also built with
// AddressSanitizer, where a double delete is a report).
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "app/assembly.h"
#include "app/backup_wiring.h"
#include "backup/backup_busy.h"
#include "mainwindow/main_lifecycle.h"
#include "midi/midi_learn.h"
#include "midi/midi_learn_dialogs.h"
#include "platform/ui/common_dialog.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/message_box.h"
#include "settings/dialog_state.h"
#include "settings/frm_sett.h"
#include "tests/app/player_fixture.h"

#include <gtest/gtest.h>

// The assembled player leaves fontconfig's caches and the audio engine's last published mixer-input and
// effect lists to the process end; this test looks for use after free and double deletes at window closes.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n"
           "leak:sr::audioplat::Engine::addToMixer\n"
           "leak:sr::audioplat::Engine::addEffect\n";
}

namespace {

using sr::backup::BackupBusy;
using sr::backup::frmExpImpOptions;

void pressEsc(QWidget* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// The ways a chooser can be closed without OK.
struct CloseWay {
    const char* name;
    std::function<void(frmExpImpOptions&)> close;
    bool restoreOnly = false; // the backup chooser is modal: its settings window cannot close meanwhile
};

const std::vector<CloseWay>& closeWays() {
    static const std::vector<CloseWay> ways{
        {"Cancel", [](frmExpImpOptions& c) { c.get<sr::ui::lvButtons_H>("btCancel")->simulateClick(); }},
        {"the window's close", [](frmExpImpOptions& c) { c.close(); }},
        {"Esc", [](frmExpImpOptions& c) { pressEsc(&c); }},
        {"the settings window's close", [](frmExpImpOptions&) { sr::settings::Sett().close(); }, true},
    };
    return ways;
}

class DialogClose : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char arg0[] = "test_app_dialog_close";
        static char* argv[] = {arg0, nullptr};
        app = new QApplication(argc, argv);
        folder = new QTemporaryDir;
        sr::testing::writeTone(folder->filePath("a.wav"), 0.3);
        archive = folder->filePath("set.zip");
        QProcess zip;
        zip.start("/usr/bin/python3", {"-c",
                                       "import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                       "    z.writestr('urls.txt', 'http://127.0.0.1:9/\\r\\n')\n",
                                       archive});
        zip.waitForFinished(30000);
        result = sr::testing::startPlayer(
            *folder,
            "PaletteIndex=A\r\nConfirmExit=0\r\nCheckUpdate=0\r\nLanguage=English\r\n"
            "ErrorLog=1\r\n",
            "[A]\r\nPath_0=a.wav\r\n");
        sr::ui::DialogScript::enable();
        sr::ui::MsgBoxScript::enable();
    }
    static void TearDownTestSuite() {
        sr::ui::DialogScript::disable();
        sr::ui::MsgBoxScript::disable();
        // The program's own order at its quit: the learn windows with the quit, then the assembly.
        sr::midi::UnloadLearnDialogs();
        sr::app::DisassemblePlayer(*sr::testing::assembled);
        delete folder;
    }

    static void openSettings() {
        if (sr::settings::Sett().dialog().SettingsOpen != 1 || !sr::settings::Sett().isVisible()) {
            sr::settings::Sett().dialog().SettingsOpen = 0;
            sr::settings::OpenSettings(sr::app::ProgramDialogState(*sr::testing::assembled));
        }
        sr::testing::pumpUntil(200, [] { return false; });
    }

    // Opens the chooser through the settings window's Backup or Restore button and runs `inside` while it
    // shows. Returns whether it showed.
    static bool withChooser(bool restore, const std::function<void(frmExpImpOptions&)>& inside) {
        openSettings();
        sr::ui::DialogScript::pushFile(restore ? archive : folder->filePath("out"));
        bool shown = false;
        auto run = [&] {
            QPointer<frmExpImpOptions> c = &sr::app::boundBackupCommands(*sr::testing::assembled).chooser();
            shown = c->isVisible();
            inside(*c);
        };
        if (restore) {
            // The archive is listed off the window's thread: the chooser shows once its names are back.
            sr::settings::Sett().btImport->simulateClick();
            sr::testing::pumpUntil(5000, [] {
                const QWidgetList windows = QApplication::topLevelWidgets();
                return std::any_of(windows.begin(), windows.end(), [](QWidget* w) {
                    return dynamic_cast<frmExpImpOptions*>(w) != nullptr && w->isVisible();
                });
            });
            run();
        } else {
            QTimer::singleShot(0, run);
            sr::settings::Sett().btExport->simulateClick();
        }
        // The modeless restore chooser returns at once; give its close its turn.
        sr::testing::pumpUntil(5000, [] { return BackupBusy == 0; });
        sr::testing::pumpUntil(100, [] { return false; });
        return shown;
    }

    static inline QApplication* app = nullptr;
    static inline QTemporaryDir* folder = nullptr;
    static inline QString archive;
    static inline sr::startup::StartResult result{};
};

TEST_F(DialogClose, EveryCloseOfEitherChooserGivesBackupBack) {
    ASSERT_EQ(result, sr::startup::StartResult::Running);
    for (const bool restore : {false, true})
        for (const CloseWay& way : closeWays()) {
            if (way.restoreOnly && !restore)
                continue;
            SCOPED_TRACE(std::string(restore ? "restore, " : "backup, ") + way.name);
            bool waiting = false;
            ASSERT_TRUE(withChooser(restore, [&](frmExpImpOptions& c) {
                waiting = BackupBusy == 1;
                QTimer::singleShot(0, [&c, &way] { way.close(c); });
            }));
            EXPECT_TRUE(waiting) << "the busy mark is held while the chooser waits";
            EXPECT_EQ(BackupBusy, 0) << "Backup stays busy";
            // Backup answers again: its chooser comes back (a fresh one if the old one went).
            bool again = false;
            EXPECT_TRUE(withChooser(restore, [&](frmExpImpOptions& c) {
                again = c.isVisible();
                QTimer::singleShot(0, [&c] { c.btCancel_Click(); });
            }));
            EXPECT_TRUE(again);
            EXPECT_EQ(BackupBusy, 0);
        }
}

TEST_F(DialogClose, TheLearnWindowClosedByTheWindowManagerOrWithItsOwnerLeavesNothingFreedBehind) {
    ASSERT_EQ(result, sr::startup::StartResult::Running);
    openSettings();
    QPointer<sr::midi::MidiButtonDialog> d = &sr::midi::frmMIDIButton();
    d->Show(sr::ui::vbModeless, &sr::settings::Sett());
    ASSERT_TRUE(d->isVisible());
    d->close(); // the window manager's close answers as Cancel: the window stays for the next use
    sr::testing::pumpUntil(300, [] { return false; });
    EXPECT_TRUE(d);
    EXPECT_FALSE(d && d->isVisible());
    EXPECT_EQ(&sr::midi::frmMIDIButton(), d.data());

    // Shown over the settings window, it closes as Cancel when that window is closed, and stays for the
    // next use as the settings window does.
    d->Show(sr::ui::vbModeless, &sr::settings::Sett());
    sr::settings::Sett().close();
    sr::testing::pumpUntil(300, [] { return false; });
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->isVisible());
    EXPECT_FALSE(sr::settings::Sett().isVisible());
    EXPECT_EQ(&sr::midi::frmMIDIButton(), d.data());
}

// Last: the session end ends the program, which the suite's end then takes apart as the quit does.
TEST_F(DialogClose, ASessionEndWhileTheBackupChooserWaitsEndsTheProgramAsItsExitDoes) {
    ASSERT_EQ(result, sr::startup::StartResult::Running);
    bool ended = false;
    ASSERT_TRUE(withChooser(false, [&](frmExpImpOptions&) {
        QTimer::singleShot(0, [&] {
            // The chooser's modal loop is dismissed first; the exit follows once it has returned.
            EXPECT_FALSE(
                sr::mainwindow::ExitWithoutQuestion(sr::app::ProgramGrid(*sr::testing::assembled),
                                                    sr::app::ProgramRunState(*sr::testing::assembled)));
        });
    }));
    EXPECT_EQ(BackupBusy, 0);
    ended = sr::mainwindow::ExitWithoutQuestion(sr::app::ProgramGrid(*sr::testing::assembled),
                                                sr::app::ProgramRunState(*sr::testing::assembled));
    EXPECT_TRUE(ended);
    EXPECT_TRUE(sr::mainwindow::MainWindowUnloaded(sr::app::ProgramMainValues(*sr::testing::assembled)));
    QFile log(folder->filePath("Error.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Program normal exit"));
}

} // namespace

// Entry point of the player: hands control to the start-up sequence, then runs the event loop.
#include <QApplication>
#include <string>
#include <vector>

#include "app/palette_startup.h"
#include "app/session_exit.h"
#include "core/config/account_protection.h"
#include "core/widgets/error_report_window.h"
#include "core/startup/standin_main_window.h"
#include "core/startup/startup_hooks.h"
#include "core/startup/startup_main.h"
#include "core/version.h"
#include "language/language_install.h"
#include "language/main_window_texts.h"
#include "language/window_registry.h"
#include "mainwindow/live_grid_wiring.h"
#include "mainwindow/main_lifecycle.h"
#include "mainwindow/main_window_entry.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/theme_state.h"
#include "midi/midi_control.h"
#include "platform/ui/form.h"
#include "platform/ui/input_state.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(sr::kProgramName);
    sr::ui::InputState::install();
    sr::config::installAccountProtection();
    sr::startup::installStandInMainWindow();
    // The real main window replaces the stand-in's hooks; the live grid attaches to it once it is filled.
    sr::mainwindow::InstallMainWindowHooks();
    sr::mainwindow::InstallLiveGrid();
    sr::BindPaletteStartupHooks(sr::startup::startupHooks());
    // MIDI: devices, bindings and LEDs come up inside Main; the exit closes them after the settings save.
    sr::midi::RegisterMidiControl();
    sr::mainwindow::gridLinks().CloseMidiInDevice = [] { sr::midi::MidiProgramExit(); };
    // Interface texts: the main window is filled by name from the language file.
    sr::language::InstallLanguageTable();
    sr::language::RegisterLanguageWindow("frmMain", [] {
        return dynamic_cast<sr::ui::Form*>(sr::startup::startupHooks().mainWindow());
    });
    sr::language::mainTextState().themeBackColor = [] { return sr::mainwindow::theme().ThemeBackColor; };
    sr::QtErrorReportHost errorHost;
    errorHost.exitWithoutQuestion = [] { return sr::mainwindow::ExitWithoutQuestion(); };
    sr::SetErrorReportHost(&errorHost);

    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string folder = QCoreApplication::applicationDirPath().toStdString();
    // Two copies on one folder would interleave their writes to the same files.
    sr::InstanceLock folderLock;
    if (!sr::app::LockProgramFolder(folder, folderLock))
        return 1;
    sr::app::InstallSessionEnd();
    if (sr::startup::Main(args, folder) == sr::startup::StartResult::EndAtOnce)
        return 1;
    errorHost.SetMainWindow(sr::startup::startupHooks().mainWindow());
    const int code = app.exec();
    sr::SetErrorReportHost(nullptr);
    return code;
}

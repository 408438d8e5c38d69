#include "app/session_exit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QString>
#include <QTimer>
#include <csignal>

#include "core/config/run_state.h"
#include "core/err_log.h"
#include "core/startup/startup_hooks.h"
#include "core/version.h"
#include "mainwindow/main_lifecycle.h"
#include "platform/os/session_signals.h"
#include "platform/ui/message_box.h"

namespace sr::app {
namespace {

int g_signal = 0; // the session end received, 0 before
bool g_logged = false;
bool g_startFinished = false;

// Runs every 100 ms from the first signal until the program has ended: a close can be refused or held
// (a backup under way, a question open) and an exit asked from inside another event loop ends only that
// loop, so the session end counts as done only when the program is gone.
void exitWhenReady(const mainwindow::MainValues& values, startup::StartupHooks& hooks,
                   mainwindow::GridState& grid, const config::RunState& run) {
    // The start-up runs event loops of its own; the close waits until it has returned to the main one.
    if (g_startFinished) {
        if (!g_logged) { // once the settings say whether there is a log
            g_logged = true;
            ErrLog("",
                   std::string(g_signal == SIGHUP ? "SIGHUP" : "SIGTERM") + " received: ending the program",
                   false);
        }
        if (mainwindow::MainWindowUnloaded(values)) {
            QCoreApplication::exit(0);
        } else if (run.StartupDone != -1) {
            // The start failed and no main window will come: nothing to save, free the audio and end.
            hooks.FreeBASS();
            QCoreApplication::exit(0);
            return;
        } else {
            mainwindow::ExitWithoutQuestion(grid, run);
        }
    } else if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        // A message box of the start-up (a missing file, a damaged one) waits for a user who is gone: it is
        // answered as by Esc, so that the start-up goes on to its end or to its stop.
        box->reject();
    }
    QTimer::singleShot(100, [&values, &hooks, &grid, &run] { exitWhenReady(values, hooks, grid, run); });
}

} // namespace

bool LockProgramFolder(const std::string& folder, os::InstanceLock& lock) {
    if (lock.Acquire(folder, std::string(kProgramName) + ".lock") != os::InstanceLock::Result::HeldByAnother)
        return true;
    ui::MsgBox(QString::fromStdString(std::string(kProgramName) + " is already running from this folder"),
               ui::vbOKOnly | ui::vbExclamation, QString::fromStdString(kProgramName));
    return false;
}

void CatchSessionEndEarly() {
    os::CatchSessionEndSignals();
}

void StartFinished() {
    g_startFinished = true;
}

void InstallSessionEnd(const mainwindow::MainValues& values, startup::StartupHooks& hooks,
                       mainwindow::GridState& grid, const config::RunState& run) {
    os::WatchSessionEndSignals([&values, &hooks, &grid, &run](int signal) {
        if (g_signal != 0)
            return;
        g_signal = signal;
        exitWhenReady(values, hooks, grid, run);
    });
}

} // namespace sr::app

#include "app/session_exit.h"

#include <QCoreApplication>
#include <QString>
#include <QTimer>
#include <csignal>

#include "core/err_log.h"
#include "core/startup/program_values.h"
#include "core/startup/startup_hooks.h"
#include "core/version.h"
#include "mainwindow/main_lifecycle.h"
#include "platform/os/session_signals.h"
#include "platform/ui/message_box.h"

namespace sr::app {
namespace {

bool g_exitRequested = false;
bool g_startFinished = false;

void exitWhenReady() {
    if (mainwindow::ExitWithoutQuestion())
        return;
    if (g_startFinished && startup::programValues().StartupDone != -1) {
        // The start failed and no main window will come: nothing to save, free the audio and end.
        startup::startupHooks().FreeBASS();
        QCoreApplication::exit(0);
        return;
    }
    QTimer::singleShot(100, [] { exitWhenReady(); });
}

} // namespace

bool LockProgramFolder(const std::string& folder, InstanceLock& lock) {
    if (lock.Acquire(folder, std::string(kProgramName) + ".lock") != InstanceLock::Result::HeldByAnother)
        return true;
    ui::MsgBox(QString::fromStdString(std::string(kProgramName) + " is already running from this folder"),
               ui::vbOKOnly | ui::vbExclamation, QString::fromStdString(kProgramName));
    return false;
}

void StartFinished() {
    g_startFinished = true;
}

void InstallSessionEnd() {
    WatchSessionEndSignals([](int signal) {
        if (g_exitRequested)
            return;
        g_exitRequested = true;
        ErrLog("", std::string(signal == SIGHUP ? "SIGHUP" : "SIGTERM") + " received: ending the program",
               false);
        exitWhenReady();
    });
}

} // namespace sr::app

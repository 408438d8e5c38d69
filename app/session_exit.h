#pragma once
// How the player starts and ends beside its normal windows: one copy per program folder, and SIGTERM or
// SIGHUP (a session ending, a shutdown) ending it through its normal exit, without the quit question.
// User-interface thread only.
#include <string>

#include "platform/os/instance_lock.h"

namespace sr::config {
struct RunState;
}
namespace sr::mainwindow {
struct GridState;
struct MainValues;
} // namespace sr::mainwindow
namespace sr::startup {
class StartupHooks;
}

namespace sr::app {

// Takes the program folder's lock. False when another copy runs from that folder: the user has been
// told and the program must end. A folder where no lock can be made is left to start-up's own checks.
bool LockProgramFolder(const std::string& folder, os::InstanceLock& lock);

// Holds SIGTERM and SIGHUP from the first moment of the process (before the application object exists)
// for InstallSessionEnd.
void CatchSessionEndEarly();
// From now on SIGTERM and SIGHUP close the program as a session end does; during start-up the exit
// waits until the main window is up, and ends once the main window's `values` say it was unloaded; after a
// start that `run` says did not reach its end it frees the audio through start-up's `hooks` and ends; the
// close asks nothing (`grid`).
void InstallSessionEnd(const mainwindow::MainValues& values, startup::StartupHooks& hooks,
                       mainwindow::GridState& grid, const config::RunState& run);
// Start-up has returned (with or without a main window): a session end after a failed start then ends the
// program instead of waiting for a main window.
void StartFinished();

} // namespace sr::app

#pragma once
// Programs the main window starts at exit, each with an argument vector and never through a shell
// string: the updater by its absolute path in the program folder, and the power-off through the
// system's login manager. Also the user script, run by /bin/sh only when it is safe to run.
// UI thread only; nothing waits for the started program.
#include <string>

#include "core/config/run_state.h"

namespace sr::mainwindow {

// Starts Upgrader from the program folder, minimised, without arguments. False when it is not there
// or could not be started.
bool StartUpgrader(const config::RunState& run);
// Asks the login manager to power the machine off; a failure is written to Error.log.
bool PowerOff();
// True when `path` is a regular file owned by this user and not writable by group or others.
bool ScriptIsSafe(const std::string& path);
// Runs the user script "myscript.bat" of the program folder with /bin/sh, without waiting, when it is
// longer than 3 bytes and ScriptIsSafe holds (Alt+C).
bool RunUserScript(const config::RunState& run);

} // namespace sr::mainwindow

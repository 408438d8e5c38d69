#pragma once
// Main: brings the program up in its fixed order (audio library check, starting values, data files,
// settings, MIDI, texts, windows, audio devices, main window, palette) with a splash and a trace.
// Also run again by Reset settings with ResettingSettings = 1. UI thread only.
#include <functional>
#include <string>
#include <vector>

namespace sr::config {
struct Settings;
struct RunState;
} // namespace sr::config

namespace sr::startup {

class StartupHooks;

enum class StartResult {
    Running,   // start-up finished (or stopped on a reported error): the program runs on events
    EndAtOnce, // the audio library is missing or of another version: the program ends
};

// Start-up reaches the other subsystems through `hooks`. `settings` is the one settings object the program
// runs with (loaded and defaulted here), `run` the program folder's data files and their INI objects
// (bound here); `args` are
// the command-line arguments after the program name; `programFolder` the folder of the executable
// (tests pass their own).
StartResult Main(StartupHooks& hooks, config::Settings& settings, config::RunState& run,
                 const std::vector<std::string>& args, const std::string& programFolder);

// Reset settings: deletes sr.ini and account.ini (one already missing counts as deleted) and runs Main
// again with ResettingSettings = 1, which keeps the audio devices and the grid size and shows no splash;
// then `afterStart` while the flag is still 1. The flag returns to 0 on every path. False when start-up
// stopped on an error (reported there), and `afterStart` did not run; a file that cannot be deleted
// raises error 75 before anything else.
bool ResetSettings(StartupHooks& hooks, config::Settings& settings, config::RunState& run,
                   const std::function<void()>& afterStart = {});

} // namespace sr::startup

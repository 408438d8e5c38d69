#pragma once
// Main: brings the program up in its fixed order (audio library check, starting values, data files,
// settings, MIDI, texts, windows, audio devices, main window, palette) with a splash and a trace.
// Also run again by Reset settings with ResettingSettings = 1. UI thread only.
#include <string>
#include <vector>

namespace sr::startup {

enum class StartResult {
    Running,   // start-up finished (or stopped on a reported error): the program runs on events
    EndAtOnce, // the audio library is missing or of another version: the program ends
};

// `args` are the command-line arguments after the program name; `programFolder` the folder of the
// executable (tests pass their own).
StartResult Main(const std::vector<std::string>& args, const std::string& programFolder);

// Reset settings: deletes sr.ini and account.ini and runs Main again with ResettingSettings = 1,
// which keeps the audio devices and the grid size and shows no splash.
void ResetSettings();

// The exit path of the program: saves the settings, frees the audio library, unloads the windows
// and writes "Program normal exit at " to the error log.
void ProgramExit();

} // namespace sr::startup

#pragma once
// How start-up brings the main window up: load it hidden (its load handler loads the private fonts), bind
// the audio engine's button view to it, create the grid's control groups, and lay it out.
// UI thread only.
#include <string>

namespace sr::config {
struct Settings;
struct RunState;
class SaveHooks;
} // namespace sr::config
namespace sr::audio {
struct EngineShared;
}

namespace sr::mainwindow {

class GroupProgress;
struct MainWindowState;
struct GridMidi;
struct GridTimers;
struct MainValues;

// Loads frmMain hidden, hands it the settings, the run state, the engine's shared state, the window's
// state, the values, the grid's timers and MIDI texts it keeps, and binds the engine's button view and
// helpers to it.
void LoadMainWindow(config::Settings& settings, config::RunState& run, audio::EngineShared& engine,
                    const MainWindowState& state, MainValues& values, GridTimers& timers,
                    const GridMidi& midi);
// Shows the loaded window at its stored place and state, its start-up cover painted the theme colour.
void ShowMainWindowAtStart();
// The form filling's main-window part: frmMain is loaded first (handed the settings, run state, engine,
// window's state, values, timers and the MIDI texts the grid sends) and the grid attached once it is
// filled (its close saving the settings through `save`); its grid's build advances `splash`.
void LoadFormAtStart(config::Settings& settings, config::RunState& run, audio::EngineShared& engine,
                     const MainWindowState& state, MainValues& values, GridTimers& timers,
                     const GridMidi& midi, config::SaveHooks& save, const std::string& formName,
                     GroupProgress* splash = nullptr);
// The layout of the main window, the events of a rebuilt grid's buttons connected (a press sends the LED
// texts `midi` reads).
void DrawMainWindow(config::Settings& settings, const GridMidi& midi, const std::string& drawType);

} // namespace sr::mainwindow

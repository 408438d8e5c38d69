#pragma once
// The main window's close: the close request asks about unsaved button changes (Yes saves, No drops,
// Cancel keeps the window; a session end saves them unasked), then about a downloaded update or the quit
// question, and saves the settings; the unload resets and closes the MIDI ports, frees the audio engine,
// hides every window, logs the exit and then powers the machine off or starts the updater. The Exit button
// closes on release; held for 2 s with the hold option it arms a power-off for this close only. A 500 ms
// timer keeps the stored window position current. UI thread only.
namespace sr::audio {
struct EngineShared;
}
namespace sr::config {
struct Settings;
struct RunState;
class SaveHooks;
} // namespace sr::config
namespace sr::ui {
class Timer;
}

namespace sr::palette {
struct PaletteFileState;
}

namespace sr::mainwindow {

struct DisplayState;
struct GridState;
struct GridMidi;
struct GridTimers;
struct MainValues;
struct ThemeState;

// `cancel` non-zero keeps the window.
// Both are handed the settings, the run state and the values the window was handed: the close saves the
// palette and the settings into the run state's sr.ini (and ends a wait for the exit's name), the unload
// reads the exit's options, starts the updater from the program folder, sends the reset LED text `midi`
// reads, stops the grid's timers, marks the main window not ready in the run state and the values unloaded.
// `display` is the window's, for the status icon's action the close may run; both act on the grid's state
// `grid` (the exit's flags, the pending cut). The settings save reads the window's monitor and state through
// `save`.
void Form_QueryUnload(palette::PaletteFileState& files, config::Settings& settings, const ThemeState& theme,
                      GridState& grid, config::RunState& run, DisplayState& display, GridTimers& timers,
                      MainValues& values, config::SaveHooks& save, int& cancel);
void Form_Unload(const config::Settings& settings, GridState& grid, config::RunState& run, GridTimers& timers,
                 MainValues& values, const GridMidi& midi, const audio::EngineShared& engine);

// Exit's press and release and its hold, on the grid's TimerShutDown.
void btExit_MouseDown(const config::Settings& settings, const GridState& grid, ui::Timer& shutDown,
                      MainValues& values, int button);
void btExit_MouseUp(const GridState& grid, ui::Timer& shutDown, const MainValues& values, int button);
// The hold arms power-off in the grid's state `grid` for this close.
void TimerShutDown_Timer(ui::Timer& shutDown, MainValues& values, GridState& grid);
void TimerMainPos_Timer(const GridState& grid);

// Closes `grid`'s window (the main window) through its close request.
void CloseMainWindow(const GridState& grid);

// The exit of a session end or of the error stop: the close runs as usual (settings saved, MIDI closed,
// audio freed, exit logged) but asks nothing, and neither powers off nor starts the updater. False when
// there is no main window to close yet (start-up has not reached its end in `run`) or a modal question was
// open (it is dismissed; call again once its loop has returned). `grid` keeps that this close asks nothing.
bool ExitWithoutQuestion(GridState& grid, const config::RunState& run);

// Whether the main window's unload has run: the program has done its exit and only has to leave its
// event loop.
bool MainWindowUnloaded(const MainValues& values);

} // namespace sr::mainwindow

#pragma once
// Where the live grid meets the rest of the program: its timers get their intervals and handlers, the
// jingle buttons, the palette list, STOP ALL, the tabs and Exit get their events, the window's close
// runs the close request and unload, the palette files and the audio engine get their views of the
// window, and start-up starts the position and level-meter timers.
// UI thread only.
#include <QWidget>

#include "mainwindow/main_controls.h"
#include "mainwindow/window_state.h"

namespace sr::config {
struct Settings;
struct RunState;
class SaveHooks;
} // namespace sr::config
namespace sr::audio {
struct EngineShared;
struct EngineState;
} // namespace sr::audio
namespace sr::ui {
class Form;
class Timer;
} // namespace sr::ui

namespace sr::mainwindow {

struct GridMidi;
struct GridState;
struct GridTimers;
struct MainValues;
struct ThemeState;

// Start-up's last steps: the window-position timer (the grid's TimerMainPos), the level-meter timer
// (TimerVU) at the speed the settings give, and the values start-up set that the engine keeps (copied
// once start-up has set them).
void StartMainPositionTimer(ui::Timer& mainPos);
void StartLevelMeterTimer(ui::Timer& vu, const config::Settings& settings);
void HandStartValuesToEngine(audio::EngineState& engine, const DisplayState& display,
                             const MainValues& values, std::int16_t ctrlDown);

// Attaches the grid to a window and its fixed controls: connects the events, binds `timers` to their
// handlers and starts the refresh tick and the flash timers. Attaching again reconnects new grid buttons.
// The handlers and timers read and change `settings`, `engine`, the window's `state` and `values` and send
// the LED texts `midi` reads; all must outlive the window. The close saves the settings into `run`'s sr.ini,
// reading the window's monitor and state through `save`.
void AttachGrid(ui::Form& form, const MainControls& controls, config::Settings& settings,
                config::RunState& run, audio::EngineShared& engine, const MainWindowState& state,
                GridTimers& timers, MainValues& values, const GridMidi& midi, config::SaveHooks& save);
// Connects the events of every jingle button the window has now (after the grid was rebuilt); a press acts
// on `grid` and sends the LED texts `midi` reads.
void ConnectJingleButtons(config::Settings& settings, const ThemeState& theme, GridState& grid,
                          audio::EngineShared& engine, const GridMidi& midi);

} // namespace sr::mainwindow

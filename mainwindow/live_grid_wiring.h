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
} // namespace sr::config
namespace sr::audio {
struct EngineShared;
struct EngineState;
} // namespace sr::audio
namespace sr::ui {
class Form;
}

namespace sr::mainwindow {

// Start-up's last steps: the window-position timer, the level-meter timer at the speed the settings give,
// and the values start-up set that the engine keeps (copied once start-up has set them).
void StartMainPositionTimer();
void StartLevelMeterTimer(const config::Settings& settings);
void HandStartValuesToEngine(audio::EngineState& engine, const DisplayState& display, std::int16_t ctrlDown);

// Attaches the grid to a window and its fixed controls: connects the events and starts the refresh tick
// and the flash timers. Attaching again reconnects new grid buttons. The handlers and timers read and
// change `settings`, `engine` and the window's `state`, which must outlive the window; the close saves the
// settings into `run`'s sr.ini.
void AttachGrid(ui::Form& form, const MainControls& controls, config::Settings& settings,
                config::RunState& run, audio::EngineShared& engine, const MainWindowState& state);
// Connects the events of every jingle button the window has now (after the grid was rebuilt).
void ConnectJingleButtons(config::Settings& settings, audio::EngineShared& engine);

} // namespace sr::mainwindow

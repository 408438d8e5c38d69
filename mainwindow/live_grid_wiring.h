#pragma once
// Where the live grid meets the rest of the program: its timers get their intervals and handlers, the
// jingle buttons, the palette list, STOP ALL, the tabs and Exit get their events, the window's close
// runs the close request and unload, the palette files and the audio engine get their views of the
// window, and start-up's hooks reach the audio devices, the palette list and the level-meter timer.
// UI thread only.
#include <QWidget>

namespace sr::ui {
class Form;
}

namespace sr::mainwindow {

// Plugs the grid into the start-up hooks. Call once, after the main window's own hooks are installed:
// when start-up has filled the main window (FormsLoad "frmMain"), the grid attaches to it.
void InstallLiveGrid();

// Attaches the grid to a window: connects the events
// and starts the refresh tick and the flash timers. Attaching again reconnects new grid buttons.
void AttachGrid(ui::Form& form);
// Connects the events of every jingle button the window has now (after the grid was rebuilt).
void ConnectJingleButtons();

} // namespace sr::mainwindow

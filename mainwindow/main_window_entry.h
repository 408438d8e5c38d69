#pragma once
// How start-up brings the main window up: load it hidden (its load handler loads the private fonts), bind
// the audio engine's button view to it, create the grid's control groups, and lay it out.
// UI thread only.
#include <string>

namespace sr::mainwindow {

// Loads frmMain hidden and binds the engine's button view and helpers to it.
void LoadMainWindow();
// Plugs the main window into the start-up hooks (loadMainWindow, mainWindow, FormDraw, showMainWindow).
void InstallMainWindowHooks();

} // namespace sr::mainwindow

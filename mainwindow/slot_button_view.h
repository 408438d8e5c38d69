#pragma once
// The audio engine's view of the jingle buttons, painted on the main window's controls, and the window's
// helpers the engine calls (caption rule, text colour, play-mode LED colour, the theme background).
// UI thread only.
namespace sr::mainwindow {

void BindEngineToMainWindow();

} // namespace sr::mainwindow

#pragma once
// STOP ALL (button, Esc, MIDI) and the four panel tabs. UI thread only.
namespace sr::config {
struct Settings;
}

namespace sr::mainwindow {

// Stops every live slot at once, then the time announcement, the jingle after it and the external source.
void evStop(const config::Settings& settings);
void btStop_MouseDown(const config::Settings& settings, int button);
void btStop_MouseUp(int button);

// Tab button press: disarms every tool, then shows tab n.
void ckTab_MouseDown(config::Settings& settings, int n);
// Shows tab n (nothing in minimal view).
void ChangeTab(config::Settings& settings, int n);

} // namespace sr::mainwindow

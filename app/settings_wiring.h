#pragma once
// The settings dialog's side of the assembly: the main window's seams that reach the dialog (opener,
// Close, F9, F10, F11's full-screen box, the grid wait), the settings load's and fill's steps, and the
// dialog's links to the windows and routines it drives. UI thread only.
#include <string>
#include <utility>
#include <vector>

namespace sr::app {

void BindSettingsDialog();
// "SettingsLinks.member" with whether it is unbound (the assembly's check).
std::vector<std::pair<std::string, bool>> SettingsLinkRows();

} // namespace sr::app

#pragma once
// The dialog's part of the settings load: the lists it prepares. The controls themselves are filled from
// the settings values by the main window's form filling (mainwindow/settings_fill.h), once at start and
// again by the settings reset; never when the dialog is reopened.
//
// Thread contract: user-interface thread only.

namespace sr::settings {

struct DialogState;

// The settings load's step: the dialog is loaded (hidden), handed `state`, and its hot-jingle lists are
// filled.
void PrepareSettingsWindow(DialogState& state);

} // namespace sr::settings

#pragma once
// The dialog's part of the start-up: the lists the settings load prepares, and the fill of every option
// control from the settings values (SettingsOpen stays 0 throughout). Run again by the settings reset;
// never when the dialog is reopened.
//
// Thread contract: user-interface thread only.

namespace sr::settings {

// The settings load's step: the dialog is loaded (hidden) and its hot-jingle lists are filled.
void PrepareSettingsWindow();
// FormsLoad of "frmSett".
void FillSettingsDialog();

} // namespace sr::settings

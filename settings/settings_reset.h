#pragma once
// Reset settings: every option back to its default at once, without a restart. The dialog closes,
// sr.ini and account.ini are deleted and start-up runs again in its resetting mode (the audio engine, the
// device choice and the grid size stay), then the dialog and the main window show the defaults and the
// main window is laid out afresh. Holding Ctrl resets the main window's size, place and state too.
//
// Thread contract: user-interface thread only.

namespace sr::settings {

// The Click handler of btResetSett. The resetting state and the main window's update lock end on every
// path, also when a step fails.
void btResetSett_Click();

} // namespace sr::settings

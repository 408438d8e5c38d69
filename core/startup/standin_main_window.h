#pragma once
// A plain window standing in for the main window until the main-window subsystem provides its own:
// it opens at the saved size, brings up the console on Alt+X and runs the program's exit path when
// it closes. Installs itself through the start-up hooks. UI thread only.
namespace sr::startup {

void installStandInMainWindow();

} // namespace sr::startup

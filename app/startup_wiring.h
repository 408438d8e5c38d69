#pragma once
// What core's services, the settings load and start-up read of the program, installed by the assembly.
// UI thread only.

namespace sr::app {

void BindStartup();

} // namespace sr::app

#pragma once
// What core's services, the settings load and start-up read of the program, installed by the assembly.
// UI thread only.

namespace sr {
class QtErrorReportHost;
}

namespace sr::app {

// The start-up hooks follow the report host (the main window's load and show give it its owner).
void BindStartup(QtErrorReportHost& reportHost);

} // namespace sr::app

#pragma once
// The online services' side of the assembly: the update window's links to the main window, the settings
// dialog's Support tab and the report window, and the requests that tab starts; start-up's check and
// notification calls; the report window's send and forum page. UI thread only.
#include <string>

namespace sr {
class QtErrorReportHost;
}

namespace sr::app {

class Assembly;

void BindOnlineServices(Assembly& parts, QtErrorReportHost& reportHost);
// The report window's send and its forum page.
void SendReportOnline(const std::string& topic, const std::string& message);
void OpenSupportForum();

} // namespace sr::app

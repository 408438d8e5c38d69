#pragma once
// The online services' side of the assembly: the update window's links to the main window, the settings
// dialog's Support tab and the report window, and the requests that tab starts; start-up's check and
// notification calls; the report window's send and forum page. UI thread only.
#include <string>

namespace sr {
class QtErrorReportHost;
}
namespace sr::config {
struct RunState;
}
namespace sr::online {
class UpdateNewsLinks;
}

namespace sr::app {

class Assembly;

// Builds the update window's links, as `parts`' one, and hands them to the Support tab's links and the
// language fill.
void BindOnlineServices(Assembly& parts, QtErrorReportHost& reportHost);
// The update window's links BindOnlineServices built; the update window is opened with them.
online::UpdateNewsLinks& UpdateNewsLinksOf(Assembly& parts);
// The report window's send, through `parts`' update window, and its forum page.
void SendReportOnline(Assembly& parts, const std::string& topic, const std::string& message);
void OpenSupportForum(const config::RunState& run);

} // namespace sr::app

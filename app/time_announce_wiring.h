#pragma once
// The time announcement's side of the assembly: the tab's toggles and time entry attached to the filled
// main window, the picker reached by the click dispatcher and the jingle menu, the 1 s tick's check, the
// settings dialog's delay refresh and announce-file choice, start-up's missing-file mark and the restore's
// reload of the announce sound. UI thread only.
#include <string>
#include <utility>
#include <vector>

namespace sr::app {

void BindTimeAnnounce();
// "TimeAnnounceLinks.member" with whether it is unbound (the assembly's check).
std::vector<std::pair<std::string, bool>> TimeAnnounceLinkRows();

} // namespace sr::app

#pragma once
// The time announcement's side of the assembly: the tab's toggles and time entry attached to the filled
// main window, the picker reached by the click dispatcher and the jingle menu, the 1 s tick's check, the
// settings dialog's delay refresh and announce-file choice and start-up's missing-file mark. UI thread only.
#include <string>

namespace sr::app {

class Assembly;

void BindTimeAnnounce(Assembly& parts);
// The time announcement's part of start-up's form filling: its tab attached to the filled main window.
void AttachTimeAnnounceOnLoad(const std::string& formName);

} // namespace sr::app

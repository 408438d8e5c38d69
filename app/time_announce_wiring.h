#pragma once
// The time announcement's side of the assembly: the tab's toggles and time entry attached to the filled
// main window, the picker reached by the click dispatcher and the jingle menu, the 1 s tick's check, the
// settings dialog's delay refresh and announce-file choice and start-up's missing-file mark. UI thread only.
#include <string>

namespace sr::live {
struct TimeAnnounceState;
}

namespace sr::app {

class Assembly;

// Builds the announcement's state with its links, as `parts`' one; the assembly hands it to the callers of
// the announcement's procedures.
live::TimeAnnounceState& BindTimeAnnounce(Assembly& parts);
// The time announcement's part of start-up's form filling: its tab attached to the filled main window,
// over `parts`' state.
void AttachTimeAnnounceOnLoad(Assembly& parts, const std::string& formName);

} // namespace sr::app

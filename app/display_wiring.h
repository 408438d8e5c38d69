#pragma once
// The big display's side of the assembly: the idle clock reached by start-up, the settings dialog and
// the play engine, the status icon's click, the settings dialog's controls the display mirrors, and the
// minimal-view element editor opened and closed by the settings dialog and the Exit button.
// UI thread only.
namespace sr::live {
struct TimeAnnounceState;
}

namespace sr::app {

class Assembly;

// The 1 s tick's announcement check goes to `announce`.
void BindDisplay(Assembly& parts, live::TimeAnnounceState& announce);

} // namespace sr::app

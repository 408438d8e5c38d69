#pragma once
// The main window's side of the assembly: what its keys, palette buttons, grid, theme, form filling,
// layout and window frame reach in the windows and subsystems around it. UI thread only.

#include "midi/midi_state.h"

namespace sr::live {
struct TimeAnnounceState;
}

namespace sr::app {

class Assembly;

// The grid's time-announcement calls go to `announce`.
void BindMainWindowLinks(Assembly& parts, const midi::MidiContext& midi, live::TimeAnnounceState& announce);

} // namespace sr::app

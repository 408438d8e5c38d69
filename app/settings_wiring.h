#pragma once
// The settings dialog's side of the assembly: the main window's seams that reach the dialog (Close, the
// grid wait), the settings load's and fill's steps, and the dialog's links to the windows and routines it
// drives. UI thread only.
#include <string>

namespace sr::midi {
struct MidiContext;
}
namespace sr::live {
struct TimeAnnounceState;
}

namespace sr::app {

class Assembly;

// The dialog's MIDI options run on `midi`, its delay refresh on `announce`.
void BindSettingsDialog(Assembly& parts, const midi::MidiContext& midi, live::TimeAnnounceState& announce);

} // namespace sr::app

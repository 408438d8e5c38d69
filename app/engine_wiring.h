#pragma once
// The engine's side of the assembly: what it calls upward (MIDI, the console, the idle clock, the live
// source, the effects editor, the playlists, the status icon, the keyboard), served by the program's parts.
// UI thread only.

namespace sr::midi {
struct MidiContext;
}

namespace sr::app {

class Assembly;

// The engine's MIDI messages go out on the ports of `midi`.
void BindEngineLinks(Assembly& parts, const midi::MidiContext& midi);

} // namespace sr::app

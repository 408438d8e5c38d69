#pragma once
// The engine's side of the assembly: what it calls upward (MIDI, the console, the idle clock, the live
// source, the effects editor, the playlists, the status icon, the keyboard), served by the program's parts.
// UI thread only.

namespace sr::midi {
struct MidiPorts;
}

namespace sr::app {

class Assembly;

// The engine's MIDI messages go out on `ports`.
void BindEngineLinks(Assembly& parts, const midi::MidiPorts& ports);

} // namespace sr::app

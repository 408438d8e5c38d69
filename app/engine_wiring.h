#pragma once
// The engine's side of the assembly: what it calls upward (MIDI, the console, the idle clock, the live
// source, the effects editor, the playlists, the status icon, the keyboard), served by the program's parts.
// UI thread only.

namespace sr::app {

void BindEngineLinks();

} // namespace sr::app

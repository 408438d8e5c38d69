#pragma once
// MIDI control in the assembly: what it drives on the main window, the settings dialog, the audio-devices
// window and the learn dialogs (MidiActions), and its start-up and engine registration.
// UI thread only.
namespace sr::app {

void BindMidi();

} // namespace sr::app

#pragma once
// MIDI control in the assembly: the binding tables it is handed, what it drives on the main window, the
// settings dialog, the audio-devices window and the learn dialogs (MidiActions), and its start-up and
// engine registration.
// UI thread only.
namespace sr::app {

void BindMidi();

} // namespace sr::app

#pragma once
// MIDI control in the assembly: what it drives on the main window, the settings dialog, the audio-devices
// window and the learn dialogs (MidiActions), and its start-up and engine registration. The assembly
// builds one midi::MidiContext of the objects it installed and hands it to every wiring file that serves
// MIDI control or reads its tables.
// UI thread only.
#include "midi/midi_state.h"

namespace sr::app {

class Assembly;

// MIDI control's context over `parts`' state objects, with the program's actions on the windows.
midi::MidiContext MakeMidiContext(Assembly& parts);
void BindMidi(const midi::MidiContext& midi);

} // namespace sr::app

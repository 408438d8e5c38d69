#pragma once
// MIDI control in the assembly: what it drives on the main window, the settings dialog, the audio-devices
// window and the learn dialogs (MidiActions), and its start-up and engine registration.
// UI thread only.
#include "midi/midi_bindings.h"
#include "midi/midi_state.h"

namespace sr::app {

// MIDI control's objects that the other wiring reads, handed to it by the assembly that built them.
struct MidiWiringState {
    const midi::MidiTables& tables;
    const midi::MidiControlState& control;
};

void BindMidi();

} // namespace sr::app

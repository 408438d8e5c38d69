#pragma once
// MIDI control's state besides the binding tables and the input ring: the ports, the device supervision,
// the settings dialog's device choices, the fixed port's messages and the learn state. app/ builds the
// program's one and installs it; tests install a fresh one each (until one is installed MIDI control
// keeps one of its own).
//
// Thread contract: user-interface thread only; installed while no port is open.
#include "midi/midi_device_choices.h"
#include "midi/midi_devices.h"
#include "midi/midi_feedback.h"
#include "midi/midi_learn.h"
#include "midi/midi_supervision.h"

namespace sr::midi {

struct MidiControlState {
    MidiPorts ports;
    SupervisionState supervision;
    DeviceChoices choices;
    FixedMessages fixed;
    LearnState learn;
};
// nullptr goes back to MIDI control's own.
void InstallMidiControlState(MidiControlState* state);
MidiControlState* InstalledMidiControlState();

} // namespace sr::midi

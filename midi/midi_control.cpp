#include "midi/midi_control.h"

#include "audio/engine_links.h"
#include "midi/midi_bindings.h"
#include "midi/midi_devices.h"
#include "midi/midi_feedback.h"
#include "midi/midi_supervision.h"
#include "platform/ui/timer.h"

namespace sr::midi {

void RegisterMidiControl() {
    audio::engineState().MidiOutHandle = midiPorts().MidiOutHandle;
    PublishSlotLeds();
}

void MidiProgramExit() {
    TimerMIDI().setEnabled(false);
    TimerMIDIDevices().setEnabled(false);
    auto& p = midiPorts();
    MIDIOut(outMessages().OutReset, p.MidiOutHandle);
    CloseMidiInDevice();
    CloseMidiOutDevice(p.MidiOutHandle);
    CloseMidiOutDevice(p.MidiOutFixedHandle);
}

} // namespace sr::midi

/*
 * Hands the engine its LED port handle and the output table and binds the timers at startup; at
 * exit it stops the timers first and sends the reset while the LED port is still open.
 */
#include "midi/midi_control.h"

#include "audio/engine_links.h"
#include "midi/midi_state.h"
#include "platform/ui/timer.h"

namespace sr::midi {

void RegisterMidiControl(const MidiContext& midi) {
    midi.engine.MidiOutHandle = midi.control.ports.MidiOutHandle;
    PublishSlotLeds(midi.engine, midi.tables.out);
    BindMidiTimers(midi);
}

void MidiProgramExit(const MidiContext& midi) {
    TimerMIDI().setEnabled(false);
    TimerMIDIDevices().setEnabled(false);
    auto& p = midi.control.ports;
    MIDIOut(midi, midi.tables.out.OutReset, p.MidiOutHandle);
    CloseMidiInDevice(p);
    CloseMidiOutDevice(midi, p.MidiOutHandle);
    CloseMidiOutDevice(midi, p.MidiOutFixedHandle);
}

} // namespace sr::midi

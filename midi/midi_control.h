#pragma once
// Wires MIDI control into the program: the timers' ticks on MIDI control's objects and the audio engine's
// LED sender. The exit path calls MidiProgramExit. User-interface thread only.
namespace sr::midi {

struct MidiContext;

// Call once before Main, with the objects the assembly built.
void RegisterMidiControl(const MidiContext& midi);

// At exit, after the settings are saved: stops both MIDI timers, sends the reset message to the LED port
// and closes the input and both output ports.
void MidiProgramExit(const MidiContext& midi);

} // namespace sr::midi

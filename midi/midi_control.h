#pragma once
// Wires MIDI control into the program: the start-up hooks (the device timer and its first tick, the
// preset list, the fixed port), the settings load's fixed-port table, and the audio engine's LED sender.
// The exit path calls MidiProgramExit. User-interface thread only.
namespace sr::midi {

// Call once before Main.
void RegisterMidiControl();

// At exit, after the settings are saved: stops both MIDI timers, sends the reset message to the LED port
// and closes the input and both output ports.
void MidiProgramExit();

} // namespace sr::midi

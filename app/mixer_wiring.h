#pragma once
// The microphone, talk-over and the audio-devices window in the assembly: the window's device lists for
// the engine, its fill at start-up, its opener on the settings dialog, the main volume shown on both
// windows, and what the microphone sends and offers through the MIDI subsystem. UI thread only.
#include <string>

#include "app/midi_wiring.h"

namespace sr::app {

class Assembly;

void BindMicAndMixer(Assembly& parts, const midi::MidiContext& midiState);
// The audio-devices window's and the microphone buttons' part of start-up's form filling.
void FillMicAndMixerOnLoad(const std::string& formName);

} // namespace sr::app

#pragma once
// The microphone, talk-over and the audio-devices window in the assembly: the window's device lists for
// the engine, its fill at start-up, its opener on the settings dialog, the main volume shown on both
// windows, and what the microphone sends and offers through the MIDI subsystem. UI thread only.
#include <string>

#include "app/midi_wiring.h"

namespace sr::live {
class MixerLinks;
struct MicState;
} // namespace sr::live

namespace sr::app {

class Assembly;

// Builds the microphone's state, as `parts`' one, with its links to `midiState`'s texts and bindings.
live::MicState& MakeMicState(Assembly& parts, const midi::MidiContext& midiState);
// The devices window's links, as a part of `parts`, which reach the microphone's state MakeMicState built.
live::MixerLinks& MakeMixerLinks(Assembly& parts);
// The devices window's lists for the engine and its language texts, over `parts`' live sources' state.
void BindMicAndMixer(Assembly& parts);
// The audio-devices window's and the microphone buttons' part of start-up's form filling, over `parts`'
// microphone.
void FillMicAndMixerOnLoad(Assembly& parts, const std::string& formName);

} // namespace sr::app

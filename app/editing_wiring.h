#pragma once
// The editing subsystem bound into the player: the grid's edit links, the toggles' and tools' actions
// of the keys and MIDI, their MIDI texts, and the events of the toggles, tools and selection boxes once
// the main window exists. UI thread only.
#include "app/midi_wiring.h"

namespace sr::app {

class Assembly;

void BindEditing(Assembly& parts, const midi::MidiContext& midiState);

} // namespace sr::app

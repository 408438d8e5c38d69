#pragma once
// The editing subsystem bound into the player: the grid's edit links, the toggles' and tools' actions
// of the keys and MIDI, their MIDI texts, and the events of the toggles, tools and selection boxes once
// the main window exists. UI thread only.
#include "app/midi_wiring.h"

namespace sr::editing {
class MenuLinks;
class ToggleLinks;
} // namespace sr::editing

namespace sr::app {

class Assembly;

// Makes the jingle menu's and the toggles' links of `parts` from its MIDI context.
void BindEditing(Assembly& parts, const midi::MidiContext& midiState);
// The links BindEditing made in `parts`, which the menu's opening and the toggles' commands are handed;
// asked before it, they end the program naming them.
editing::MenuLinks& MenuLinksOf(Assembly& parts);
editing::ToggleLinks& ToggleLinksOf(Assembly& parts);

} // namespace sr::app

#pragma once
// MIDI learning reached from the main window: the one-item "MIDI control" menu that a right press opens
// on the palette list, the previous/next buttons and STOP ALL, with its check mark from the control's
// stored messages (the microphone buttons open the same menu through the live wiring).
// UI thread only.
#include <string>

#include "midi/midi_bindings.h"

namespace sr::editing {
struct EditContext;
}

namespace sr::app {

// Opens the menu on a right press of the control ("lstPal", "btUp", "btDn", "btStop").
// The menu's entries act on `edit` and `settings`.
void OpenMidiControlMenu(const editing::EditContext& edit, config::Settings& settings,
                         const midi::MidiTables& tables, const std::string& control);
// Whether the control ("btUp", "btDn", "btStop") already has a learned press or an LED message.
bool MidiControlLearned(const midi::MidiTables& tables, const std::string& control);

} // namespace sr::app

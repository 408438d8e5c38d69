#pragma once
// The MIDI learn dialogs' block of the language table: one key per role, written into that role's control
// in each of the four dialogs (and the settings window's fixed-output velocity label); a key without a
// text leaves its controls as they are.
//
// Thread contract: user-interface thread only.
#include "language/text_targets.h"

namespace sr::language {

// The dialogs' own window names; LnStrings selects this block only by the group name "frmMIDI".
inline constexpr const char* kMidiButtonWindow = "frmMIDIButton";
inline constexpr const char* kMidiFaderWindow = "frmMIDIFader";
inline constexpr const char* kMidiScrollWindow = "frmMIDIScroll";
inline constexpr const char* kMidiResetWindow = "frmMIDIReset";

// `group` is the (windowless) target of the group name; the dialogs are looked up by their own names.
void FillMidiDialogTexts(TextTargets& group);

} // namespace sr::language

/*
 * Writes the texts of the MIDI dialogs from a table that maps one key to one or more controls.
 * Keys are taken in table order: a key is looked up once, and its text then goes to its targets
 * one by one, with the window found by name for each write. The group passed in supplies the
 * language table and settings that the per-window writers share.
 */
#include "language/midi_dialog_texts.h"

#include <initializer_list>
#include <string>

#include "language/lang_text.h"
#include "language/text_targets.h"
#include "language/window_registry.h"

namespace sr::language {
namespace {

struct Target {
    const char* window;
    const char* control;
    // Stays -1 for a control that is not in an array; "lblMIDIOutFixed" in "frmSett" is reached as
    // element 1.
    int index = -1;
};

struct Row {
    const char* key;
    // Only a view: the targets live as long as the rows array they initialise, so a copy of this
    // list must not outlive it.
    std::initializer_list<Target> targets;
};

} // namespace

void FillMidiDialogTexts(TextTargets& group) {
    const Row rows[] = {
        {"mMIDIAntiClockwise", {{kMidiScrollWindow, "lblAntiClockwise"}}},
        {"mMIDIClockwise", {{kMidiScrollWindow, "lblClockwise"}}},
        {"mMIDICancel",
         {{kMidiFaderWindow, "btCancel"},
          {kMidiResetWindow, "btCancel"},
          {kMidiScrollWindow, "btCancel"},
          {kMidiButtonWindow, "btCancel"}}},
        {"mMIDIOK",
         {{kMidiButtonWindow, "btOK"},
          {kMidiFaderWindow, "btOK"},
          {kMidiResetWindow, "btOK"},
          {kMidiScrollWindow, "btOK"}}},
        {"mMIDIInClear",
         {{kMidiButtonWindow, "btClear"}, {kMidiFaderWindow, "btClear"}, {kMidiScrollWindow, "btClear"}}},
        {"mMIDIOutClear", {{kMidiButtonWindow, "btClearOut"}}},
        {"mMIDIMonitor",
         {{kMidiButtonWindow, "lblMIDIMonitor"},
          {kMidiFaderWindow, "lblMIDIMonitor"},
          {kMidiScrollWindow, "lblMIDIMonitor"}}},
        {"mMIDIPress", {{kMidiButtonWindow, "lblBtnDown"}}},
        {"mMIDIRelease", {{kMidiButtonWindow, "lblBtnUp"}}},
        {"mMIDIReverse", {{kMidiFaderWindow, "ckReverse"}}},
        {"mMIDIFaderControl", {{kMidiFaderWindow, "lblFader"}}},
        {"mMIDIVelocity", {{kMidiButtonWindow, "lblVelocity"}, {"frmSett", "lblMIDIOutFixed", 1}}},
        {"mMIDILimit", {{kMidiButtonWindow, "ckVelocityLimit"}}},
        {"mMIDIOutReset", {{kMidiResetWindow, "lblMIDIReset"}}},
        {"mMIDIOutResetDesc", {{kMidiResetWindow, "lblMIDIResetDesc"}}},
    };
    for (const Row& row : rows) {
        const std::string text = LangText(row.key);
        if (text.empty())
            continue;
        for (const Target& target : row.targets) {
            // Targets of one row can lie in different windows: "mMIDIVelocity" goes to the button
            // dialog first and then to "frmSett". With a null window, caption returns at once and
            // the loop goes on to the next target.
            TextTargets window = group.of(LanguageWindow(group.table(), target.window));
            window.caption(target.control, text, target.index);
        }
    }
}

} // namespace sr::language

/*
 * Works out the check mark of the one-item MIDI menu from the stored bindings and opens the menu
 * with it.
 */
#include "app/midi_learn_wiring.h"

#include <optional>

#include "core/config/settings_values.h"
#include "editing/jingle_menu.h"

namespace sr::app {
namespace {

// Takes pointers so that the strings are not copied into the list; a null pointer is not allowed.
bool AnySet(std::initializer_list<const std::string*> messages) {
    for (const std::string* m : messages)
        if (!m->empty())
            return true;
    return false;
}

} // namespace

// One learned press or one non-empty LED message is enough. An unknown name, "lstPal" included,
// gives false.
bool MidiControlLearned(const midi::MidiTables& tables, const std::string& control) {
    const midi::InBindings& in = tables.in;
    const midi::OutMessages& o = tables.out;
    if (control == "btUp")
        return midi::Bound(in.InPaletteUpPress) || AnySet({&o.OutPaletteUpPressed, &o.OutPaletteUpIdle});
    if (control == "btDn")
        return midi::Bound(in.InPaletteDownPress) ||
               AnySet({&o.OutPaletteDownPressed, &o.OutPaletteDownIdle});
    if (control == "btStop")
        return midi::Bound(in.InStopAllPress) || AnySet({&o.OutStopAllPressed, &o.OutStopAllIdle});
    return false;
}

// The palette list keeps whatever check mark the menu had last.
void OpenMidiControlMenu(const editing::EditContext& edit, config::Settings& settings,
                         const midi::MidiTables& tables, const std::string& control) {
    // No value means "leave the mark as it is", which differs from false, which clears it.
    editing::OpenMidiOnlyMenu(edit, settings,
                              control == "lstPal" ? std::nullopt
                                                  : std::optional<bool>(MidiControlLearned(tables, control)));
}

} // namespace sr::app

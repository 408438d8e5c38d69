/*
 * Connects the jingle menu and the play-mode toggles to the MIDI subsystem and the main window.
 * BindEditing makes one links object for the menu and one for the toggles in the assembly; the two
 * getters at the end hand them out as their base classes, so BindEditing has to run before them.
 * The toggles' texts and the test for a binding come from the two helper functions at the top,
 * which read the MIDI tables on each call.
 */
#include "app/editing_wiring.h"

#include "app/assembly.h"
#include "app/program_state.h"
#include <map>

#include "core/config/settings_values.h"
#include "core/startup/startup_hooks.h"
#include "editing/assign.h"
#include "editing/clip.h"
#include "editing/colour_picker.h"
#include "editing/editing_events.h"
#include "editing/jingle_menu.h"
#include "editing/playlists.h"
#include "editing/relocate.h"
#include "editing/removal.h"
#include "editing/rename.h"
#include "editing/search_window.h"
#include "editing/setters.h"
#include "editing/toggles.h"
#include "editing/tools.h"
#include "mainwindow/display_layout.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/layout_stages.h"
#include "mainwindow/theme_switch.h"
#include "mainwindow/window_actions.h"
#include "midi/midi_feedback.h"
#include "midi/midi_learn.h"

namespace sr::app {
namespace {

// The toggles' MIDI texts by their names, read from the MIDI subsystem that loads them.
std::string toggleText(const midi::MidiContext& m, const std::string& name) {
    const midi::OutMessages& out = m.tables.out;
    const midi::FixedMessages& fixed = m.control.fixed;
    // The maps hold pointers to members, not the texts themselves. They are therefore built once,
    // on the first call, and still read the messages of whichever context is passed in.
    static const std::map<std::string, const std::string midi::OutMessages::*> outs = {
        {"OutAutoRepeatPressed", &midi::OutMessages::OutAutoRepeatPressed},
        {"OutTouchPlayPressed", &midi::OutMessages::OutTouchPlayPressed},
        {"OutAutoMixPressed", &midi::OutMessages::OutAutoMixPressed}};
    static const std::map<std::string, const std::string midi::FixedMessages::*> fixeds = {
        {"MIDIOutFixedAutoRepeatOn", &midi::FixedMessages::MIDIOutFixedAutoRepeatOn},
        {"MIDIOutFixedAutoRepeatOff", &midi::FixedMessages::MIDIOutFixedAutoRepeatOff},
        {"MIDIOutFixedTouchPlayOn", &midi::FixedMessages::MIDIOutFixedTouchPlayOn},
        {"MIDIOutFixedTouchPlayOff", &midi::FixedMessages::MIDIOutFixedTouchPlayOff},
        {"MIDIOutFixedAutoMixOn", &midi::FixedMessages::MIDIOutFixedAutoMixOn},
        {"MIDIOutFixedAutoMixOff", &midi::FixedMessages::MIDIOutFixedAutoMixOff}};
    if (auto o = outs.find(name); o != outs.end())
        return out.*(o->second);
    if (auto f = fixeds.find(name); f != fixeds.end())
        return fixed.*(f->second);
    // A name in neither map gives an empty text, not an error. OutAutoRepeatOff, for example, is a
    // member of the outgoing messages but is not listed above, so asking for it here returns an
    // empty string.
    return {};
}

// Tells whether a toggle has a MIDI text of its own: the incoming press message or one of three
// outgoing messages. One non-empty text is enough. The fixed messages that toggleText also serves
// do not count, and an unknown toggle name gives false.
bool toggleBinding(const midi::MidiTables& tables, const std::string& toggle) {
    const midi::InBindings& in = tables.in;
    const midi::OutMessages& o = tables.out;
    // Takes addresses, so the strings are tested in place and not copied into the list.
    auto any = [](std::initializer_list<const std::string*> texts) {
        for (const std::string* t : texts)
            if (!t->empty())
                return true;
        return false;
    };
    if (toggle == "ckAutoRep")
        return any({&in.InAutoRepeatPress, &o.OutAutoRepeatPressed, &o.OutAutoRepeatOff, &o.OutAutoRepeatOn});
    if (toggle == "ckTouch")
        return any({&in.TouchPlayPress, &o.OutTouchPlayPressed, &o.OutTouchPlayOff, &o.OutTouchPlayOn});
    if (toggle == "ckAutoMix")
        return any({&in.InAutoMixPress, &o.OutAutoMixPressed, &o.OutAutoMixMode0, &o.OutAutoMixMode1});
    return false;
}

class ProgramMenuLinks final : public editing::MenuLinks {
public:
    explicit ProgramMenuLinks(const midi::MidiContext& midi) : m_midi(midi), m_tables(midi.tables) {}
    bool hasMidiBinding(int slot) override {
        // The slot indexes the five tables below as it stands, without a range check, so the
        // caller must pass one that lies within them.
        const std::size_t i = std::size_t(slot);
        const midi::OutMessages& out = m_tables.out;
        return !m_tables.in.JinglePress[i].empty() || !out.OutJingleDown[i].empty() ||
               !out.OutJingleAvail[i].empty() || !out.OutJingleUnAvail[i].empty() ||
               !out.OutJinglePlay[i].empty();
    }
    void clMIDI(const std::string& control, int slot) override {
        // The namespace is needed here: the plain name would find this method instead of the MIDI
        // subsystem's function. The slot is narrowed to 16 bits on the way.
        midi::clMIDI(m_midi, control, std::int16_t(slot), &mainwindow::MainForm());
    }

private:
    midi::MidiContext m_midi;
    // Taken from the constructor's argument as a reference, while the context beside it is held by
    // value; the tables must therefore outlive this object.
    const midi::MidiTables& m_tables;
};

class ProgramToggleLinks final : public editing::ToggleLinks {
public:
    ProgramToggleLinks(const midi::MidiContext& midiState, const mainwindow::GridState& grid)
        : m_midi(midiState), m_grid(grid) {}
    std::string text(const std::string& name) override { return toggleText(m_midi, name); }
    void PlayModesTogglesMIDIOut(const std::string& leaveOut) override {
        midi::PlayModesTogglesMIDIOut(m_midi, leaveOut);
    }
    bool hasBinding(const std::string& toggle) override { return toggleBinding(m_midi.tables, toggle); }
    void PlayModeIcons() override { mainwindow::PlayModeIcons(m_midi.settings, m_grid); }

private:
    midi::MidiContext m_midi;
    const mainwindow::GridState& m_grid;
};

} // namespace

// Both classes are local to this file, so other files cannot name them to look the objects up; the
// getters below do that for them.
void BindEditing(Assembly& parts, const midi::MidiContext& midiState) {
    parts.makeOne<ProgramMenuLinks>(midiState);
    parts.makeOne<ProgramToggleLinks>(midiState, ProgramGrid(parts));
}

editing::MenuLinks& MenuLinksOf(Assembly& parts) {
    return parts.one<ProgramMenuLinks>();
}

editing::ToggleLinks& ToggleLinksOf(Assembly& parts) {
    return parts.one<ProgramToggleLinks>();
}

} // namespace sr::app

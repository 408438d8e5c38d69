/*
 * Turns mouse presses on the three panel toggles into changes of the global settings, and reports
 * each change on screen and over MIDI. Toggle_MouseDown looks the toggle up by name, sends its
 * pressed text and calls the matching toggle function, which changes the setting, repaints the
 * button, sends the fixed-port text and refreshes the icons and the other toggles' LEDs.
 * Toggle_MouseUp then sends the state LEDs of all three. While MIDI learn is on, a press still
 * sends its pressed text but changes no setting.
 */
#include "editing/toggles.h"

#include "audio/engine_links.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "core/startup/startup_hooks.h"
#include "editing/edit_context.h"
#include "editing/jingle_menu.h"
#include "mainwindow/colour_helpers.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/theme_state.h"
#include "platform/ui/lv_button.h"

namespace sr::editing {
namespace {

struct ToggleDesign {
    const char* control;    // the button, and the name a right press learns for
    const char* pressedLed; // sent on a press before the toggle acts
};

// The result points into a static table, so it stays valid; an unknown name gives null, and the
// press is then ignored.
const ToggleDesign* design(const std::string& toggle) {
    static const ToggleDesign kToggles[] = {{"ckAutoRep", "OutAutoRepeatPressed"},
                                            {"ckTouch", "OutTouchPlayPressed"},
                                            {"ckAutoMix", "OutAutoMixPressed"}};
    for (const ToggleDesign& d : kToggles)
        if (toggle == d.control)
            return &d;
    return nullptr;
}

// The face says whether the toggle is on; its value says so to screen readers.
void paint(ui::lvButtons_H* b, bool on, std::int32_t face, std::int32_t text) {
    if (b) {
        if (b->BackColor() != face)
            b->setBackColor(face);
        if (b->ForeColor() != text)
            b->setForeColor(text);
        b->setValue(on);
    }
}
void paintOn(const config::Settings& s, const mainwindow::ThemeState& theme, ui::lvButtons_H* b,
             std::int32_t face) {
    paint(b, true, face, mainwindow::GetForeColor(s, theme, face, ""));
}
void paintOff(const mainwindow::ThemeState& theme, ui::lvButtons_H* b) {
    paint(b, false, theme.ThemeBackColor, theme.ThemeForeColor);
}

void sendFixed(const EditContext& ed, ToggleLinks& links, const std::string& name) {
    mainwindow::SendMidi(Installed(ed.engineShared.links), links.text(name), ed.gridMidi.MidiOutFixedHandle);
}

// Asked before a toggle changes anything, so a press made to teach a MIDI control does not also
// flip the setting.
bool learning(const EditContext& ed) {
    return ed.engine.MIDILearn == 1;
}

// Auto repeat and touch play: switching one on switches the other off, value and button.
void exclusiveToggle(const EditContext& ed, ToggleLinks& links, config::Settings& s, bool autoRepeat) {
    // The two references let one body serve both toggles. With Autorepeat 0 and Touch 1, an
    // auto-repeat press leaves 1 and 0; a second press leaves 0 and 0, as switching off does not
    // bring the other back.
    std::uint8_t& mine = autoRepeat ? s.Autorepeat : s.Touch;
    std::uint8_t& other = autoRepeat ? s.Touch : s.Autorepeat;
    const mainwindow::MainControls& c = mainwindow::GridControls(ed.grid);
    ui::lvButtons_H* me = autoRepeat ? c.ckAutoRep : c.ckTouch;
    ui::lvButtons_H* them = autoRepeat ? c.ckTouch : c.ckAutoRep;
    const std::string kind = autoRepeat ? "AutoRepeat" : "TouchPlay";
    ed.grid.edits.LastCtrlName = autoRepeat ? "CkAutoRep" : "CkTouch";
    std::string fixed;
    if (mine == 1) {
        mine = 0;
        paintOff(ed.theme, me);
        // The text name is put together from parts: auto repeat switched off asks for
        // MIDIOutFixedAutoRepeatOff, so the parts must match the names text() knows.
        fixed = "MIDIOutFixed" + kind + "Off";
    } else {
        mine = 1;
        other = 0;
        paintOn(s, ed.theme, me, autoRepeat ? s.arColorShaded : s.tcColorShaded);
        paintOff(ed.theme, them);
        fixed = "MIDIOutFixed" + kind + "On";
    }
    sendFixed(ed, links, fixed);
    // Auto repeat is kept at once, so a crash later does not lose it; touch play is never written.
    if (autoRepeat)
        ed.run.SRini.WriteValue("Autorepeat", 0, "", "", std::to_string(s.Autorepeat));
    links.PlayModeIcons();
    // The toggle just changed is left out, so its LED keeps the pressed text until the button is
    // released.
    links.PlayModesTogglesMIDIOut(autoRepeat ? "ckAutoRep" : "ckTouch");
}

} // namespace

void ckAutoRepTog(const EditContext& ed, ToggleLinks& links, config::Settings& settings) {
    Trap("frmMain.ckAutoRepTog", [&] {
        if (!learning(ed))
            exclusiveToggle(ed, links, settings, true);
    });
}

void ckTouchTog(const EditContext& ed, ToggleLinks& links, config::Settings& settings) {
    Trap("frmMain.ckTouchTog", [&] {
        if (!learning(ed))
            exclusiveToggle(ed, links, settings, false);
    });
}

// From 0, three presses give 1, 2 and 0. States 1 and 2 send the same On text on the fixed port;
// on the button, the shade tells them apart.
void ckAutoMixTog(const EditContext& ed, ToggleLinks& links, config::Settings& s) {
    Trap("frmMain.ckAutoMixTog", [&] {
        if (learning(ed))
            return;
        ed.grid.edits.LastCtrlName = "CkAutoMix";
        switch (s.AutoMix) {
        case 0:
            s.AutoMix = 1;
            paintOn(s, ed.theme, mainwindow::GridControls(ed.grid).ckAutoMix, s.amColorShaded);
            sendFixed(ed, links, "MIDIOutFixedAutoMixOn");
            break;
        case 1:
            s.AutoMix = 2;
            paintOn(s, ed.theme, mainwindow::GridControls(ed.grid).ckAutoMix, s.amColorInvShaded);
            sendFixed(ed, links, "MIDIOutFixedAutoMixOn");
            break;
        case 2:
            s.AutoMix = 0;
            paintOff(ed.theme, mainwindow::GridControls(ed.grid).ckAutoMix);
            sendFixed(ed, links, "MIDIOutFixedAutoMixOff");
            break;
        default:
            break; // an unknown stored value: only the texts, icons and LEDs are refreshed
        }
        // The caption of each auto-mix state comes with the window's language texts.
        startup::startupHooks().LnStrings("frmMain");
        links.PlayModeIcons();
        links.PlayModesTogglesMIDIOut("ckAutoMix");
    });
}

void Toggle_MouseDown(const EditContext& ed, ToggleLinks& links, config::Settings& settings,
                      const std::string& toggle, int button) {
    // The site name is built from the toggle's name before the lookup, so it works for an unknown
    // name too.
    Trap("frmMain." + toggle + "_MouseDown", [&] {
        const ToggleDesign* d = design(toggle);
        if (!d)
            return;
        // Anything but the right button counts as a press.
        if (button != 2) {
            // Goes to the controller's port, not the fixed one, and before the toggle acts, so the
            // state LEDs sent by the toggle come after it.
            mainwindow::SendMidi(Installed(ed.engineShared.links), links.text(d->pressedLed),
                                 ed.engine.MidiOutHandle);
            // The lookup above let only three names through, so the last branch can only be
            // ckAutoMix; a toggle added to the table needs its own branch here.
            if (toggle == "ckAutoRep")
                ckAutoRepTog(ed, links, settings);
            else if (toggle == "ckTouch")
                ckTouchTog(ed, links, settings);
            else
                ckAutoMixTog(ed, links, settings);
            return;
        }
        if (!mainwindow::MidiMenuOffered(ed.gridMidi, settings))
            return;
        // Stored before the menu opens, as the name to learn for. It is the table's spelling,
        // ckAutoRep, where the toggle itself stores CkAutoRep.
        ed.grid.edits.LastCtrlName = d->control;
        OpenMidiOnlyMenu(ed, settings, links.hasBinding(toggle));
    });
}

void Toggle_MouseUp(ToggleLinks& links) {
    Trap("frmMain.PlayModesTogglesMIDIOut", [&] { links.PlayModesTogglesMIDIOut(""); });
}

} // namespace sr::editing

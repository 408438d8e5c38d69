/*
 * Repaints the program's windows when the theme or a colour setting changes. SwitchDarkMode turns
 * the mode into theme colours, stores them in the shared ThemeState and then paints the main
 * window, the jingle buttons, the search window and the shortcut list from it. ReColorizeBtn
 * derives the shaded tool colours again and puts them on the LEDs, the lit buttons and the jingle
 * slots. Part of the on/off state is read back from the controls' own backgrounds, so the order in
 * which theme colours are stored and painted matters. The slot looks carry face and text colours
 * between the two paths.
 */
#include "mainwindow/theme_switch.h"

#include <cmath>
#include <initializer_list>
#include <vector>

#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "core/config/settings_defaults.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "core/startup/program_values.h"
#include "core/vb_convert.h"
#include "mainwindow/colour_helpers.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/main_values.h"
#include "mainwindow/theme_state.h"
#include "palette/slot_looks.h"
#include "platform/ui/control_colours.h"
#include "platform/ui/form.h"

namespace sr::mainwindow {
namespace {

constexpr std::int32_t kMissingFileRed = 0x0000FF; // blue-green-red order

// Index -1 is passed for a control that is looked up by name alone; members of a control array
// pass their own index.
QWidget* ctl(const ui::Form& f, const char* name, int index = -1) {
    return f.control(QString::fromLatin1(name), index);
}

void paint(QWidget* c, std::int32_t back, std::int32_t fore) {
    ui::setControlBackColor(c, back);
    ui::setControlForeColor(c, fore);
}
void paint(const ui::Form& f, const char* name, std::int32_t back, std::int32_t fore, int index = -1) {
    paint(ctl(f, name, index), back, fore);
}
// Buttons judged by their value: only those that are off take the theme.
void paintWhenOff(QWidget* c, std::int32_t back, std::int32_t fore) {
    // A control that reports no value counts as off and takes the theme.
    if (c && ui::controlValue(c).value_or(0) == 0)
        paint(c, back, fore);
}
// Toggles judged by their background: one still showing the previous theme (or the design face) is off.
void paintWhenThemed(QWidget* c, std::int32_t back, std::int32_t fore, std::int32_t previous) {
    if (!c)
        return;
    // A toggle with any other background is taken as on and keeps its colours; so does one whose
    // background cannot be read.
    const auto now = ui::controlBackColor(c);
    if (now && (*now == previous || *now == kSystemButtonFace))
        paint(c, back, fore);
}

// Expects the new colours in `t` but PrevBackColor still from the switch before, because the
// toggles painted last are judged against it.
void paintMainWindow(frmMain& f, const ThemeState& t, bool dark) {
    const std::int32_t back = t.ThemeBackColor, fore = t.ThemeForeColor;
    const MainControls& m = f.fixed;
    for (QWidget* c : {m.fraJinglesBorder, m.fraHotJinglesBorder, m.fraVUBorder, m.fraPanelBorder,
                       m.fraMicBorder, m.fraTabMinBorder})
        ui::setControlBorderColor(c, t.ThemeBorderColor);
    for (QWidget* c : m.fraTabBorder)
        ui::setControlBorderColor(c, t.ThemeBorderColor);

    paint(&f, back, fore);
    for (QWidget* c : std::initializer_list<QWidget*>{
             m.fraJingles, m.fraHotJingles, m.fraVu, m.lblL, m.lblR, m.lblVUSrc, m.fraPanel, m.fraTabMin,
             m.fraMic, m.btUp, m.btSearch, m.btDn, m.btStop, m.btExit, m.btMicTO, m.btMicPush})
        paint(c, back, fore);
    for (QWidget* c : m.picSizeGrip)
        ui::setControlBackColor(c, back);
    for (std::size_t i = 0; i <= 3; ++i) {
        paint(m.ckTab[i], back, fore);
        paint(m.fraTab[i], back, fore);
    }
    paint(m.PalNameCar, back, fore);
    for (QWidget* c : {m.ckAssign, m.btSave, m.btDelPal, m.btNew})
        paintWhenOff(c, back, fore);
    // Entry fields do not use the theme's colours: white on black in dark mode, black on white in
    // light mode.
    const std::int32_t boxBack = dark ? 0 : 0xFFFFFF, boxFore = dark ? 0xFFFFFF : 0;
    for (QWidget* c : {m.DTMinute, m.DTSecond, m.DTDelay})
        paint(c, boxBack, boxFore);
    for (QWidget* c : {m.lblMinute, m.lblSecond, m.lblDelay})
        paint(c, back, fore);
    // Must run before the missing-file check below, since painting the theme would overwrite the
    // red text.
    for (QWidget* c : {m.ckTmAnn, m.ckTmAnnAM, m.b_tmAnJin, m.b_tmAnJinAM})
        paintWhenOff(c, back, fore);
    // The announcement cannot be armed without its sound file: its toggle keeps saying so in red.
    if (f.values().TimeAnnouncerFound == 0)
        if (QWidget* c = m.ckTmAnn; c && ui::controlValue(c).value_or(0) == 0)
            ui::setControlForeColor(c, kMissingFileRed);
    for (QWidget* c : std::initializer_list<QWidget*>{m.lblRemLoc, m.ckAutoDuckLive, m.ckNoAutomixLive,
                                                      m.lblVoleLive, m.lblVolLive})
        paint(c, back, fore);
    paint(m.cmbStream, boxBack, boxFore);
    paint(m.SlideVolLive, back, fore);
    for (QWidget* c : {m.btCoefVolLive, m.ckPlayStream, m.ckMixByTa, m.btRemUrl})
        paintWhenOff(c, back, fore);
    // These have their state judged by background instead of value, so one that is lit in a tool
    // colour passes through the switch unchanged.
    for (QWidget* c : {m.ckAutoRep, m.ckTouch, m.ckAutoMix, m.ckPlayStopI, m.ckAutoRepI, m.ckTouchI,
                       m.ckNoStopI, m.ckLoopI, m.ckFXI, m.ckColorI, m.btSettings})
        paintWhenThemed(c, back, fore, t.PrevBackColor);
}

// Gives each existing slot in use its face and a text colour to match, and keeps the text colour
// in the slot's look. Slots whose button group has not been built are skipped.
void paintJingleButtons(frmMain& f, const config::Settings& s, const ThemeState& t) {
    auto& table = f.engine().slotTable.jingles;
    for (int i : frmMain::slotsInUse(s)) {
        if (!f.groupExists(i))
            continue;
        ui::lvButtons_H* b = f.button(i);
        const audio::JingleSlot& j = table[std::size_t(i)];
        palette::SlotLook& look = f.looks()[i];
        // Set first so that a slot with a missing or undecodable file, which leaves the loop
        // early, still gets the theme's face under its red text. Its stored look stays as it was.
        b->setBackColor(t.ThemeBackColor);
        if (j.FileMissing != 0 || j.DecodeFailed != 0) {
            b->setForeColor(0xFF);
            continue;
        }
        // "vbButtonFace" marks a slot without a colour of its own, which follows the theme. The
        // others use the shaded face that ReColorizeBtn stored in the look.
        const std::int32_t face = look.BTNCol == "vbButtonFace" ? t.ThemeBackColor : look.FaceColor;
        b->setBackColor(face);
        // The text colour is worked out from the face just chosen, so it has to come after it.
        look.TextColor = GetForeColor(s, t, face, "jingle");
        b->setForeColor(look.TextColor);
    }
}

void paintSearchWindow(ui::Form& w, const config::Settings& s, const ThemeState& t) {
    ui::setControlBackColor(&w, t.ThemeBackColor);
    // The text box and the lists take their colours from the settings, so they look the same in
    // both modes; only the window and its keys follow the theme.
    for (const char* name : {"txtJSearch", "lstPalRes", "lstJingRes"})
        paint(w, name, s.DispBackCol, s.PalColor);
    for (const char* name : {"btKbRestore", "btKbUpPal", "btKbDnPal", "btKbEsc", "btKbSp", "btKbBack",
                             "btKbUp", "btKbGo", "btKbDn"})
        paint(w, name, t.ThemeBackColor, t.ThemeForeColor);
    for (int i = 0; i <= 26; ++i)
        paint(w, "btKb", t.ThemeBackColor, t.ThemeForeColor, i);
}

void paintShortcutList(ui::Form& w, const ThemeState& t) {
    ui::setControlBackColor(ctl(w, "picIntFrame"), t.ThemeBackColor);
    // Goes by the indexes that the description labels really have; the two key fields of a row are
    // looked up under the same index and stay white in both modes.
    for (int i : w.arrayIndexes("lblSCDesc")) {
        paint(w, "lblSCDesc", t.ThemeBackColor, t.ThemeForeColor, i);
        ui::setControlBackColor(ctl(w, "shKey", i), 0xFFFFFF);
        ui::setControlBackColor(ctl(w, "shKeyBis", i), 0xFFFFFF);
    }
    paint(&w, t.ThemeBackColor, t.ThemeForeColor);
    paint(w, "btHelp", t.ThemeBackColor, t.ThemeForeColor);
    paint(w, "btOK", t.ThemeBackColor, t.ThemeForeColor);
}

} // namespace

ThemeColours ThemeColoursFor(const std::string& mode, std::int32_t darkBack, std::int32_t darkFore) {
    const double m = CDbl(mode); // throws on a text that is no number
    ThemeColours c;
    // Only exactly 1 is dark: "1" gives dark, while "0" and "2" both give light.
    c.dark = m == 1;
    if (c.dark) {
        c.back = darkBack;
        c.fore = darkFore;
        // The border is derived from the dark background, so a change to that setting moves both.
        c.border = ShadeColor(darkBack, -42);
    } else {
        c.back = kSystemButtonFace;
        c.fore = 0;
        c.border = 0x808080;
    }
    return c;
}

void SwitchDarkMode(config::Settings& s, const std::string& mode) {
    frmMain& f = MainForm();
    // Declared outside the trapped block, so it is held until all the windows below have been
    // painted.
    UpdateLock lock(f);
    Trap("SwitchDarkMode (mainwindow/theme_switch.cpp)", [&] {
        // Worked out before anything is stored: if the mode is no number, the settings and the
        // theme state keep their old values.
        const ThemeColours c = ThemeColoursFor(mode, s.DarkBackColor, s.DarkForeColor);
        s.DarkMode = c.dark ? 1 : 0;
        ThemeState& t = f.theme();
        // The painters read their colours from this state, so it has to be filled before the first
        // of them runs.
        t.ThemeBackColor = c.back;
        t.ThemeForeColor = c.fore;
        t.ThemeBorderColor = c.border;

        paintMainWindow(f, t, c.dark);
        paintJingleButtons(f, s, t);
        // Moved on only after the main window is painted. Done earlier, toggles still showing the
        // old theme would no longer match it, would count as on and would keep the old colours.
        t.PrevBackColor = t.ThemeBackColor;
        ThemedWindows& w = Installed(t.windows);
        // The window pointer is null while the window does not exist, and the painting is then
        // skipped.
        if (ui::Form* search = w.searchWindow().window)
            paintSearchWindow(*search, s, t);
        if (ui::Form* list = w.shortcutList().window)
            paintShortcutList(*list, t);
    });
}

void ShadeToolColours(config::Settings& s) {
    // The config layer decides which colours are derived; ShadeColor is handed to it as the
    // shading function.
    config::deriveToolColours(s, ShadeColor);
}

void ReColorizeBtn(config::Settings& s) {
    Trap("ReColorizeBtn (mainwindow/theme_switch.cpp)", [&] {
        frmMain& f = MainForm();
        const ThemeState& t = f.theme();
        const GridState& g = f.grid();
        // Must come first: every shaded colour read below is refreshed here.
        ShadeToolColours(s);

        const MainControls& m = f.fixed;
        const std::pair<QWidget*, std::int32_t> leds[] = {
            {m.ps_LED, s.psColorShaded}, {m.ns_LED, s.nsColorShaded}, {m.ar_LED, s.arColorShaded},
            {m.tc_LED, s.tcColorShaded}, {m.lp_LED, s.lpColorShaded}, {m.sq_LED, s.sqColorShaded},
            {m.fx_LED, s.fxColorShaded}};
        for (const auto& [led, colour] : leds)
            ui::setControlBackColor(led, colour);

        struct Tool {
            const char* code;
            QWidget* button;
            std::int32_t colour;
        };
        // Loop and sq share one button, so its colour tells which of the two is armed. The codes
        // are all different, so at most one row matches.
        const Tool tools[] = {{"lp", m.ckLoopI, s.lpColorShaded},     {"sq", m.ckLoopI, s.sqColorShaded},
                              {"fx", m.ckFXI, s.fxColorShaded},       {"co", m.ckColorI, s.coColorShaded},
                              {"ar", m.ckAutoRepI, s.arColorShaded},  {"tc", m.ckTouchI, s.tcColorShaded},
                              {"ps", m.ckPlayStopI, s.psColorShaded}, {"ns", m.ckNoStopI, s.nsColorShaded},
                              {"ass", m.ckAssign, s.assColorShaded},  {"sp", m.btSave, s.spColorShaded}};
        // Remembers the armed tool's colour for the jingle buttons further down.
        std::int32_t armedColour = 0;
        for (const Tool& tool : tools)
            if (g.ArmedToolCode == tool.code) {
                ui::setControlBackColor(tool.button, tool.colour);
                armedColour = tool.colour;
            }
        // This code has no row in the table because several buttons show it; those that are on are
        // repainted below.
        if (g.ArmedToolCode == "ta")
            armedColour = s.taColorShaded;

        // Compares with the current theme background, so it is right only once the off buttons
        // have been painted in that theme. With a theme background of 0x8000000F, a button showing
        // 0x00FF00 is on; one without a readable background is off.
        auto isOn = [&](const QWidget* c) {
            const auto back = ui::controlBackColor(c);
            return back && *back != t.ThemeBackColor;
        };
        // A lit button still shows the shade from before the change; one that is off must keep the
        // theme's background, or it would count as on from then on.
        if (isOn(m.ckAutoRep))
            ui::setControlBackColor(m.ckAutoRep, s.arColorShaded);
        if (isOn(m.ckTouch))
            ui::setControlBackColor(m.ckTouch, s.tcColorShaded);
        // Auto mix has two lit states with a colour each; with any other value the button keeps
        // the background it has.
        if (isOn(m.ckAutoMix)) {
            if (s.AutoMix == 1)
                ui::setControlBackColor(m.ckAutoMix, s.amColorShaded);
            else if (s.AutoMix == 2)
                ui::setControlBackColor(m.ckAutoMix, s.amColorInvShaded);
        }
        for (QWidget* c : {m.ckTmAnn, m.b_tmAnJin, m.ckTmAnnAM, m.b_tmAnJinAM, m.ckMixByTa})
            if (isOn(c))
                ui::setControlBackColor(c, s.taColorShaded);
        // Runs after all the backgrounds above are final, because the text colour is chosen from
        // the background. isOn has already established that there is one to read.
        for (QWidget* c : {m.ckAutoRep, m.ckTouch, m.ckAutoMix, m.ckTmAnn, m.b_tmAnJin, m.ckTmAnnAM,
                           m.b_tmAnJinAM, m.ckMixByTa, m.ckPlayStopI, m.ckAutoRepI, m.ckTouchI, m.ckNoStopI,
                           m.ckLoopI, m.ckFXI, m.ckColorI, m.ckAssign, m.btSave})
            if (isOn(c))
                ui::setControlForeColor(c, GetForeColor(s, t, *ui::controlBackColor(c), ""));

        auto& table = f.engine().slotTable.jingles;
        const std::int32_t labelColour = LabelColourValue(s.JLabelFontColor.toText());
        for (int i : frmMain::slotsInUse(s)) {
            if (!f.groupExists(i))
                continue;
            audio::JingleSlot& j = table[std::size_t(i)];
            palette::SlotLook& look = f.looks()[i];
            ui::lvButtons_H* b = f.button(i);
            const SlotGroup& group = f.groups.at(std::size_t(i));
            // The slot's markers are recoloured whether or not they are showing, so they are right
            // when they appear.
            ui::setControlBackColor(group.pm_Jingle, PlayMod2Color(s, j.PlayMod).first);
            ui::setControlBackColor(group.lp_Jingle, s.lpColorShaded);
            ui::setControlBackColor(group.sq_Jingle, s.sqColorShaded);
            ui::setControlBackColor(group.fx_Jingle, s.fxColorShaded);
            // A slot counts as filled only with a path whose file was found.
            const bool hasFile = !j.Path.empty() && j.FileMissing == 0;
            // While a tool is armed the buttons show where it applies. Only the button is painted;
            // the look keeps the slot's own face and text colour.
            if (g.ToolArmed != 0) {
                const std::string& code = g.ArmedToolCode;
                // A slot without this marker counts the same as one whose marker is hidden.
                const bool sqHidden = !group.sq_Jingle || !group.sq_Jingle->Visible();
                // These tools apply to any filled slot; the four below only to filled slots whose
                // sq marker is hidden.
                if (hasFile && (code == "lp" || code == "sq" || code == "fx" || code == "co" || code == "ta"))
                    b->setBackColor(armedColour);
                if (hasFile && sqHidden && (code == "ar" || code == "tc" || code == "ps" || code == "ns"))
                    b->setBackColor(armedColour);
                // Assigning also works on empty slots, so no file is asked for.
                if (code == "ass")
                    b->setBackColor(s.assColorShaded);
                // Reads the button's actual background, which also covers slots that the armed
                // tool left alone.
                b->setForeColor(GetForeColor(s, t, b->BackColor(), "jingle"));
            } else if (j.FileMissing == 0 && look.BTNCol != "vbButtonFace") {
                // Shading starts from the slot's original colour each time, not from the stored
                // face, so repeated calls do not add up.
                const RGBColor rgb = HexToRGB(look.BTNCol);
                // Packs red into the lowest byte: R 255, G 128, B 0 gives 255 + 32768 = 33023, or
                // 0x0080FF.
                look.FaceColor = ShadeColor(rgb.R + rgb.G * 256 + rgb.B * 65536, s.ShadeOffsetVal);
                b->setBackColor(look.FaceColor);
                look.TextColor = GetForeColor(s, t, b->BackColor(), "jingle");
                b->setForeColor(look.TextColor);
            }
            // Comes last so that an empty slot ends with the label colour, whatever text colour
            // was set above.
            if (j.Path.empty()) {
                b->setForeColor(labelColour);
                if (ui::Label* n = group.lblbtnumber)
                    n->setForeColor(labelColour);
            }
        }
    });
}

} // namespace sr::mainwindow

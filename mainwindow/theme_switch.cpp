#include "mainwindow/theme_switch.h"

#include <cmath>
#include <vector>

#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "core/config/settings_defaults.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/startup/program_values.h"
#include "core/vb_convert.h"
#include "mainwindow/colour_helpers.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/theme_state.h"
#include "palette/slot_looks.h"
#include "platform/ui/control_colours.h"
#include "platform/ui/form.h"

namespace sr::mainwindow {
namespace {

constexpr std::int32_t kMissingFileRed = 0x0000FF; // blue-green-red order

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
void paintWhenOff(const ui::Form& f, const char* name, std::int32_t back, std::int32_t fore) {
    QWidget* c = ctl(f, name);
    if (c && ui::controlValue(c).value_or(0) == 0)
        paint(c, back, fore);
}
// Toggles judged by their background: one still showing the previous theme (or the design face) is off.
void paintWhenThemed(const ui::Form& f, const char* name, std::int32_t back, std::int32_t fore,
                     std::int32_t previous) {
    QWidget* c = ctl(f, name);
    if (!c)
        return;
    const auto now = ui::controlBackColor(c);
    if (now && (*now == previous || *now == kSystemButtonFace))
        paint(c, back, fore);
}

void paintMainWindow(frmMain& f, const ThemeState& t, bool dark) {
    const std::int32_t back = t.ThemeBackColor, fore = t.ThemeForeColor;
    for (const char* name : {"fraJinglesBorder", "fraHotJinglesBorder", "fraVUBorder", "fraPanelBorder",
                             "fraMicBorder", "fraTabMinBorder"})
        ui::setControlBorderColor(ctl(f, name), t.ThemeBorderColor);
    for (int i = 0; i <= 3; ++i)
        ui::setControlBorderColor(ctl(f, "fraTabBorder", i), t.ThemeBorderColor);

    paint(&f, back, fore);
    for (const char* name : {"infobidon", "infobidon2", "fraJingles", "fraHotJingles", "fraVu", "lblL",
                             "lblR", "lblVUSrc", "fraPanel", "fraTabMin", "fraMic", "btUp", "btSearch",
                             "btDn", "btStop", "btExit", "btMicTO", "btMicPush"})
        paint(f, name, back, fore);
    for (int i : f.arrayIndexes("picSizeGrip"))
        ui::setControlBackColor(ctl(f, "picSizeGrip", i), back);
    for (int i = 0; i <= 3; ++i) {
        paint(f, "ckTab", back, fore, i);
        paint(f, "fraTab", back, fore, i);
    }
    paint(f, "PalNameCar", back, fore);
    for (const char* name : {"ckAssign", "btSave", "btDelPal", "btNew"})
        paintWhenOff(f, name, back, fore);
    const std::int32_t boxBack = dark ? 0 : 0xFFFFFF, boxFore = dark ? 0xFFFFFF : 0;
    for (const char* name : {"DTMinute", "DTSecond", "DTDelay"})
        paint(f, name, boxBack, boxFore);
    for (const char* name : {"lblMinute", "lblSecond", "lblDelay"})
        paint(f, name, back, fore);
    for (const char* name : {"ckTmAnn", "ckTmAnnAM", "b_tmAnJin", "b_tmAnJinAM"})
        paintWhenOff(f, name, back, fore);
    // The announcement cannot be armed without its sound file: its toggle keeps saying so in red.
    if (startup::programValues().TimeAnnouncerFound == 0)
        if (QWidget* c = ctl(f, "ckTmAnn"); c && ui::controlValue(c).value_or(0) == 0)
            ui::setControlForeColor(c, kMissingFileRed);
    for (const char* name : {"lblRemLoc", "ckAutoDuckLive", "ckNoAutomixLive", "lblVoleLive", "lblVolLive"})
        paint(f, name, back, fore);
    paint(f, "cmbStream", boxBack, boxFore);
    paint(f, "SlideVolLive", back, fore);
    for (const char* name : {"btCoefVolLive", "ckPlayStream", "ckMixByTa", "btRemUrl"})
        paintWhenOff(f, name, back, fore);
    for (const char* name : {"ckAutoRep", "ckTouch", "ckAutoMix", "ckPlayStopI", "ckAutoRepI", "ckTouchI",
                             "ckNoStopI", "ckLoopI", "ckFXI", "ckColorI", "btSettings"})
        paintWhenThemed(f, name, back, fore, t.PrevBackColor);
}

void paintJingleButtons(frmMain& f, const config::Settings& s, const ThemeState& t) {
    auto& table = audio::Jingles();
    for (int i : frmMain::slotsInUse(s)) {
        if (!f.groupExists(i))
            continue;
        ui::lvButtons_H* b = f.button(i);
        const audio::JingleSlot& j = table[std::size_t(i)];
        palette::SlotLook& look = palette::slotLook(i);
        b->setBackColor(t.ThemeBackColor);
        if (j.FileMissing != 0 || j.DecodeFailed != 0) {
            b->setForeColor(0xFF);
            continue;
        }
        const std::int32_t face = look.BTNCol == "vbButtonFace" ? t.ThemeBackColor : look.FaceColor;
        b->setBackColor(face);
        look.TextColor = GetForeColor(face, "jingle");
        b->setForeColor(look.TextColor);
    }
}

void paintSearchWindow(ui::Form& w, const config::Settings& s, const ThemeState& t) {
    ui::setControlBackColor(&w, t.ThemeBackColor);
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
    c.dark = m == 1;
    if (c.dark) {
        c.back = darkBack;
        c.fore = darkFore;
        c.border = ShadeColor(darkBack, -42);
    } else {
        c.back = kSystemButtonFace;
        c.fore = 0;
        c.border = 0x808080;
    }
    return c;
}

namespace {
ThemedWindows* g_themed = nullptr;
}
void InstallThemedWindows(ThemedWindows* windows) {
    g_themed = windows;
}
ThemedWindows* InstalledThemedWindows() {
    return g_themed;
}

void SwitchDarkMode(config::Settings& s, const std::string& mode) {
    frmMain& f = MainForm();
    UpdateLock lock(f);
    Trap("SwitchDarkMode (mainwindow/theme_switch.cpp)", [&] {
        const ThemeColours c = ThemeColoursFor(mode, s.DarkBackColor, s.DarkForeColor);
        s.DarkMode = c.dark ? 1 : 0;
        ThemeState& t = theme();
        t.ThemeBackColor = c.back;
        t.ThemeForeColor = c.fore;
        t.ThemeBorderColor = c.border;

        paintMainWindow(f, t, c.dark);
        paintJingleButtons(f, s, t);
        t.PrevBackColor = t.ThemeBackColor;
        if (ThemedWindows* w = InstalledThemedWindows()) {
            if (ui::Form* search = w->searchWindow())
                paintSearchWindow(*search, s, t);
            if (ui::Form* list = w->shortcutList())
                paintShortcutList(*list, t);
        }
    });
}

void ShadeToolColours(config::Settings& s) {
    config::deriveToolColours(s);
}

void ReColorizeBtn(config::Settings& s) {
    Trap("ReColorizeBtn (mainwindow/theme_switch.cpp)", [&] {
        frmMain& f = MainForm();
        const ThemeState& t = theme();
        const GridState& g = grid();
        ShadeToolColours(s);

        const std::pair<const char*, std::int32_t> leds[] = {
            {"ps_LED", s.psColorShaded}, {"ns_LED", s.nsColorShaded}, {"ar_LED", s.arColorShaded},
            {"tc_LED", s.tcColorShaded}, {"lp_LED", s.lpColorShaded}, {"sq_LED", s.sqColorShaded},
            {"fx_LED", s.fxColorShaded}};
        for (const auto& [name, colour] : leds)
            ui::setControlBackColor(ctl(f, name), colour);

        struct Tool {
            const char* code;
            const char* button;
            std::int32_t colour;
        };
        const Tool tools[] = {{"lp", "ckLoopI", s.lpColorShaded},     {"sq", "ckLoopI", s.sqColorShaded},
                              {"fx", "ckFXI", s.fxColorShaded},       {"co", "ckColorI", s.coColorShaded},
                              {"ar", "ckAutoRepI", s.arColorShaded},  {"tc", "ckTouchI", s.tcColorShaded},
                              {"ps", "ckPlayStopI", s.psColorShaded}, {"ns", "ckNoStopI", s.nsColorShaded},
                              {"ass", "ckAssign", s.assColorShaded},  {"sp", "btSave", s.spColorShaded}};
        std::int32_t armedColour = 0;
        for (const Tool& tool : tools)
            if (g.ArmedToolCode == tool.code) {
                ui::setControlBackColor(ctl(f, tool.button), tool.colour);
                armedColour = tool.colour;
            }
        if (g.ArmedToolCode == "ta")
            armedColour = s.taColorShaded;

        auto isOn = [&](const char* name) {
            const auto back = ui::controlBackColor(ctl(f, name));
            return back && *back != t.ThemeBackColor;
        };
        if (isOn("ckAutoRep"))
            ui::setControlBackColor(ctl(f, "ckAutoRep"), s.arColorShaded);
        if (isOn("ckTouch"))
            ui::setControlBackColor(ctl(f, "ckTouch"), s.tcColorShaded);
        if (isOn("ckAutoMix")) {
            if (s.AutoMix == 1)
                ui::setControlBackColor(ctl(f, "ckAutoMix"), s.amColorShaded);
            else if (s.AutoMix == 2)
                ui::setControlBackColor(ctl(f, "ckAutoMix"), s.amColorInvShaded);
        }
        for (const char* name : {"ckTmAnn", "b_tmAnJin", "ckTmAnnAM", "b_tmAnJinAM", "ckMixByTa"})
            if (isOn(name))
                ui::setControlBackColor(ctl(f, name), s.taColorShaded);
        for (const char* name : {"ckAutoRep", "ckTouch", "ckAutoMix", "ckTmAnn", "b_tmAnJin", "ckTmAnnAM",
                                 "b_tmAnJinAM", "ckMixByTa", "ckPlayStopI", "ckAutoRepI", "ckTouchI",
                                 "ckNoStopI", "ckLoopI", "ckFXI", "ckColorI", "ckAssign", "btSave"})
            if (isOn(name))
                ui::setControlForeColor(ctl(f, name), GetForeColor(*ui::controlBackColor(ctl(f, name)), ""));

        auto& table = audio::Jingles();
        const std::int32_t labelColour = LabelColourValue(s.JLabelFontColor.toText());
        for (int i : frmMain::slotsInUse(s)) {
            if (!f.groupExists(i))
                continue;
            audio::JingleSlot& j = table[std::size_t(i)];
            palette::SlotLook& look = palette::slotLook(i);
            ui::lvButtons_H* b = f.button(i);
            ui::setControlBackColor(f.picture("pm_Jingle", i), PlayMod2Color(j.PlayMod).first);
            ui::setControlBackColor(f.picture("lp_Jingle", i), s.lpColorShaded);
            ui::setControlBackColor(f.picture("sq_Jingle", i), s.sqColorShaded);
            ui::setControlBackColor(f.picture("fx_Jingle", i), s.fxColorShaded);
            const bool hasFile = !j.Path.empty() && j.FileMissing == 0;
            if (g.ToolArmed != 0) {
                const std::string& code = g.ArmedToolCode;
                const bool sqHidden = !f.picture("sq_Jingle", i) || !f.picture("sq_Jingle", i)->Visible();
                if (hasFile && (code == "lp" || code == "sq" || code == "fx" || code == "co" || code == "ta"))
                    b->setBackColor(armedColour);
                if (hasFile && sqHidden && (code == "ar" || code == "tc" || code == "ps" || code == "ns"))
                    b->setBackColor(armedColour);
                if (code == "ass")
                    b->setBackColor(s.assColorShaded);
                b->setForeColor(GetForeColor(b->BackColor(), "jingle"));
            } else if (j.FileMissing == 0 && look.BTNCol != "vbButtonFace") {
                const RGBColor rgb = HexToRGB(look.BTNCol);
                look.FaceColor = ShadeColor(rgb.R + rgb.G * 256 + rgb.B * 65536, s.ShadeOffsetVal);
                b->setBackColor(look.FaceColor);
                look.TextColor = GetForeColor(b->BackColor(), "jingle");
                b->setForeColor(look.TextColor);
            }
            if (j.Path.empty()) {
                b->setForeColor(labelColour);
                if (ui::Label* n = f.label("lblbtnumber", i))
                    n->setForeColor(labelColour);
            }
        }
    });
}

} // namespace sr::mainwindow

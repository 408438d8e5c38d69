/*
 * Arms and disarms the per-jingle tools and colours the grid to show where the armed one can be
 * used. ToolPress serves the six plain tools and ckLoopITog the three-step loop tool; both go
 * through arm, which paints the tool, clears the rest of the row and recolours the jingle buttons
 * by the tool's rule. What is armed lives in the grid state as a flag, a name, a short code and
 * the loop step, and these have to change together. For a plain tool, the button's face colour
 * decides whether a press arms or disarms, so painting is part of the logic here.
 */
#include "editing/tools.h"

#include "audio/engine_links.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/status_icon.h"
#include "editing/edit_common.h"
#include "editing/edit_context.h"
#include "mainwindow/colour_helpers.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/theme_state.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"

#include <string_view>
#include <utility>

namespace sr::editing {
namespace {

// Which slots a tool may act on, decided in eligible: PlayMode wants a readable file that is not
// sequential, Loop a readable file whose slot is idle, AnyFile just a readable file.
enum class Rule { PlayMode, Loop, AnyFile };

using mainwindow::MainControls;

struct ToolDesign {
    const char* name;
    ToolButton button;
    const char* code;
    // A member pointer, not a value: the colour is read from the settings at the moment of the
    // press, so a changed colour takes effect without touching the table.
    std::int32_t config::Settings::*colour; // the shaded tool colour
    Rule rule;
};

// The six tools a plain press arms; the loop tool has its own cycle.
const ToolDesign kTools[] = {
    {"ckPlayStopI", &MainControls::ckPlayStopI, "ps", &config::Settings::psColorShaded, Rule::PlayMode},
    {"ckAutoRepI", &MainControls::ckAutoRepI, "ar", &config::Settings::arColorShaded, Rule::PlayMode},
    {"ckTouchI", &MainControls::ckTouchI, "tc", &config::Settings::tcColorShaded, Rule::PlayMode},
    {"ckNoStopI", &MainControls::ckNoStopI, "ns", &config::Settings::nsColorShaded, Rule::PlayMode},
    {"ckFXI", &MainControls::ckFXI, "fx", &config::Settings::fxColorShaded, Rule::AnyFile},
    {"ckColorI", &MainControls::ckColorI, "co", &config::Settings::coColorShaded, Rule::AnyFile},
};
// The tools by the names they are armed and remembered by; the first seven are the tool row.
const std::pair<const char*, ToolButton> kNamedTools[] = {
    {"ckPlayStopI", &MainControls::ckPlayStopI}, {"ckAutoRepI", &MainControls::ckAutoRepI},
    {"ckTouchI", &MainControls::ckTouchI},       {"ckNoStopI", &MainControls::ckNoStopI},
    {"ckLoopI", &MainControls::ckLoopI},         {"ckFXI", &MainControls::ckFXI},
    {"ckColorI", &MainControls::ckColorI},       {"ckAssign", &MainControls::ckAssign}};
// Leaves out the eighth entry, ckAssign: arming a tool does not repaint it, while ResetOption
// walks the whole table. A new row tool therefore has to go before ckAssign, and this count has to
// grow with it.
constexpr std::size_t kToolRow = 7;

// The armed tool is remembered by its name: the one lookup of a tool by a name held at run time.
ToolButton named(std::string_view name) {
    for (const auto& [n, member] : kNamedTools)
        if (name == n)
            return member;
    // Null for an unknown name; paintOffNamed tests for it before using the pointer.
    return nullptr;
}

void paintOffNamed(const mainwindow::ThemeState& theme, const mainwindow::GridState& grid,
                   std::string_view name) {
    if (ToolButton member = named(name))
        PaintToolOff(theme, grid, member);
}

void paintTool(const config::Settings& s, const mainwindow::ThemeState& theme,
               const mainwindow::GridState& grid, ToolButton tool, std::int32_t face) {
    if (auto* b = mainwindow::GridControls(grid).*tool) {
        b->setBackColor(face);
        b->setForeColor(mainwindow::GetForeColor(s, theme, face, ""));
    }
}

void paintOthersOff(const mainwindow::ThemeState& theme, const mainwindow::GridState& grid, ToolButton keep) {
    for (std::size_t i = 0; i < kToolRow; ++i)
        if (keep != kNamedTools[i].second)
            PaintToolOff(theme, grid, kNamedTools[i].second);
}

void loopCaption(const char* key, const mainwindow::GridState& grid) {
    if (auto* b = mainwindow::GridControls(grid).ckLoopI)
        b->setCaption(QString::fromStdString(mainwindow::LangText(key)));
}

// A file that is gone or cannot be read as audio: no tool acts on it, and it stays written in red.
bool unreadable(const audio::JingleSlot& j) {
    return j.FileMissing == audio::kTrue || j.DecodeFailed == audio::kTrue;
}

bool eligible(const audio::JingleSlot& j, Rule rule) {
    const bool present = !j.Path.empty() && !unreadable(j);
    switch (rule) {
    case Rule::PlayMode:
        // A sequential slot is refused because clSeqSet puts its play mode at 0 when it switches
        // sequential on.
        return present && j.Seq == 0;
    case Rule::Loop:
        return present && j.state() == audio::kPlayIdle;
    case Rule::AnyFile:
        return present;
    }
    return false;
}

// Every jingle button the tool can act on takes its colour; the others the theme's.
void paintJingles(const EditContext& ed, const config::Settings& s, Rule rule, std::int32_t colour) {
    const mainwindow::ThemeState& look = ed.theme;
    const mainwindow::GridState& grid = ed.grid;
    const std::int32_t theme = look.ThemeBackColor;
    for (int i = 0; i < audio::kSlotCount; ++i) {
        // Slots not in use keep whatever colours they have.
        if (!mainwindow::InUseSlot(s, i))
            continue;
        auto* b = mainwindow::GridSlot(grid, i).b_jingle;
        if (!b)
            continue;
        const audio::JingleSlot& j = J(ed, i);
        if (eligible(j, rule)) {
            b->setBackColor(colour);
            b->setForeColor(mainwindow::GetForeColor(s, look, colour, "jingle"));
        } else {
            b->setBackColor(theme);
            // Under the Loop rule, a readable file that still failed eligible is one whose slot is
            // not idle; its text is matched to the theme face, while an empty slot gets the plain
            // theme text.
            const bool loadedPresent = !j.Path.empty() && !unreadable(j);
            b->setForeColor(rule == Rule::Loop && loadedPresent
                                ? mainwindow::GetForeColor(s, look, theme, "jingle")
                                : look.ThemeForeColor);
        }
        // Comes last because both branches above set a text colour that would hide the red.
        if (unreadable(j))
            b->setForeColor(0x0000FF);
    }
}

void arm(const EditContext& ed, const config::Settings& s, ToolButton tool, const char* code,
         std::int32_t colour, Rule rule) {
    // This face colour is what ToolPress reads on the next press to know the tool is on.
    paintTool(s, ed.theme, ed.grid, tool, colour);
    StatusIconTicks = 0;
    ed.grid.ToolArmed = audio::kTrue;
    paintOthersOff(ed.theme, ed.grid, tool);
    paintJingles(ed, s, rule, colour);
    ed.grid.ArmedToolCode = code;
}

void setLed(ui::PictureBox* p, bool visible) {
    if (p)
        p->setVisible(visible);
}

} // namespace

const std::string& ArmedToolName(const mainwindow::GridState& grid) {
    return grid.ArmedToolName;
}

// Also what makes a plain tool count as off: ToolPress takes a face equal to ThemeBackColor as not
// armed.
void PaintToolOff(const mainwindow::ThemeState& theme, const mainwindow::GridState& grid, ToolButton tool) {
    if (auto* b = mainwindow::GridControls(grid).*tool) {
        b->setBackColor(theme.ThemeBackColor);
        b->setForeColor(theme.ThemeForeColor);
    }
}

// With ckTouchI armed, a press on ckFXI paints ckTouchI off, finds ckFXI in the theme's colour and
// arms it with code fx; a second press finds it coloured and disarms it.
void ToolPress(const EditContext& ed, const config::Settings& settings, const std::string& name) {
    const ToolDesign* d = nullptr;
    for (const ToolDesign& t : kTools)
        if (name == t.name)
            d = &t;
    Trap(d && name == "ckFXI" ? "frmMain.ckFXITog" : "frmMain." + name + "_MouseDown", [&] {
        if (!d)
            return;
        mainwindow::GridEdits& edits = ed.grid.edits;
        std::string& armedName = ed.grid.ArmedToolName;
        edits.LastCtrlName = name;
        // A plain tool ends the loop tool's cycle, so its caption is put back and its next press
        // starts at loop again.
        edits.LoopToolMode = 0;
        loopCaption("mckLoopI", ed.grid);
        // Only a different tool is painted off here; clearing the pressed one would make the
        // colour test below arm it again instead of disarming it.
        if (!armedName.empty() && armedName != name)
            paintOffNamed(ed.theme, ed.grid, armedName);
        armedName = name;
        auto* b = mainwindow::GridControls(ed.grid).*(d->button);
        if (!b || b->BackColor() == ed.theme.ThemeBackColor) {
            arm(ed, settings, d->button, d->code, settings.*(d->colour), d->rule);
            return;
        }
        PaintToolOff(ed.theme, ed.grid, d->button);
        armedName.clear();
        ed.grid.ArmedToolCode.clear();
        ed.grid.ToolArmed = 0;
    });
}

void ckFXITog(const EditContext& ed, const config::Settings& settings) {
    ToolPress(ed, settings, "ckFXI");
}

// Keeps its place in LoopToolMode instead of reading the button's colour, since two of its steps
// are coloured. From 0, presses give 1 with code lp, 2 with code sq, then 0 with the code cleared.
void ckLoopITog(const EditContext& ed, const config::Settings& s) {
    Trap("frmMain.ckLoopITog", [&] {
        mainwindow::GridState& g = ed.grid;
        mainwindow::GridEdits& edits = g.edits;
        std::string& armedName = g.ArmedToolName;
        edits.LastCtrlName = "ckLoopI";
        if (!armedName.empty() && armedName != "ckLoopI")
            paintOffNamed(ed.theme, ed.grid, armedName);
        armedName = "ckLoopI";
        if (edits.LoopToolMode == 0) {
            edits.LoopToolMode = 1;
            setLed(mainwindow::GridControls(ed.grid).lp_LED, true);
            setLed(mainwindow::GridControls(ed.grid).sq_LED, false);
            loopCaption("mmnuLoop", ed.grid);
            arm(ed, s, &MainControls::ckLoopI, "lp", s.lpColorShaded, Rule::Loop);
        } else if (edits.LoopToolMode == 1) {
            edits.LoopToolMode = 2;
            setLed(mainwindow::GridControls(ed.grid).lp_LED, false);
            setLed(mainwindow::GridControls(ed.grid).sq_LED, true);
            loopCaption("mmnuSeq", ed.grid);
            // Does not go through arm: the flag is set and the other tools are off since the first
            // step. The jingles are judged afresh, so one that has started playing meanwhile loses
            // the tool colour.
            paintTool(s, ed.theme, ed.grid, &MainControls::ckLoopI, s.sqColorShaded);
            paintJingles(ed, s, Rule::Loop, s.sqColorShaded);
            g.ArmedToolCode = "sq";
        } else {
            edits.LoopToolMode = 0;
            // Off shows the same LEDs as the loop step; the caption and the face tell them apart.
            setLed(mainwindow::GridControls(ed.grid).lp_LED, true);
            setLed(mainwindow::GridControls(ed.grid).sq_LED, false);
            loopCaption("mckLoopI", ed.grid);
            PaintToolOff(ed.theme, ed.grid, &MainControls::ckLoopI);
            armedName.clear();
            g.ToolArmed = 0;
            g.ArmedToolCode.clear();
        }
    });
}

void ResetOption(const EditContext& ed, const config::Settings& settings) {
    Trap("ResetOption (editing/tools.cpp)", [&] {
        mainwindow::GridEdits& edits = ed.grid.edits;
        // An empty name means no press was recorded since the last reset, so there is nothing to
        // paint off. The panel toggles write this name too.
        if (edits.LastCtrlName.empty())
            return;
        for (const auto& [n, member] : kNamedTools)
            PaintToolOff(ed.theme, ed.grid, member);
        edits.LastCtrlName.clear();
        // A chosen time-announce jingle ends any armed state; otherwise the caller decides.
        auto* ta = mainwindow::GridControls(ed.grid).b_tmAnJin;
        // Both signs are needed: a caption other than the button's default text, and the face in
        // the ta colour.
        if (ta && ta->Caption() != QString::fromStdString(mainwindow::LangText("mb_tmAnJin")) &&
            ta->BackColor() == settings.taColorShaded)
            ed.grid.ToolArmed = 0;
    });
}

} // namespace sr::editing

#include "editing/tools.h"

#include "audio/engine_links.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/startup/program_values.h"
#include "core/status_icon.h"
#include "editing/edit_common.h"
#include "mainwindow/colour_helpers.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/theme_state.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"

#include <string_view>
#include <utility>

namespace sr::editing {
namespace {

enum class Rule { PlayMode, Loop, AnyFile };

struct ToolDesign {
    const char* name;
    const char* code;
    std::int32_t config::Settings::*colour; // the shaded tool colour
    Rule rule;
};

// The six tools a plain press arms; the loop tool has its own cycle.
const ToolDesign kTools[] = {
    {"ckPlayStopI", "ps", &config::Settings::psColorShaded, Rule::PlayMode},
    {"ckAutoRepI", "ar", &config::Settings::arColorShaded, Rule::PlayMode},
    {"ckTouchI", "tc", &config::Settings::tcColorShaded, Rule::PlayMode},
    {"ckNoStopI", "ns", &config::Settings::nsColorShaded, Rule::PlayMode},
    {"ckFXI", "fx", &config::Settings::fxColorShaded, Rule::AnyFile},
    {"ckColorI", "co", &config::Settings::coColorShaded, Rule::AnyFile},
};
// The tools by the names they are armed and remembered by; the first seven are the tool row.
using Button = ui::lvButtons_H* mainwindow::MainControls::*;
using mainwindow::MainControls;
const std::pair<const char*, Button> kNamedTools[] = {
    {"ckPlayStopI", &MainControls::ckPlayStopI}, {"ckAutoRepI", &MainControls::ckAutoRepI},
    {"ckTouchI", &MainControls::ckTouchI},       {"ckNoStopI", &MainControls::ckNoStopI},
    {"ckLoopI", &MainControls::ckLoopI},         {"ckFXI", &MainControls::ckFXI},
    {"ckColorI", &MainControls::ckColorI},       {"ckAssign", &MainControls::ckAssign}};
constexpr std::size_t kToolRow = 7;

std::string& armedName() {
    return mainwindow::grid().ArmedToolName;
}

ui::lvButtons_H* tool(std::string_view name) {
    for (const auto& [n, member] : kNamedTools)
        if (name == n)
            return mainwindow::GridControls().*member;
    return nullptr;
}

void paintTool(const char* name, std::int32_t face) {
    if (auto* b = tool(name)) {
        b->setBackColor(face);
        b->setForeColor(mainwindow::GetForeColor(face, ""));
    }
}

void paintOthersOff(const std::string& keep) {
    for (std::size_t i = 0; i < kToolRow; ++i)
        if (keep != kNamedTools[i].first)
            PaintToolOff(kNamedTools[i].first);
}

void loopCaption(const char* key) {
    if (auto* b = mainwindow::GridControls().ckLoopI)
        b->setCaption(QString::fromStdString(mainwindow::LangText(key)));
}

bool eligible(const audio::JingleSlot& j, Rule rule) {
    const bool present = !j.Path.empty() && j.FileMissing == 0;
    switch (rule) {
    case Rule::PlayMode:
        return present && j.Seq == 0;
    case Rule::Loop:
        return present && j.state() == audio::kPlayIdle;
    case Rule::AnyFile:
        return present;
    }
    return false;
}

// Every jingle button the tool can act on takes its colour; the others the theme's.
void paintJingles(Rule rule, std::int32_t colour) {
    const std::int32_t theme = mainwindow::theme().ThemeBackColor;
    for (int i = 0; i < audio::kSlotCount; ++i) {
        if (!mainwindow::InUseSlot(i))
            continue;
        auto* b = mainwindow::GridSlot(i).b_jingle;
        if (!b)
            continue;
        const audio::JingleSlot& j = J(i);
        if (eligible(j, rule)) {
            b->setBackColor(colour);
            b->setForeColor(mainwindow::GetForeColor(colour, "jingle"));
        } else {
            b->setBackColor(theme);
            const bool loadedPresent = !j.Path.empty() && j.FileMissing == 0;
            b->setForeColor(rule == Rule::Loop && loadedPresent ? mainwindow::GetForeColor(theme, "jingle")
                                                                : mainwindow::theme().ThemeForeColor);
        }
        if (j.FileMissing == audio::kTrue)
            b->setForeColor(0x0000FF);
    }
}

void arm(const std::string& name, const char* code, std::int32_t colour, Rule rule) {
    paintTool(name.c_str(), colour);
    StatusIconTicks = 0;
    mainwindow::grid().ToolArmed = audio::kTrue;
    paintOthersOff(name);
    paintJingles(rule, colour);
    mainwindow::grid().ArmedToolCode = code;
}

void setLed(ui::PictureBox* p, bool visible) {
    if (p)
        p->setVisible(visible);
}

} // namespace

const std::string& ArmedToolName() {
    return armedName();
}

void PaintToolOff(const char* name) {
    if (auto* b = tool(name)) {
        b->setBackColor(mainwindow::theme().ThemeBackColor);
        b->setForeColor(mainwindow::theme().ThemeForeColor);
    }
}

void ToolPress(const config::Settings& settings, const std::string& name) {
    const ToolDesign* d = nullptr;
    for (const ToolDesign& t : kTools)
        if (name == t.name)
            d = &t;
    Trap(d && name == "ckFXI" ? "frmMain.ckFXITog" : "frmMain." + name + "_MouseDown", [&] {
        if (!d)
            return;
        startup::ProgramValues& v = startup::programValues();
        v.LastCtrlName = name;
        v.LoopToolMode = 0;
        loopCaption("mckLoopI");
        if (!armedName().empty() && armedName() != name)
            PaintToolOff(armedName().c_str());
        armedName() = name;
        auto* b = tool(d->name);
        if (!b || b->BackColor() == mainwindow::theme().ThemeBackColor) {
            arm(name, d->code, settings.*(d->colour), d->rule);
            return;
        }
        PaintToolOff(d->name);
        armedName().clear();
        mainwindow::grid().ArmedToolCode.clear();
        mainwindow::grid().ToolArmed = 0;
    });
}

void ckFXITog(const config::Settings& settings) {
    ToolPress(settings, "ckFXI");
}

void ckLoopITog(const config::Settings& s) {
    Trap("frmMain.ckLoopITog", [&] {
        startup::ProgramValues& v = startup::programValues();
        v.LastCtrlName = "ckLoopI";
        if (!armedName().empty() && armedName() != "ckLoopI")
            PaintToolOff(armedName().c_str());
        armedName() = "ckLoopI";
        mainwindow::GridState& g = mainwindow::grid();
        if (v.LoopToolMode == 0) {
            v.LoopToolMode = 1;
            setLed(mainwindow::GridControls().lp_LED, true);
            setLed(mainwindow::GridControls().sq_LED, false);
            loopCaption("mmnuLoop");
            arm("ckLoopI", "lp", s.lpColorShaded, Rule::Loop);
        } else if (v.LoopToolMode == 1) {
            v.LoopToolMode = 2;
            setLed(mainwindow::GridControls().lp_LED, false);
            setLed(mainwindow::GridControls().sq_LED, true);
            loopCaption("mmnuSeq");
            paintTool("ckLoopI", s.sqColorShaded);
            paintJingles(Rule::Loop, s.sqColorShaded);
            g.ArmedToolCode = "sq";
        } else {
            v.LoopToolMode = 0;
            setLed(mainwindow::GridControls().lp_LED, true);
            setLed(mainwindow::GridControls().sq_LED, false);
            loopCaption("mckLoopI");
            PaintToolOff("ckLoopI");
            armedName().clear();
            g.ToolArmed = 0;
            g.ArmedToolCode.clear();
        }
    });
}

void ResetOption(const config::Settings& settings) {
    Trap("ResetOption (editing/tools.cpp)", [&] {
        startup::ProgramValues& v = startup::programValues();
        if (v.LastCtrlName.empty())
            return;
        for (const auto& [n, member] : kNamedTools)
            PaintToolOff(n);
        v.LastCtrlName.clear();
        // A chosen time-announce jingle ends any armed state; otherwise the caller decides.
        auto* ta = mainwindow::GridControls().b_tmAnJin;
        if (ta && ta->Caption() != QString::fromStdString(mainwindow::LangText("mb_tmAnJin")) &&
            ta->BackColor() == settings.taColorShaded)
            mainwindow::grid().ToolArmed = 0;
    });
}

} // namespace sr::editing

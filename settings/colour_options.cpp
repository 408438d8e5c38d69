// The interface colours: custom (dark) colours, the tool and toggle colour boxes, the coloured-button
// text colour, the brightness offset and the brightness threshold.
#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/startup/startup_hooks.h"
#include "mainwindow/colour_helpers.h"
#include "mainwindow/frm_main.h"
#include "palette/slot_looks.h"
#include "settings/colour_boxes.h"
#include "settings/dialog_state.h"
#include "settings/frm_sett.h"
#include "settings/option_rules.h"

namespace sr::settings {
namespace {

// Takes colour changes from the dialog into the settings and has the program recoloured. A press
// on a colour box ends in ButtonColorPick or DarkColour_MouseDown, which take a colour from
// ChooseColour or the right-click default, store it, show it in the box and call the links. The
// sliders store their number and recolour in the same way. ckDarkMode_Click does the larger
// switch, in which the order of steps matters.
void recolour(const frmSett& f) {
    f.links().ReColorizeBtn();
}

void switchDark(const frmSett& f, const char* mode) {
    f.links().SwitchDarkMode(mode);
}

} // namespace

std::int32_t frmSett::ChooseColour(std::int32_t current) {
    // cdlCCRGBInit makes the dialog start at Color. On cancel the current colour comes back, so
    // callers can store the result without asking.
    cmDlg.Flags = ui::cdlCCRGBInit | ui::cdlCCFullOpen;
    cmDlg.Color = current;
    return cmDlg.ShowColor() ? cmDlg.Color : current;
}

void ShowColourForeCB(frmSett& f) {
    const config::Settings& s = f.values();
    f.ColForeCB->setBackColor(s.DarkMode == 1 ? s.ColForeCBDM : s.ColForeCB);
}

void frmSett::connectColours() {
    ckDarkMode->Click.connect([this] { ckDarkMode_Click(); });
    ColDarkBack->MouseDown.connect([this](int b, int, float, float) { DarkColour_MouseDown(true, b); });
    ColDarkFore->MouseDown.connect([this](int b, int, float, float) { DarkColour_MouseDown(false, b); });
    const auto& boxes = buttonColourBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const ButtonColourBox& box = boxes[i];
        // Box i belongs to row i, so ButtonColourBoxes needs at least as many boxes as the table
        // has rows.
        auto* p = ButtonColourBoxes[i];
        const std::string key = box.key, procedure = std::string("frmSett.") + box.name + "_MouseDown";
        p->MouseDown.connect([this, p, key, procedure](int b, int, float, float) {
            Trap(procedure, [&] { ButtonColorPick(b == 2 ? "right" : "left", key, p->BackColor()); });
        });
    }
    ColForeCB->MouseDown.connect([this](int b, int, float, float) {
        Trap("frmSett.ColForeCB_MouseDown", [&] {
            // Dark mode is read at the press, so the colour goes to the setting of the mode in
            // use.
            ButtonColorPick(b == 2 ? "right" : "left", values().DarkMode == 1 ? "ColFCBDM" : "ColFCB",
                            ColForeCB->BackColor());
        });
    });
    SlideShade->DblClick.connect([this] { SlideShade_dblClick(); });
    SlideShade->Scroll.connect([this](int v) {
        Trap("frmSett.SlideShade_Scroll", [this, v] {
            values().ShadeOffsetVal = std::int16_t(v);
            recolour(*this);
        });
    });
    SlideThreshold->DblClick.connect([this] { SlideThreshold_DblClick(); });
    SlideThreshold->Scroll.connect([this](int v) {
        Trap("frmSett.SlideThreshold_Scroll", [this, v] {
            values().BrightThresh = std::int16_t(v);
            recolour(*this);
        });
    });
}

void frmSett::ckDarkMode_Click() {
    // SettingsOpen is 0 until the dialog is shown and filled, so setting the box before then
    // switches nothing.
    if (dialog().SettingsOpen == 0)
        return;
    Trap("frmSett.ckDarkMode_Click", [this] {
        config::Settings& s = values();
        const bool on = ckDarkMode->Value() == ui::vbChecked;
        // Both colours are read before anything changes, so each can be compared with what it was.
        const LabelColours now{ColFt->BackColor(), ColFtCB->BackColor()};
        const LabelColours next = LabelColoursAfterSwitch(on, now);
        if (next.plain != now.plain) {
            ColFt->setBackColor(next.plain);
            s.JLabelFontColor = config::SettingVariant::fromNumber(next.plain);
        }
        // Has to come before the next line, which reads s.DarkMode; this handler does not set that
        // field itself.
        switchDark(*this, on ? "1" : "0");
        ColForeCB->setBackColor(ForeCBShownAfterSwitch(s.DarkMode == 1, s.ColForeCB, s.ColForeCBDM));
        if (next.coloured != now.coloured) {
            ColFtCB->setBackColor(next.coloured);
            s.JLabelFontColorCB = config::SettingVariant::fromNumber(next.coloured);
        }
        // Buttons in the plain face get their caption colour for the new mode.
        if (auto* m = dynamic_cast<mainwindow::frmMain*>(startup().mainWindow()))
            for (int slot : mainwindow::frmMain::slotsInUse(s)) {
                const audio::JingleSlot& j = m->engine().slotTable.jingles[std::size_t(slot)];
                palette::SlotLook& look = m->looks()[slot];
                ui::lvButtons_H* b = m->groupExists(slot) ? m->button(slot) : nullptr;
                if (!b || look.BTNCol != "vbButtonFace" || j.FileMissing != 0)
                    continue;
                // Works from the caption colours stored above, so they have to be written before
                // this loop.
                look.TextColor = mainwindow::GetForeColor(s, themeState(), b->BackColor(), "jingle");
                b->setForeColor(look.TextColor);
            }
        startup().LnStrings("frmSett");
        recolour(*this);
    });
}

void frmSett::DarkColour_MouseDown(bool background, int button) {
    Trap(background ? "frmSett.ColDarkBack_MouseDown" : "frmSett.ColDarkFore_MouseDown", [&] {
        config::Settings& s = values();
        ui::PictureBox* box = background ? ColDarkBack : ColDarkFore;
        std::int32_t& value = background ? s.DarkBackColor : s.DarkForeColor;
        // A right click gives 0x202020 for the background and white for the foreground; a
        // cancelled dialog gives the old value.
        box->setBackColor(button == 2 ? (background ? 0x202020 : 0xFFFFFF) : ChooseColour(value));
        value = box->BackColor();
        // The dark colours are applied at once only while dark mode is ticked; otherwise the
        // switch is left out.
        if (ckDarkMode->Value() == ui::vbChecked)
            switchDark(*this, "1");
        if (!background)
            recolour(*this);
    });
}

void frmSett::ButtonColorPick(const std::string& side, const std::string& key, std::int32_t current) {
    try {
        const std::optional<ButtonColourBox> box = ButtonColourByKey(key);
        if (!box)
            return;
        config::Settings& s = values();
        const std::int32_t colour = side == "left" ? ChooseColour(current) : box->rightClick;
        // value is a pointer to member, so this writes whichever setting the row names.
        s.*(box->value) = colour;
        // The inverse is kept in step: 0xFFFF00 gives 0xFFFFFF - 0xFFFF00 = 0x0000FF.
        if (key == "amcol")
            s.amColorInv = 0xFFFFFF - colour;
        // The two text-colour keys are not in the table, so ColForeCB stays the choice when the
        // loop finds no row.
        ui::PictureBox* p = ColForeCB;
        const auto& boxes = buttonColourBoxes();
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].key == key)
                p = ButtonColourBoxes[i];
        p->setBackColor(colour);
        recolour(*this);
    } catch (...) {
        // The colour stored before the error stays.
    }
}

void frmSett::SlideShade_dblClick() {
    Trap("frmSett.SlideShade_dblClick", [this] {
        // The setting is written as well, so the reset does not rely on setValue raising Scroll.
        SlideShade->setValue(0);
        values().ShadeOffsetVal = 0;
        recolour(*this);
    });
}

void frmSett::SlideThreshold_DblClick() {
    Trap("frmSett.SlideThreshold_DblClick", [this] {
        // Slider and setting are again set together, here to 90.
        SlideThreshold->setValue(90);
        values().BrightThresh = 90;
        recolour(*this);
    });
}

} // namespace sr::settings

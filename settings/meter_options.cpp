// The level-meter options: position, drawing style, peak marker and its hold time, residual fall-back,
// refresh rate, zone marks and colours, the test toggle and the presets of VUpresets.ini. Each applies to
// both meters of the main window at once, the left one first.
#include <cmath>

#include "audio/engine_links.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/startup/startup_hooks.h"
#include "mainwindow/forms_load.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/main_values.h"
#include "mainwindow/private_fonts.h"
#include "peakbar/glowbar.h"
#include "settings/dialog_state.h"
#include "settings/frm_sett.h"
#include "settings/number_fields.h"
#include "settings/option_rules.h"
#include "settings/presets.h"

namespace sr::settings {
namespace {

// Runs `apply` on VuL and then VuR.
template <class F> void meters(const frmSett& f, F apply) {
    // The main window and each meter may be missing. Nothing is drawn then, but the settings that
    // callers store still hold.
    auto* m = dynamic_cast<mainwindow::frmMain*>(f.startup().mainWindow());
    if (!m)
        return;
    for (peakbar::Glowbar* bar : {m->fixed.VuL, m->fixed.VuR})
        if (bar)
            apply(*bar);
}

void zoneMarks(const frmSett& f) {
    const double full = f.windowValues().VUMax;
    // Both marks are percentages of VUMax. With a VUMax of 250, a VUMid of 65 gives 162.5 and the
    // mark 162, since nearbyint by default rounds a half to the even neighbour.
    const int mid = int(std::nearbyint(f.values().VUMid.toNumber() * full / 100.0));
    const int hi = int(std::nearbyint(f.values().VUHi.toNumber() * full / 100.0));
    meters(f, [mid](peakbar::Glowbar& b) { b.setMidLevel(mid); });
    meters(f, [hi](peakbar::Glowbar& b) { b.setHiLevel(hi); });
}

// Ties a colour box to the setting it stores and the meter property it drives. The name must equal
// the box's object name, or colourBoxOf finds nothing and a click on the box is ignored.
struct VUColourBox {
    const char* name;
    config::SettingVariant config::Settings::*value;
    void (peakbar::Glowbar::*property)(std::int32_t);
    std::int32_t rightClick;
};
const VUColourBox kColourBoxes[] = {
    {"picLowlvl", &config::Settings::VULowCol, &peakbar::Glowbar::setLowColor, 0x00FF00},
    {"picMidlvl", &config::Settings::VUMidCol, &peakbar::Glowbar::setMidColor, 0x00FFFF},
    {"picHilvl", &config::Settings::VUHiCol, &peakbar::Glowbar::setHiColor, 0x0000FF},
    {"picVUBackground", &config::Settings::VUBackCol, &peakbar::Glowbar::setBackColor, 0x000000},
};
const VUColourBox* colourBoxOf(const ui::PictureBox* box) {
    for (const VUColourBox& b : kColourBoxes)
        if (box->objectName() == QLatin1String(b.name))
            return &b;
    return nullptr;
}
// Stores the colour and recolours both meters but does not paint the box; the callers do that
// first and pass the box's own colour.
void applyColour(const frmSett& f, const VUColourBox& b, std::int32_t colour) {
    f.values().*(b.value) = config::SettingVariant::fromNumber(colour);
    meters(f, [&b, colour](peakbar::Glowbar& bar) { (bar.*(b.property))(colour); });
}

// Works from the stored VUspeed, so a new speed must be stored before the call.
void setMeterTick(const frmSett& f) {
    f.timers().TimerVU.setInterval(mainwindow::MeterTimerInterval(f.values().VUspeed));
}

} // namespace

void frmSett::connectMeters() {
    // This button shows the position as a glyph, written by ShowMeterPosition, and needs the icon
    // face for it.
    btVUPos[1]->setFontName(mainwindow::kIconFace);
    btVUPos[1]->setFontSize(12);
    for (ui::lvButtons_H* b : btVUPos)
        b->Click.connect([this] { btVUPos_Click(); });
    auto style = [this](ui::CheckBox* box, const char* site, std::uint8_t config::Settings::*value,
                        void (peakbar::Glowbar::*property)(bool)) {
        // Captured by value, because the parameters of style are gone once it returns. The inner
        // capture by reference is used only during the click.
        box->Click.connect([this, box, site, value, property] {
            if (!dialogOpen())
                return;
            Trap(site, [&] {
                const bool on = isTicked(box);
                meters(*this, [&](peakbar::Glowbar& b) { (b.*property)(on); });
                values().*value = on ? 1 : 0;
            });
        });
    };
    style(ckVUgradient, "frmSett.ckVUgradient_Click", &config::Settings::VUGradient,
          &peakbar::Glowbar::setGradient);
    style(ckVUsolid, "frmSett.ckVUsolid_Click", &config::Settings::VUSolid, &peakbar::Glowbar::setSolid);
    style(ckVUpeak, "frmSett.ckVUpeak_Click", &config::Settings::VUPeak, &peakbar::Glowbar::setShowPeak);
    ckVUresidual->Click.connect([this] {
        if (!dialogOpen())
            return;
        Trap("frmSett.ckVUresidual_Click", [this] {
            const bool on = isTicked(ckVUresidual);
            values().VUpersist = on ? 1 : 0;
            engine().TimerVUFDEnabled = on;
        });
    });
    // The meter tick shows full scale while the test is pressed.
    ckTestVU->Click.connect([this] { engine().TestVU = isTicked(ckTestVU); });
    SlideVU->Scroll.connect([this](int v) {
        Trap("frmSett.SlideVU_Scroll", [this, v] {
            values().VUspeed = VUspeedFromSlider(v);
            setMeterTick(*this);
        });
    });
    // Writes the speed as well as the thumb, so the reset does not rely on setValue raising
    // Scroll. The two numbers belong together: a change to one needs a matching change to the
    // other.
    SlideVU->DblClick.connect([this] {
        Trap("frmSett.SlideVU_dblClick", [this] {
            SlideVU->setValue(-4);
            values().VUspeed = 7;
            setMeterTick(*this);
        });
    });
    for (ui::PictureBox* box : {picLowlvl, picMidlvl, picHilvl, picVUBackground})
        box->MouseDown.connect([this, box](int b, int, float, float) { VUColour_MouseDown(box, b); });
    TxtVUPeakDelay->Change.connect([this] { TxtVUPeakDelay_Change(); });
    TxtVUMid->Change.connect([this] { TxtVULevel_Change(false); });
    TxtVUHi->Change.connect([this] { TxtVULevel_Change(true); });
    cmbVUpreset->Change.connect(
        [this] { Trap("frmSett.cmbVUpreset_Change", [this] { PresetList_Change(VUPresetUi(*this)); }); });
    cmbVUpreset->Click.connect([this] { cmbVUpreset_Click(); });
    btAddVUpreset->Click.connect([this] { btAddVUpreset_Click(); });
    btDelVUpreset->Click.connect([this] { btDelVUpreset_Click(); });
}

void frmSett::btVUPos_Click() {
    Trap("frmSett.btVUPos_Click", [this] {
        // Undoes what the last position may have done, as "n" hides the options and "d" locks the
        // peak box. The new position then sets its own limits below.
        for (QWidget* w : VUOptions)
            w->setVisible(true);
        ckVUpeak->setEnabled(true);
        std::string& pos = values().VUPos;
        static const std::string kCycle = "trbldn";
        // Each click moves one letter along the cycle and wraps: "l" becomes "d", and "n" at index
        // 5 becomes "t", as (5 + 1) % 6 = 0. A position that is empty, longer than one letter or
        // not in the cycle stays as it is.
        const std::size_t at = pos.size() == 1 ? kCycle.find(pos[0]) : std::string::npos;
        if (at != std::string::npos)
            pos = std::string(1, kCycle[(at + 1) % kCycle.size()]);
        if (pos == "d") {
            // The marker goes off on both meters as well as in the box. Leaving "d" unlocks the
            // box but does not tick it again.
            meters(*this, [](peakbar::Glowbar& b) { b.setShowPeak(false); });
            ckVUpeak->setValue(ui::vbUnchecked);
            ckVUpeak->setEnabled(false);
        } else if (pos == "n") {
            for (QWidget* w : VUOptions)
                w->setVisible(false);
        }
        startup().FormDraw("init");
    });
}

void frmSett::VUColour_MouseDown(ui::PictureBox* box, int button) {
    const VUColourBox* b = colourBoxOf(box);
    if (!b)
        return;
    Trap(std::string("frmSett.") + b->name + "_MouseDown", [&] {
        const std::int32_t current = std::int32_t(std::llround((values().*(b->value)).toNumber()));
        // Button 2 is the right button and skips the colour dialog. The box is painted first and
        // its colour read back, so the box, the setting and the meters agree.
        box->setBackColor(button == 2 ? b->rightClick : ChooseColour(current));
        applyColour(*this, *b, box->BackColor());
    });
}

// A field's own rewrite is raised again only after its handler has returned, so each handler goes on
// with the value it wrote.
void frmSett::TxtVUPeakDelay_Change() {
    Trap("frmSett.TxtVUPeakDelay_Change", [this] {
        const std::string text = TxtVUPeakDelay->Text().toStdString();
        // An empty field counts as 0. Typing 7000 gives a held value of 5000: the field is
        // rewritten, and 5000 is what is stored and sent to the meters.
        const std::optional<long> v = text.empty() ? std::optional<long>(0) : NumberValue(text);
        if (!v)
            return; // pasted text: the hold time stays until Close repairs the field
        const long held = std::clamp<long>(*v, 0, 5000);
        if (text.empty() || held != *v)
            TxtVUPeakDelay->setText(QString::number(held));
        values().VUPeakDelay = config::SettingVariant::fromText(std::to_string(held));
        meters(*this, [held](peakbar::Glowbar& b) { b.setPeakDelay(int(held)); });
    });
}

// Serves both level fields and keeps the middle level below the high one. The ranges, 1 to 98 and
// 2 to 99, leave room for a gap of one at either end: a middle level of 98 pushes the high one to
// 99.
void frmSett::TxtVULevel_Change(bool high) {
    Trap(high ? "frmSett.TxtVUHi_Change" : "frmSett.TxtVUMid_Change", [this, high] {
        ui::TextBox* own = high ? TxtVUHi : TxtVUMid;
        ui::TextBox* other = high ? TxtVUMid : TxtVUHi;
        config::SettingVariant& value = high ? values().VUHi : values().VUMid;
        const std::string text = own->Text().toStdString();
        // An empty field takes the outer end of its range, 1 or 99, and the test below writes that
        // number into it.
        const std::optional<long> v = text.empty() ? std::optional<long>(high ? 99 : 1) : NumberValue(text);
        if (!v)
            return;
        const long held = high ? std::clamp<long>(*v, 2, 99) : std::clamp<long>(*v, 1, 98);
        if (text.empty() || held != *v)
            own->setText(QString::number(held));
        value = config::SettingVariant::fromText(std::to_string(held));
        // With levels 60 and 80, typing 85 as the middle level writes 86 into the high field. That
        // field's handler then finds 85 below 86 and pushes nothing back, so the two do not chase
        // each other. A partner that cannot be read as a number is left alone.
        const std::optional<long> partner = NumberValue(other->Text().toStdString());
        if (partner && (high ? held <= *partner : held >= *partner))
            other->setText(QString::number(high ? held - 1 : held + 1)); // its own handler stores and marks
        zoneMarks(*this);
    });
}

void frmSett::cmbVUpreset_Click() {
    Trap("frmSett.cmbVUpreset_Click", [this] {
        // The values follow the order of vuPresetKeys() and are read by position: 0 to 2 are the
        // style boxes, 3 the hold time, 4 and 5 the levels, 6 to 9 the colours. A change in the
        // key order must be matched here.
        const std::optional<std::vector<std::int32_t>> v = ChosenPreset(VUPresetUi(*this), vuPresetKeys());
        if (!v)
            return;
        auto tick = [](ui::CheckBox* c, std::int32_t on) {
            c->setValue(on != 0 ? ui::vbChecked : ui::vbUnchecked);
        };
        tick(ckVUgradient, (*v)[0]);
        tick(ckVUsolid, (*v)[1]);
        tick(ckVUpeak, (*v)[2]);
        TxtVUPeakDelay->setText(QString::number((*v)[3]));
        TxtVUMid->setText(QString::number((*v)[4]));
        TxtVUHi->setText(QString::number((*v)[5]));
        // This order must match values 6 to 9, with the background first; kColourBoxes has it
        // last.
        ui::PictureBox* boxes[] = {picVUBackground, picLowlvl, picMidlvl, picHilvl};
        for (std::size_t i = 0; i < 4; ++i)
            boxes[i]->setBackColor((*v)[6 + i]);
        // Only MouseDown is connected for these boxes, so painting them stores nothing and the
        // colours are applied by hand. The dereference relies on all four names being in
        // kColourBoxes.
        for (ui::PictureBox* box : boxes)
            applyColour(*this, *colourBoxOf(box), box->BackColor());
        btAddVUpreset->setEnabled(true);
        btDelVUpreset->setEnabled(true);
    });
}

void frmSett::btAddVUpreset_Click() {
    // Saves what the controls show, not the stored settings. Ticks are written as 1 or 0 and
    // colours as decimal numbers, which cmbVUpreset_Click takes back as integers.
    Trap("frmSett.btAddVUpreset_Click", [this] {
        auto state = [](const ui::CheckBox* c) { return std::string(isTicked(c) ? "1" : "0"); };
        auto text = [](const ui::TextBox* t) { return t->Text().toStdString(); };
        auto colour = [](const ui::PictureBox* p) { return std::to_string(p->BackColor()); };
        AddPreset(VUPresetUi(*this), {{"VUGradient", state(ckVUgradient)},
                                      {"VUSolid", state(ckVUsolid)},
                                      {"VUPeak", state(ckVUpeak)},
                                      {"VUPeakDelay", text(TxtVUPeakDelay)},
                                      {"MidLevel", text(TxtVUMid)},
                                      {"HiLevel", text(TxtVUHi)},
                                      {"BackColor", colour(picVUBackground)},
                                      {"LowColor", colour(picLowlvl)},
                                      {"MidColor", colour(picMidlvl)},
                                      {"HiColor", colour(picHilvl)}});
    });
}

void frmSett::btDelVUpreset_Click() {
    Trap("frmSett.btDelVUpreset_Click", [this] { DeletePreset(VUPresetUi(*this)); });
}

void ShowMeterPosition(frmSett& f, const std::string& glyph) {
    f.btVUPos[1]->setCaption(QString::fromStdString(glyph));
}
void EnableMeterPeakOption(frmSett& f, bool enabled) {
    f.ckVUpeak->setEnabled(enabled);
}
void HideMeterOptions(frmSett& f) {
    // The options come back at the next click on a position button, since btVUPos_Click shows them
    // before it moves on.
    for (QWidget* w : f.VUOptions)
        w->setVisible(false);
}

} // namespace sr::settings

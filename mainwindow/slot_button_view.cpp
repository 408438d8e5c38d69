/*
 * Shows on the jingle buttons what the audio engine reports about a slot. SlotChanged picks the
 * colours for an event from the slot's look, the settings and the theme, stores some of them in
 * the look and paints the button, its bar or its markers. Events that end an open go through
 * finish, whose colours win. ButtonPainter reaches its data and controls through virtual
 * accessors; MainWindowButtons answers them for the main window, and BindEngineToMainWindow hands
 * it to the engine. A control that a slot lacks is nullptr and is skipped.
 */
#include "mainwindow/slot_button_view.h"

#include <algorithm>

#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "core/config/settings_values.h"
#include "mainwindow/captions.h"
#include "mainwindow/colour_helpers.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/jingle_buttons.h"
#include "mainwindow/theme_state.h"
#include "palette/slot_looks.h"

namespace sr::mainwindow {
namespace {

ui::PictureBox* marker(const SlotGroup& g, audio::SlotMarker m) {
    switch (m) {
    case audio::SlotMarker::PlayMode:
        return g.pm_Jingle;
    case audio::SlotMarker::Loop:
        return g.lp_Jingle;
    case audio::SlotMarker::Sequence:
        return g.sq_Jingle;
    case audio::SlotMarker::Effects:
        return g.fx_Jingle;
    }
    return g.pm_Jingle;
}

std::int32_t labelFontColour(const config::Settings& s) {
    return std::int32_t(s.JLabelFontColor.toNumber());
}

} // namespace

void ButtonPainter::SlotLoaded(int slot, const audio::SlotLoad& load) {
    if (auto* b = button(slot)) {
        const ButtonCaption words = SlotLoadWords(settings(), load, CaptionOptions(settings()));
        ShowSlotLoad(*b, words);
        // An empty caption alone is not enough: the hook runs only if the load also set `change`.
        // In the main window it names the empty button.
        if (words.change && words.caption.empty())
            emptied(*b, slot);
    }
}

void ButtonPainter::SetMarkerVisible(int slot, audio::SlotMarker m, bool visible) {
    if (auto* p = marker(group(slot), m))
        p->setVisible(visible);
}

void ButtonPainter::LookRead(int slot, const audio::ButtonKeyText* keys) {
    palette::ReadLook(looks(), slot, keys);
}

void ButtonPainter::SlotChanged(int slot, audio::SlotEvent event) {
    using E = audio::SlotEvent;
    const audio::JingleSlot& j = engine().slotTable.jingles[std::size_t(slot)];
    // A reference into the window's looks, so the colours assigned below outlast this call and are
    // there for later events.
    palette::SlotLook& look = looks()[slot];
    const config::Settings& s = settings();
    const ForeColourRule rule = CurrentForeColourRule(s, theme());
    const auto face = [&] { return FaceColourFor(look.BTNCol, s.ShadeOffsetVal, rule.themeBack); };
    switch (event) {
    // Only the look changes here; nothing is painted.
    case E::KeysRead:
        look.FaceColor = face();
        look.TextColor = labelFontColour(s);
        break;
    case E::PlaylistRead:
        look.FaceColor = face();
        // A button coloured "vbButtonFace" takes the label font colour of the settings; any other
        // gets a text colour chosen against its face, which is why FaceColor is set first.
        look.TextColor =
            look.BTNCol == "vbButtonFace" ? labelFontColour(s) : GetForeColor(look.FaceColor, "jingle", rule);
        paint(slot, look.FaceColor, look.TextColor);
        break;
    case E::NoFile:
        // The button shows the theme's text colour now, while the look keeps the label font
        // colour.
        paint(slot, rule.themeBack, rule.themeFore);
        look.FaceColor = rule.themeBack;
        look.TextColor = labelFontColour(s);
        break;
    case E::ReloadPending:
        // The button wears the playing colours while the look already takes the face of its own
        // colour, so the two differ until a later paint.
        paint(slot, s.PlayingColorAnotherPal, s.PlayingFColor);
        look.FaceColor = face();
        break;
    case E::OpenHeld:
        finish(slot);
        break;
    case E::Cleared:
        // The background is not repainted here, so the text colour is worked out against the one
        // the button has now, or the theme's if there is no button.
        look.TextColor = GetForeColor(backColour(slot), "jingle", rule);
        paintText(slot, look.TextColor);
        finish(slot);
        break;
    case E::NotLoaded:
        // The text colour 255 goes on the button only; the look's TextColor stays as it was.
        paint(slot, rule.themeBack, 255);
        look.FaceColor = rule.themeBack;
        showPlayMode(slot, j.PlayMod);
        finish(slot);
        break;
    case E::Loaded:
        if (look.BTNCol == "vbButtonFace") {
            look.FaceColor = rule.themeBack;
            look.TextColor = labelFontColour(s);
        } else {
            look.FaceColor = face();
            look.TextColor = GetForeColor(look.FaceColor, "jingle", rule);
        }
        // Only the text is painted: the new face is stored in the look, and the button's
        // background stays as it is unless finish repaints it.
        paintText(slot, look.TextColor);
        // A slot with Seq set keeps its play mode marker as it is.
        if (j.Seq == 0)
            showPlayMode(slot, j.PlayMod);
        finish(slot);
        break;
    case E::Starting:
        // The whole of it remains: the bar spans the button but for its margins.
        if (auto* bar = group(slot).JRemLev) {
            auto* b = button(slot);
            // A button 1500 wide gives a bar of 1440. Without a button the sum would be -60, which
            // max turns into 0.
            bar->setWidth(std::max(0, (b ? std::int32_t(b->Width()) : 0) - 60));
            bar->setBackColor(s.JRemLevCol);
        }
        if (auto* p = group(slot).fx_Jingle)
            p->setBackColor(s.fxColorShaded);
        break;
    case E::Playing:
        // The bar was sized at Starting; with JRemLevPos at 0 or below it is not made visible
        // here.
        if (s.JRemLevPos > 0)
            if (auto* bar = group(slot).JRemLev)
                bar->setVisible(true);
        break;
    case E::SequenceReleased:
        if (auto* p = group(slot).sq_Jingle)
            p->setBackColor(s.sqColorShaded);
        break;
    }
}

std::int32_t ButtonPainter::backColour(int slot) const {
    auto* b = button(slot);
    return b ? b->BackColor() : theme().ThemeBackColor;
}

void ButtonPainter::paint(int slot, std::int32_t back, std::int32_t text) {
    if (auto* b = button(slot))
        b->setBackColor(back);
    paintText(slot, text);
}

void ButtonPainter::paintText(int slot, std::int32_t text) {
    if (auto* b = button(slot))
        b->setForeColor(text);
}

void ButtonPainter::showPlayMode(int slot, int mode) {
    if (auto* p = group(slot).pm_Jingle) {
        // The mode decides both the marker's colour and whether it shows at all.
        const auto [colour, visible] = PlayMod2Color(settings(), mode);
        p->setBackColor(colour);
        p->setVisible(visible);
    }
}

// The colours that win over the button's own after an open: the time announcement's jingle picker
// marks the slots it can take, and a slot that plays on with its old jingle keeps its playing colours.
void ButtonPainter::finish(int slot) {
    const audio::JingleSlot& j = engine().slotTable.jingles[std::size_t(slot)];
    const audio::EngineState& state = engine().state;
    const config::Settings& s = settings();
    // A slot is marked while the picker is armed and no path has been picked yet, and only if the
    // slot has a path whose file is not missing.
    if (state.TAJinglePickerArmed && state.TAJinglePath.empty() && !j.Path.empty() && j.FileMissing == 0)
        paint(slot, s.taColorShaded,
              GetForeColor(s.taColorShaded, "jingle", CurrentForeColourRule(s, theme())));
    // Tested after the picker, so a slot that meets both conditions ends in the playing colours.
    if (j.ReloadPending != 0)
        paint(slot, s.PlayingColorAnotherPal, s.PlayingFColor);
}

namespace {

// Each accessor asks MainForm() at the time of the call, so the object itself holds no pointer to
// the window or its data.
class MainWindowButtons final : public ButtonPainter {
protected:
    const config::Settings& settings() const override { return MainForm().settings(); }
    const audio::EngineShared& engine() const override { return MainForm().engine(); }
    const ThemeState& theme() const override { return MainForm().theme(); }
    palette::SlotLooks& looks() const override { return MainForm().looks(); }
    SlotGroup group(int slot) const override {
        const frmMain& f = MainForm();
        // The group array is indexed only once groupExists has agreed; otherwise an empty group
        // makes the painter skip the slot's controls.
        return f.groupExists(slot) ? f.groups[std::size_t(slot)] : SlotGroup{};
    }
    void emptied(ui::lvButtons_H& b, int slot) override { nameEmptyButton(&b, slot); }
};

} // namespace

void BindEngineToMainWindow(audio::EngineShared& engine) {
    // The engine keeps a bare pointer, so the object has to outlive this call; being static, it
    // also serves a second call unchanged.
    static MainWindowButtons buttons;
    engine.views.buttons = &buttons;
}

// Changes the button only: the colours stored in the slot's look stay as they are.
void PaintSlotButton(const GridState& grid, int slot, std::int32_t back, std::int32_t text) {
    if (auto* b = GridSlot(grid, slot).b_jingle) {
        b->setBackColor(back);
        b->setForeColor(text);
    }
}

std::int32_t SlotButtonBack(const ThemeState& theme, const GridState& grid, int slot) {
    auto* b = GridSlot(grid, slot).b_jingle;
    return b ? b->BackColor() : theme.ThemeBackColor;
}

} // namespace sr::mainwindow

#include "mainwindow/slot_button_view.h"

#include "audio/engine_links.h"
#include "mainwindow/captions.h"
#include "mainwindow/colour_helpers.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/jingle_buttons.h"
#include "mainwindow/theme_state.h"

namespace sr::mainwindow {
namespace {

const char* markerName(audio::SlotMarker m) {
    switch (m) {
    case audio::SlotMarker::PlayMode:
        return "pm_Jingle";
    case audio::SlotMarker::Loop:
        return "lp_Jingle";
    case audio::SlotMarker::Sequence:
        return "sq_Jingle";
    case audio::SlotMarker::Effects:
        return "fx_Jingle";
    }
    return "pm_Jingle";
}

class MainWindowButtons : public audio::SlotButtonView {
public:
    void SlotLoaded(int slot, const audio::SlotLoad& load) override {
        if (auto* b = button(slot)) {
            const ButtonCaption words = SlotLoadWords(load, CaptionOptions());
            ShowSlotLoad(*b, words);
            if (words.change && words.caption.empty())
                nameEmptyButton(b, slot);
        }
    }
    std::int32_t BackColor(int slot) const override {
        auto* b = button(slot);
        return b ? b->BackColor() : theme().ThemeBackColor;
    }
    void SetBackColor(int slot, std::int32_t colour) override {
        if (auto* b = button(slot))
            b->setBackColor(colour);
    }
    void SetForeColor(int slot, std::int32_t colour) override {
        if (auto* b = button(slot))
            b->setForeColor(colour);
    }
    std::int32_t ButtonWidth(int slot) const override {
        auto* b = button(slot);
        return b ? std::int32_t(b->Width()) : 0;
    }
    void SetMarkerVisible(int slot, audio::SlotMarker m, bool visible) override {
        if (auto* p = picture(markerName(m), slot))
            p->setVisible(visible);
    }
    void SetMarkerColor(int slot, audio::SlotMarker m, std::int32_t colour) override {
        if (auto* p = picture(markerName(m), slot))
            p->setBackColor(colour);
    }
    void SetRemainingBar(int slot, std::int32_t width, std::int32_t colour) override {
        if (auto* p = picture("JRemLev", slot)) {
            p->setWidth(std::max(0, width));
            p->setBackColor(colour);
        }
    }
    void SetRemainingBarVisible(int slot, bool visible) override {
        if (auto* p = picture("JRemLev", slot))
            p->setVisible(visible);
    }
    audio::ForeColourRule TextColours() const override { return CurrentForeColourRule(); }

private:
    static ui::lvButtons_H* button(int slot) {
        return MainForm().groupExists(slot) ? MainForm().button(slot) : nullptr;
    }
    static ui::PictureBox* picture(const char* name, int slot) {
        return MainForm().groupExists(slot) ? MainForm().picture(name, slot) : nullptr;
    }
};

} // namespace

void BindEngineToMainWindow() {
    static MainWindowButtons buttons;
    audio::InstallButtons(&buttons);
}

} // namespace sr::mainwindow

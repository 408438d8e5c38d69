#pragma once
// The audio engine's view of the jingle buttons: what a load, a press or a reload did to a slot, shown on
// its button, remaining-time bar and markers in the colours of the settings and the theme; the words come
// from captions. UI thread only.
#include <cstdint>

#include "audio/engine_links.h"
#include "mainwindow/slot_group.h"

namespace sr::config {
struct Settings;
}
namespace sr::palette {
struct SlotLooks;
}

namespace sr::mainwindow {

struct GridState;
struct ThemeState;

// Paints on the controls its subclass finds for a slot (nullptr: it has none).
class ButtonPainter : public audio::SlotButtonView {
public:
    void SlotLoaded(int slot, const audio::SlotLoad& load) override;
    void SlotChanged(int slot, audio::SlotEvent event) override;
    void LookRead(int slot, const audio::ButtonKeyText* keys) override;
    void SetMarkerVisible(int slot, audio::SlotMarker marker, bool visible) override;

protected:
    // The settings of the window it paints on, and the engine whose slots it paints.
    virtual const config::Settings& settings() const = 0;
    virtual const audio::EngineShared& engine() const = 0;
    // The theme of that window.
    virtual const ThemeState& theme() const = 0;
    // The buttons' looks that window paints, which the painter keeps up.
    virtual palette::SlotLooks& looks() const = 0;
    virtual SlotGroup group(int slot) const = 0;
    // A load left the button without a caption.
    virtual void emptied(ui::lvButtons_H&, int) {}

private:
    ui::lvButtons_H* button(int slot) const { return group(slot).b_jingle; }
    std::int32_t backColour(int slot) const;
    void paint(int slot, std::int32_t back, std::int32_t text);
    void paintText(int slot, std::int32_t text);
    void showPlayMode(int slot, int mode);
    void finish(int slot);
};

// The main window's buttons become the button view of `engine`.
void BindEngineToMainWindow(audio::EngineShared& engine);

// What the windows paint on a slot's button of `grid`'s window besides the engine's events (nothing where
// the slot has no button); its face colour, `theme`'s where it has none.
void PaintSlotButton(const GridState& grid, int slot, std::int32_t back, std::int32_t text);
std::int32_t SlotButtonBack(const ThemeState& theme, const GridState& grid, int slot);

} // namespace sr::mainwindow

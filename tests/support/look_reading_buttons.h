#pragma once
// The engine's buttons for the fixtures that run the palette files or the grid without the main window:
// every call goes on to the view installed before (the fixture's HeadlessButtons), and each button's look
// is read into the palette's table as the main window's buttons read it. Bind after the fixture's views,
// unbind before they go.
#include "audio/engine_links.h"
#include "palette/slot_looks.h"
#include "tests/support/fresh_engine_state.h"

namespace sr::testing {

class LookReadingButtons final : public audio::SlotButtonView {
public:
    // Reads the looks into `looks` (the palette files' state's of the fixture).
    explicit LookReadingButtons(palette::SlotLooks& looks) : m_looks(looks) {}
    LookReadingButtons(const LookReadingButtons&) = delete;
    LookReadingButtons& operator=(const LookReadingButtons&) = delete;
    ~LookReadingButtons() override { Unbind(); }

    void Bind() {
        m_engine = &TestEngine();
        m_inner = m_engine->views.buttons;
        m_engine->views.buttons = this;
    }
    void Unbind() {
        if (m_inner != nullptr && TestEngineAlive(m_engine) && m_engine->views.buttons == this)
            m_engine->views.buttons = m_inner;
        m_inner = nullptr;
    }

    void SlotLoaded(int slot, const audio::SlotLoad& load) override { inner().SlotLoaded(slot, load); }
    void SlotChanged(int slot, audio::SlotEvent event) override { inner().SlotChanged(slot, event); }
    void SetMarkerVisible(int slot, audio::SlotMarker marker, bool visible) override {
        inner().SetMarkerVisible(slot, marker, visible);
    }
    void LookRead(int slot, const audio::ButtonKeyText* keys) override {
        inner().LookRead(slot, keys);
        palette::ReadLook(m_looks, slot, keys);
    }

private:
    audio::SlotButtonView& inner() { return *m_inner; }
    audio::SlotButtonView* m_inner = nullptr;
    palette::SlotLooks& m_looks;
    audio::EngineShared* m_engine = nullptr;
};

} // namespace sr::testing

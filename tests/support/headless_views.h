#pragma once
// Views of the engine's buttons, meters and device lists that remember what they are told, so that the
// engine runs, and is checked, without a window. `HeadlessViews` binds a fresh set for a test's lifetime.
// Header only: it needs the engine's headers, so only tests that link the engine include it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "tests/support/fresh_engine_state.h"

namespace sr::test {

struct ButtonState {
    audio::SlotLoad load;                 // what the last open of the button's file gave
    std::vector<audio::SlotEvent> events; // what else the engine told of the slot, in order
    std::array<bool, 4> markerVisible{};
    std::string look; // the BTNCol_ key it was last handed, "vbButtonFace" for none or an emptied slot
};

class HeadlessButtons : public audio::SlotButtonView {
public:
    std::array<ButtonState, audio::kSlotCount> state{};
    void SlotLoaded(int slot, const audio::SlotLoad& l) override { state[slot].load = l; }
    void SlotChanged(int slot, audio::SlotEvent e) override { state[slot].events.push_back(e); }
    void LookRead(int slot, const audio::ButtonKeyText* keys) override {
        const std::string key = keys ? keys->text("BTNCol_") : std::string();
        state[slot].look = key.empty() ? "vbButtonFace" : key;
    }
    void SetMarkerVisible(int slot, audio::SlotMarker m, bool v) override {
        state[slot].markerVisible[int(m)] = v;
    }
};

class HeadlessMeter : public audio::MeterView {
public:
    int level = 0, maxLevel = 300;
    int writes = 0; // how often the level was written
    int Level() const override { return level; }
    void SetLevel(int l) override {
        level = l;
        ++writes;
    }
    int MaxLevel() const override { return maxLevel; }
};

class HeadlessDeviceLists : public audio::DeviceListView {
public:
    std::array<std::vector<std::string>, 3> entries;
    std::array<int, 3> selected{-1, -1, -1};
    bool byName = false;
    void Clear(List l) override {
        entries[l].clear();
        selected[l] = -1;
    }
    void Add(List l, const std::string& t) override { entries[l].push_back(t); }
    void AddNoDevice(List l) override { Add(l, LanguageIniText("sNoDevice")); }
    int Count(List l) const override { return int(entries[l].size()); }
    std::string Text(List l, int i) const override {
        return i >= 0 && i < Count(l) ? entries[l][std::size_t(i)] : std::string();
    }
    void Select(List l, int i) override { selected[l] = i; }
    void SetRememberByName(bool n) override { byName = n; }
};

// Views where no window runs: they paint nothing and read as empty.
class NoButtons : public audio::SlotButtonView {
public:
    void SlotLoaded(int, const audio::SlotLoad&) override {}
    void SlotChanged(int, audio::SlotEvent) override {}
    void LookRead(int, const audio::ButtonKeyText*) override {}
    void SetMarkerVisible(int, audio::SlotMarker, bool) override {}
};
class NoMeter : public audio::MeterView {
public:
    int Level() const override { return 0; }
    void SetLevel(int) override {}
    int MaxLevel() const override { return 0; }
};
class NoDeviceLists : public audio::DeviceListView {
public:
    void Clear(List) override {}
    void Add(List, const std::string&) override {}
    void AddNoDevice(List) override {}
    int Count(List) const override { return 0; }
    std::string Text(List, int) const override { return {}; }
    void Select(List, int) override {}
    void SetRememberByName(bool) override {}
};

// A set of views installed into the engine by Bind() and taken out when it goes (the ones bound before
// come back), so that no later test paints into a view that no longer exists.
template <class Buttons, class Meter, class Lists> struct ViewSet {
    Buttons buttons;
    Meter vuL, vuR;
    Lists lists;

    ViewSet() = default;
    ViewSet(const ViewSet&) = delete;
    ViewSet& operator=(const ViewSet&) = delete;
    ~ViewSet() { Unbind(); }

    void Bind() {
        audio::InstalledViews& v = sr::testing::TestEngine().views;
        if (!m_bound) {
            m_before = v;
            m_engine = &sr::testing::TestEngine();
        }
        m_bound = true;
        v.buttons = &buttons;
        v.vuL = &vuL;
        v.vuR = &vuR;
        v.deviceLists = &lists;
    }
    void Unbind() {
        if (!m_bound)
            return;
        m_bound = false;
        if (!sr::testing::TestEngineAlive(m_engine))
            return; // that engine is gone
        audio::InstalledViews& v = m_engine->views;
        if (v.buttons == &buttons)
            v.buttons = m_before.buttons;
        if (v.vuL == &vuL) {
            v.vuL = m_before.vuL;
            v.vuR = m_before.vuR;
        }
        if (v.deviceLists == &lists)
            v.deviceLists = m_before.deviceLists;
    }

private:
    bool m_bound = false;
    audio::EngineShared* m_engine = nullptr;
    audio::InstalledViews m_before;
};
// Views that remember what they are told, and views that paint nothing.
using HeadlessViews = ViewSet<HeadlessButtons, HeadlessMeter, HeadlessDeviceLists>;
using NoViews = ViewSet<NoButtons, NoMeter, NoDeviceLists>;

} // namespace sr::test

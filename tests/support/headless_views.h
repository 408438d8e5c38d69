#pragma once
// Views of the engine's buttons, meters and device lists that remember what they are told, so that the
// engine runs, and is checked, without a window. `HeadlessViews` binds a fresh set for a test's lifetime.
// Header only: it needs the engine's headers, so only tests that link the engine include it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audio/engine_links.h"
#include "audio/jingle_slot.h"

namespace sr::test {

struct ButtonState {
    std::string caption, toolTip;
    std::int32_t backColor = 0, foreColor = 0, width = 1500;
    std::array<bool, 4> markerVisible{};
    std::array<std::int32_t, 4> markerColor{};
    std::int32_t barWidth = 0, barColor = 0;
    bool barVisible = false;
};

class HeadlessButtons : public audio::SlotButtonView {
public:
    std::array<ButtonState, audio::kSlotCount> state{};
    void SetCaption(int slot, const std::string& c) override { state[slot].caption = c; }
    void SetToolTip(int slot, const std::string& t) override { state[slot].toolTip = t; }
    std::int32_t BackColor(int slot) const override { return state[slot].backColor; }
    void SetBackColor(int slot, std::int32_t c) override { state[slot].backColor = c; }
    void SetForeColor(int slot, std::int32_t c) override { state[slot].foreColor = c; }
    std::int32_t ButtonWidth(int slot) const override { return state[slot].width; }
    void SetMarkerVisible(int slot, audio::SlotMarker m, bool v) override {
        state[slot].markerVisible[int(m)] = v;
    }
    void SetMarkerColor(int slot, audio::SlotMarker m, std::int32_t c) override {
        state[slot].markerColor[int(m)] = c;
    }
    void SetRemainingBar(int slot, std::int32_t w, std::int32_t c) override {
        state[slot].barWidth = w;
        state[slot].barColor = c;
    }
    void SetRemainingBarVisible(int slot, bool v) override { state[slot].barVisible = v; }
    // The plain colours unless a test sets its own.
    std::optional<audio::ForeColourRule> colours;
    audio::ForeColourRule TextColours() const override {
        return colours ? *colours : audio::PlainTextColours();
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
    int Count(List l) const override { return int(entries[l].size()); }
    std::string Text(List l, int i) const override {
        return i >= 0 && i < Count(l) ? entries[l][std::size_t(i)] : std::string();
    }
    void Select(List l, int i) override { selected[l] = i; }
    void SetRememberByName(bool n) override { byName = n; }
};

// A fresh set of the views above, installed into the engine by Bind() and unbound when it goes, so
// that no later test paints into a view that no longer exists.
struct HeadlessViews {
    HeadlessButtons buttons;
    HeadlessMeter vuL, vuR;
    HeadlessDeviceLists lists;

    HeadlessViews() = default;
    HeadlessViews(const HeadlessViews&) = delete;
    HeadlessViews& operator=(const HeadlessViews&) = delete;
    ~HeadlessViews() { Unbind(); }

    void Bind() {
        audio::InstallButtons(&buttons);
        audio::InstallMeters(&vuL, &vuR);
        audio::InstallDeviceLists(&lists);
    }
    void Unbind() {
        const audio::InstalledViews& v = audio::engineViews();
        if (v.buttons == &buttons)
            audio::InstallButtons(nullptr);
        if (v.vuL == &vuL)
            audio::InstallMeters(nullptr, nullptr);
        if (v.deviceLists == &lists)
            audio::InstallDeviceLists(nullptr);
    }
};

} // namespace sr::test

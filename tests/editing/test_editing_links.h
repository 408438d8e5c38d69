#pragma once
// The jingle menu's and the toggles' links for the editing tests: no MIDI binding anywhere, the learn
// requests and the toggles' state LEDs recorded, no toggle text unless the test reads texts by name.
#include <string>
#include <utility>
#include <vector>

#include "editing/jingle_menu.h"
#include "editing/toggles.h"

namespace sr::testing {

struct TestMenuLinks : editing::MenuLinks {
    bool hasMidiBinding(int) override { return false; }
    void clMIDI(const std::string& control, int slot) override { learned.emplace_back(control, slot); }

    std::vector<std::pair<std::string, int>> learned;
};

struct TestToggleLinks : editing::ToggleLinks {
    // Each text reads as its own name, so that a test sees which one went out.
    std::string text(const std::string& name) override { return textsByName ? name : std::string(); }
    void PlayModesTogglesMIDIOut(const std::string& leaveOut) override { stateLeds.push_back(leaveOut); }
    bool hasBinding(const std::string&) override { return false; }
    void PlayModeIcons() override {}

    bool textsByName = false;
    std::vector<std::string> stateLeds;
};

} // namespace sr::testing

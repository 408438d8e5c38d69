#pragma once
// The settings load's surroundings for a test: a chosen font list, locale and date, the real shading,
// and counts of the MIDI table loads and settings-window preparations. The test hands it to the load.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/config/load_hooks.h"

namespace sr::testing {

struct TestLoadHooks : config::LoadHooks {
    bool fontExists(const std::string& fontName) override {
        return everyFont || std::find(fonts.begin(), fonts.end(), fontName) != fonts.end();
    }
    int32_t shadeColor(int32_t colour, int16_t offset) override {
        return config::defaultShadeColor(colour, offset);
    }
    void loadMIDIOutFixeddatas() override {
        ++midiFixedLoads;
        if (failMidiFixedLoad)
            throw std::runtime_error("MIDI output table unreadable");
    }
    void prepareSettingsWindow() override { ++settingsPrepared; }
    int threadLocale() override { return locale; }
    std::string today() override { return date; }

    bool everyFont = false;
    std::vector<std::string> fonts;
    int locale = 1033;
    std::string date = "2026-12-16";
    int midiFixedLoads = 0;
    bool failMidiFixedLoad = false; // a step that ends the load half way
    int settingsPrepared = 0;
};

} // namespace sr::testing

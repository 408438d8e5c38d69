#pragma once
// What the settings load needs from other subsystems: the main window's font and colour helpers,
// the MIDI fixed-port table, the settings window's preparation, the system locale and today's date.
// Those subsystems replace the defaults when they start; the defaults do what the program needs
// without them (nothing is faked: a hook without an owner yet does nothing).
#include <cstdint>
#include <functional>
#include <string>

namespace sr::config {

struct LoadHooks {
    std::function<bool(const std::string& fontName)> fontExists;
    std::function<int32_t(int32_t colour, int16_t offset)> shadeColor;
    std::function<void()> loadMIDIOutFixeddatas;
    // Loads the settings window hidden and fills the controls the load prepares.
    std::function<void()> prepareSettingsWindow;
    // The thread locale as a Windows locale id (1036 for French).
    std::function<int()> threadLocale;
    // Today as "YYYY-mm-dd".
    std::function<std::string()> today;
};

LoadHooks& loadHooks();

// The defaults of the hooks.
bool defaultFontExists(const std::string& fontName);
int32_t defaultShadeColor(int32_t colour, int16_t offset);
int defaultThreadLocale();

} // namespace sr::config

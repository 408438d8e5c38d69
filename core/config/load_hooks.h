#pragma once
// What the settings load needs from other subsystems: the main window's font and colour helpers,
// the MIDI fixed-port table, the settings window's preparation, the system locale and today's date.
// The program implements it and hands it to the load; without the program the load is handed the plain
// implementation below, which does what the load needs without those subsystems (nothing is faked: the
// MIDI table and the settings window are then left alone).
#include <cstdint>
#include <string>

namespace sr::config {

class LoadHooks {
public:
    virtual ~LoadHooks() = default;
    virtual bool fontExists(const std::string& fontName) = 0;
    virtual int32_t shadeColor(int32_t colour, int16_t offset) = 0;
    virtual void loadMIDIOutFixeddatas() = 0;
    // Loads the settings window hidden and fills the controls the load prepares.
    virtual void prepareSettingsWindow() = 0;
    // The thread locale as a Windows locale id (1036 for French).
    virtual int threadLocale() = 0;
    // Today as "YYYY-mm-dd".
    virtual std::string today() = 0;
};

// The defaults.
bool defaultFontExists(const std::string& fontName);
int32_t defaultShadeColor(int32_t colour, int16_t offset);
int defaultThreadLocale();
std::string defaultToday();

class PlainLoadHooks final : public LoadHooks {
public:
    bool fontExists(const std::string& fontName) override { return defaultFontExists(fontName); }
    int32_t shadeColor(int32_t colour, int16_t offset) override { return defaultShadeColor(colour, offset); }
    void loadMIDIOutFixeddatas() override {}
    void prepareSettingsWindow() override {}
    int threadLocale() override { return defaultThreadLocale(); }
    std::string today() override { return defaultToday(); }
};

} // namespace sr::config

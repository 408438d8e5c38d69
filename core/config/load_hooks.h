#pragma once
// What the settings load needs from other subsystems: the main window's font and colour helpers,
// the MIDI fixed-port table, the settings window's preparation, the system locale and today's date.
// The program implements it; until it is installed the load uses the defaults below, which do what the
// load needs without those subsystems (nothing is faked: the MIDI table and the settings window are then
// left alone).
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

// nullptr takes it away (the load uses the defaults again).
void InstallLoadHooks(LoadHooks* hooks);
// The installed implementation, or the defaults.
LoadHooks& loadHooks();
bool LoadHooksInstalled();

// The defaults.
bool defaultFontExists(const std::string& fontName);
int32_t defaultShadeColor(int32_t colour, int16_t offset);
int defaultThreadLocale();
std::string defaultToday();

} // namespace sr::config

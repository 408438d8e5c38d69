#include "core/config/load_hooks.h"

#include <QDate>
#include <QLocale>
#include <algorithm>

#include "platform/os/screen_fonts.h"

namespace sr::config {

bool defaultFontExists(const std::string& fontName) {
    return os::ScreenFontExists(fontName);
}

int32_t defaultShadeColor(int32_t colour, int16_t offset) {
    auto part = [&](int shift) { return std::clamp(((colour >> shift) & 0xFF) + offset, 0, 255); };
    return part(0) | (part(8) << 8) | (part(16) << 16);
}

int defaultThreadLocale() {
    return QLocale::system().language() == QLocale::French ? 1036 : 1033;
}

std::string defaultToday() {
    return QDate::currentDate().toString("yyyy-MM-dd").toStdString();
}

namespace {

class Defaults final : public LoadHooks {
public:
    bool fontExists(const std::string& fontName) override { return defaultFontExists(fontName); }
    int32_t shadeColor(int32_t colour, int16_t offset) override { return defaultShadeColor(colour, offset); }
    void loadMIDIOutFixeddatas() override {}
    void prepareSettingsWindow() override {}
    int threadLocale() override { return defaultThreadLocale(); }
    std::string today() override { return defaultToday(); }
};

LoadHooks* g_installed = nullptr;

} // namespace

void InstallLoadHooks(LoadHooks* hooks) {
    g_installed = hooks;
}

LoadHooks& loadHooks() {
    static Defaults defaults;
    return g_installed != nullptr ? *g_installed : defaults;
}

bool LoadHooksInstalled() {
    return g_installed != nullptr;
}

} // namespace sr::config

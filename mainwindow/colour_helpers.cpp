#include "mainwindow/colour_helpers.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/state_owner.h"
#include "core/text_utils.h"
#include "mainwindow/theme_state.h"

namespace sr::mainwindow {
namespace {

// A hex pair read digit by digit: blanks are skipped, the first other non-digit ends it.
std::int32_t readPair(const std::string& pair) {
    std::int32_t value = 0;
    for (char c : pair) {
        if (c == ' ' || c == '\t' || c == '\n')
            continue;
        const int d = HexDigitValue(c);
        if (d < 0)
            break;
        value = value * 16 + d;
    }
    return value;
}

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

StateOwner<ThemeState>& themeOwner() {
    static StateOwner<ThemeState> o;
    return o;
}

} // namespace

ThemeState& theme() {
    return themeOwner().get();
}
void InstallThemeState(ThemeState* state) {
    themeOwner().install(state);
}
ThemeState* InstalledThemeState() {
    return themeOwner().installed();
}

RGBColor HexToRGB(const std::string& text) {
    std::string t = trimmed(text);
    if (t.size() == 7 && t[0] == '#')
        t = t.substr(1);
    if (t.size() != 6)
        return {};
    return {readPair(t.substr(0, 2)), readPair(t.substr(2, 2)), readPair(t.substr(4, 2))};
}

RGBColor LongToRGB(std::int32_t colour) {
    const auto u = static_cast<std::uint32_t>(colour);
    return {std::int32_t(u & 0xFF), std::int32_t((u >> 8) & 0xFF), std::int32_t((u >> 16) & 0xFF)};
}

std::int32_t ShadeColor(std::int32_t colour, std::int16_t offset) {
    const RGBColor c = LongToRGB(colour);
    const auto clamp = [offset](std::int32_t v) { return std::clamp(v + offset, 0, 255); };
    return clamp(c.R) + clamp(c.G) * 256 + clamp(c.B) * 65536;
}

std::int32_t LabelColourValue(const std::string& text) {
    // Converted once per distinct text, not at every repaint.
    static std::map<std::string, std::int32_t> converted;
    const auto it = converted.find(text);
    if (it != converted.end())
        return it->second;
    const double n = config::SettingVariant::fromText(text).toNumber();
    const std::int32_t value =
        std::isfinite(n) && n >= -2147483648.0 && n <= 2147483647.0 ? std::int32_t(std::llround(n)) : 0;
    if (converted.size() > 64)
        converted.clear();
    converted.emplace(text, value);
    return value;
}

namespace {
std::int32_t labelColour(const config::SettingVariant& v) {
    if (v.isNumber)
        return std::isfinite(v.number) ? std::int32_t(std::llround(v.number)) : 0;
    return LabelColourValue(v.text);
}
} // namespace

audio::ForeColourRule CurrentForeColourRule() {
    const config::Settings& s = config::settings();
    audio::ForeColourRule r;
    r.darkMode = s.DarkMode != 0;
    r.themeBack = theme().ThemeBackColor;
    r.themeFore = theme().ThemeForeColor;
    r.darkFore = s.DarkForeColor;
    r.colForeCB = s.ColForeCB;
    r.colForeCBDM = s.ColForeCBDM;
    r.labelColour = labelColour(s.JLabelFontColor);
    r.labelColourCB = labelColour(s.JLabelFontColorCB);
    r.brightThresh = s.BrightThresh;
    return r;
}

std::int32_t GetForeColor(std::int32_t background, const std::string& kind) {
    return TrapOr("GetForeColor (mainwindow/colour_helpers.cpp)", 0,
                  [&] { return sr::audio::GetForeColor(background, kind, CurrentForeColourRule()); });
}

} // namespace sr::mainwindow

/*
 * Converts colours between text, packed number and channels, and picks text colours that stand out
 * from a background. CurrentForeColourRule collects the settings and the theme into a
 * ForeColourRule, and GetForeColor then chooses from it by comparing the background's Luminosity
 * with the threshold. Two hex readers exist on purpose of use: HexToRGB accepts partly readable
 * pairs, while FaceColourFor goes through strictHex, where one bad digit makes the whole colour
 * black. LabelColourValue keeps a cache shared by its callers without a lock, so its calls belong
 * on one thread.
 */
#include "mainwindow/colour_helpers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/text_utils.h"
#include "mainwindow/theme_state.h"

namespace sr::mainwindow {
namespace {

// A hex pair read digit by digit: blanks are skipped, the first other non-digit ends it.
std::int32_t readPair(const std::string& pair) {
    // "1G" gives 1, " F" gives 15 and "G1" gives 0: what was read before the bad character counts.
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

// Every one of the six digits must be hex, else the text gives black.
RGBColor strictHex(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    std::string t = text.substr(b, e - b);
    if (t.size() == 7 && t[0] == '#')
        t.erase(0, 1);
    // The digits are checked before std::stoi runs, because stoi would accept "1G" as 1 and throw
    // on "GG".
    if (t.size() != 6 ||
        !std::all_of(t.begin(), t.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return {};
    return {std::stoi(t.substr(0, 2), nullptr, 16), std::stoi(t.substr(2, 2), nullptr, 16),
            std::stoi(t.substr(4, 2), nullptr, 16)};
}

std::string trimmed(const std::string& s) {
    // Strips spaces only, not tabs or line ends as strictHex does. A text of nothing but spaces
    // has to leave early, since substr would throw on npos.
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

} // namespace

RGBColor HexToRGB(const std::string& text) {
    std::string t = trimmed(text);
    if (t.size() == 7 && t[0] == '#')
        t = t.substr(1);
    // The length is tested after the "#" is gone, so the three substr calls stay in range.
    // "#1G20ZZ" passes and gives 1, 32 and 0.
    if (t.size() != 6)
        return {};
    return {readPair(t.substr(0, 2)), readPair(t.substr(2, 2)), readPair(t.substr(4, 2))};
}

RGBColor LongToRGB(std::int32_t colour) {
    // Red sits in the lowest byte: 0x00112233 gives R 51, G 34, B 17. The top byte is dropped, so
    // a system-colour reference is split by its low bytes and not looked up.
    const auto u = static_cast<std::uint32_t>(colour);
    return {std::int32_t(u & 0xFF), std::int32_t((u >> 8) & 0xFF), std::int32_t((u >> 16) & 0xFF)};
}

std::int32_t ShadeColor(std::int32_t colour, std::int16_t offset) {
    const RGBColor c = LongToRGB(colour);
    // Each channel is limited by itself before packing. Red 250 with offset 20 must stop at 255;
    // 270 would carry into green.
    const auto clamp = [offset](std::int32_t v) { return std::clamp(v + offset, 0, 255); };
    return clamp(c.R) + clamp(c.G) * 256 + clamp(c.B) * 65536;
}

std::int32_t FaceColourFor(const std::string& btnCol, int offset, std::int32_t themeBack) {
    // The theme's colour is returned as it is, without the offset.
    if (btnCol == "vbButtonFace")
        return themeBack;
    const RGBColor c = strictHex(btnCol);
    const auto clamp = [offset](std::int32_t v) { return std::clamp(v + offset, 0, 255); };
    return std::int32_t(clamp(c.R) | (clamp(c.G) << 8) | (clamp(c.B) << 16));
}

std::int16_t Luminosity(std::int32_t colour) {
    // Truncating division and a remainder with the dividend's sign: a system-colour reference gives
    // negative components, as the stored values always did.
    const float r = float(colour % 256) / 255.0f;
    const float g = float((colour / 256) % 256) / 255.0f;
    const float b = float((colour / 65536) % 256) / 255.0f;
    const float hi = std::max({r, g, b});
    const float lo = std::min({r, g, b});
    // The mean of the strongest and weakest channel, scaled to 240: pure red gives (1 + 0) / 2 *
    // 240 = 120, white 240, black 0.
    return static_cast<std::int16_t>(std::nearbyint((hi + lo) / 2.0f * 240.0f));
}

std::int32_t GetForeColor(std::int32_t background, const std::string& kind, const ForeColourRule& rule) {
    const bool jingle = kind == "jingle";
    const std::int32_t fallback = jingle ? rule.labelColour : (rule.darkMode ? 0xFFFFFF : 0);
    // A face in the theme's own back colour skips the lightness test and takes the plain colour of
    // the mode.
    if (background == rule.themeBack)
        return fallback;
    // A lightness equal to the threshold counts as dark. With a threshold of 90, pure red (120) is
    // bright and the grey 0x404040 (60) is dark.
    const bool bright = Luminosity(background) > rule.brightThresh;
    if (!rule.darkMode)
        return bright ? (jingle ? rule.labelColour : rule.themeFore)
                      : (jingle ? rule.labelColourCB : rule.colForeCB);
    // Dark mode turns the choice round: here the dark faces take the normal colours and the bright
    // ones the contrast colours.
    return bright ? (jingle ? rule.labelColourCB : rule.colForeCBDM)
                  : (jingle ? rule.labelColour : rule.darkFore);
}

std::pair<std::int32_t, bool> PlayMod2Color(const config::Settings& s, int mode) {
    // When the second value is false the colour 0 carries no meaning; modes outside 1 to 4 end
    // there as well.
    switch (mode) {
    case 1:
        return {s.arColorShaded, true};
    case 2:
        return {s.tcColorShaded, true};
    case 3:
        return {s.psColorShaded, true};
    case 4:
        return {s.nsColorShaded, true};
    default:
        return {0, false};
    }
}

std::int32_t LabelColourValue(const std::string& text) {
    // Converted once per distinct text, not at every repaint.
    static std::map<std::string, std::int32_t> converted;
    const auto it = converted.find(text);
    if (it != converted.end())
        return it->second;
    const double n = config::SettingVariant::fromText(text).toNumber();
    // The range is tested before rounding, so NaN, infinity and numbers too big for 32 bits become
    // 0 instead of an undefined conversion.
    const std::int32_t value =
        std::isfinite(n) && n >= -2147483648.0 && n <= 2147483647.0 ? std::int32_t(std::llround(n)) : 0;
    // Keeps the cache small when many different texts pass through: once it holds 65 entries it is
    // emptied before the next is added.
    if (converted.size() > 64)
        converted.clear();
    converted.emplace(text, value);
    return value;
}

namespace {
std::int32_t labelColour(const config::SettingVariant& v) {
    // A setting already stored as a number needs no parsing and bypasses the cache.
    if (v.isNumber)
        return std::isfinite(v.number) ? std::int32_t(std::llround(v.number)) : 0;
    return LabelColourValue(v.text);
}
} // namespace

ForeColourRule CurrentForeColourRule(const config::Settings& s, const ThemeState& theme) {
    ForeColourRule r;
    r.darkMode = s.DarkMode != 0;
    r.themeBack = theme.ThemeBackColor;
    r.themeFore = theme.ThemeForeColor;
    r.darkFore = s.DarkForeColor;
    r.colForeCB = s.ColForeCB;
    r.colForeCBDM = s.ColForeCBDM;
    // Caption colours are converted here, so the pure GetForeColor compares and returns plain
    // numbers.
    r.labelColour = labelColour(s.JLabelFontColor);
    r.labelColourCB = labelColour(s.JLabelFontColorCB);
    r.brightThresh = s.BrightThresh;
    return r;
}

std::int32_t GetForeColor(const config::Settings& s, const ThemeState& theme, std::int32_t background,
                          const std::string& kind) {
    return TrapOr("GetForeColor (mainwindow/colour_helpers.cpp)", 0,
                  [&] { return GetForeColor(background, kind, CurrentForeColourRule(s, theme)); });
}

} // namespace sr::mainwindow

/*
 * Computes button colours as integers with red in the low byte. FaceColourFor turns a colour text
 * into a face through HexToRgb and ShadeRgb, and GetForeColor picks the text colour for a face by
 * its Luminosity. GetForeColor recognises the theme's face by comparing values, so FaceColourFor
 * has to pass `themeBack` through unshaded.
 */
#include "audio/slot_colours.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/config/settings_values.h"

namespace sr::audio {

void HexToRgb(const std::string& text, int& red, int& green, int& blue) {
    // Black is set first, so the early return below leaves defined values.
    red = green = blue = 0;
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    std::string t = text.substr(b, e - b);
    // The "#" goes only from a text of seven characters; "#12345" keeps it, fails the digit check
    // and gives black.
    if (t.size() == 7 && t[0] == '#')
        t.erase(0, 1);
    // std::stoi throws on text without digits, so this check has to come before the conversions.
    if (t.size() != 6 ||
        !std::all_of(t.begin(), t.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return;
    red = std::stoi(t.substr(0, 2), nullptr, 16);
    green = std::stoi(t.substr(2, 2), nullptr, 16);
    blue = std::stoi(t.substr(4, 2), nullptr, 16);
}

// With 250, 10, 0 and an offset of 20 the parts become 255 (held), 30 and 20, packed as 0x141EFF.
std::int32_t ShadeRgb(int red, int green, int blue, int offset) {
    auto clamp = [offset](int v) { return std::clamp(v + offset, 0, 255); };
    return std::int32_t(clamp(red) | (clamp(green) << 8) | (clamp(blue) << 16));
}

std::int32_t FaceColourFor(const std::string& btnCol, int offset, std::int32_t themeBack) {
    if (btnCol == "vbButtonFace")
        return themeBack;
    int r, g, b;
    HexToRgb(btnCol, r, g, b);
    return ShadeRgb(r, g, b, offset);
}

std::int16_t Luminosity(std::int32_t colour) {
    // Truncating division and a remainder with the dividend's sign: a system-colour reference gives
    // negative components, as the stored values always did.
    const float r = float(colour % 256) / 255.0f;
    const float g = float((colour / 256) % 256) / 255.0f;
    const float b = float((colour / 65536) % 256) / 255.0f;
    const float hi = std::max({r, g, b});
    const float lo = std::min({r, g, b});
    // Pure red (0x0000FF) has a highest part of 1 and a lowest of 0, which gives 120; white gives
    // 240.
    return static_cast<std::int16_t>(std::nearbyint((hi + lo) / 2.0f * 240.0f));
}

std::int32_t GetForeColor(std::int32_t background, const std::string& kind, const ForeColourRule& rule) {
    const bool jingle = kind == "jingle";
    const std::int32_t fallback = jingle ? rule.labelColour : (rule.darkMode ? 0xFFFFFF : 0);
    // A button colour that happens to equal the theme's face takes this way too, whatever its
    // brightness.
    if (background == rule.themeBack)
        return fallback;
    // A face exactly at the threshold counts as dark.
    const bool bright = Luminosity(background) > rule.brightThresh;
    if (!rule.darkMode)
        return bright ? (jingle ? rule.labelColour : rule.themeFore)
                      : (jingle ? rule.labelColourCB : rule.colForeCB);
    // Dark mode swaps the jingle pair: `labelColourCB` goes on bright faces and `labelColour` on
    // dark ones.
    return bright ? (jingle ? rule.labelColourCB : rule.colForeCBDM)
                  : (jingle ? rule.labelColour : rule.darkFore);
}

std::pair<std::int32_t, bool> PlayMod2Color(int mode) {
    const config::Settings& s = config::settings();
    switch (mode) {
    case 1:
        return {s.arColorShaded, true};
    case 2:
        return {s.tcColorShaded, true};
    case 3:
        return {s.psColorShaded, true};
    case 4:
        return {s.nsColorShaded, true};
    // A mode outside 1 to 4 is hidden like mode 0.
    default:
        return {0, false};
    }
}

} // namespace sr::audio

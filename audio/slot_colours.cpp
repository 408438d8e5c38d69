#include "audio/slot_colours.h"

#include <algorithm>
#include <cctype>

#include "core/config/settings_values.h"

namespace sr {

void HexToRgb(const std::string& text, int& red, int& green, int& blue) {
    red = green = blue = 0;
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    std::string t = text.substr(b, e - b);
    if (t.size() == 7 && t[0] == '#')
        t.erase(0, 1);
    if (t.size() != 6 ||
        !std::all_of(t.begin(), t.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return;
    red = std::stoi(t.substr(0, 2), nullptr, 16);
    green = std::stoi(t.substr(2, 2), nullptr, 16);
    blue = std::stoi(t.substr(4, 2), nullptr, 16);
}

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
    default:
        return {0, false};
    }
}

} // namespace sr

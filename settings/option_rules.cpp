/*
 * Holds the calculations behind several options as functions that take plain values and return the
 * result, so the caller applies it. Typed numbers are read through NumberValue and then limited
 * more tightly.
 */
#include "settings/option_rules.h"

#include <algorithm>
#include <cmath>

#include "settings/number_fields.h"

namespace sr::settings {

// Cycles {0, 0}, {1, 0}, {1, 1} and back; other combinations with a nonzero minimalView stay
// unchanged.
ViewState NextView(ViewState now) {
    if (now.minimalView == 0)
        return {1, 0};
    if (now.minimalView == 1 && now.minimalTop == 0)
        return {1, 1};
    if (now.minimalView == 1 && now.minimalTop == 1)
        return {0, 0};
    return now;
}

PaletteListColours PaletteListColoursFor(std::uint8_t darkLstPal, std::uint8_t revLstPalCol,
                                         std::int32_t dispBackCol, std::int32_t palColor) {
    PaletteListColours c =
        darkLstPal == 1 ? PaletteListColours{dispBackCol, palColor} : PaletteListColours{0xFFFFFF, 0x000000};
    if (revLstPalCol == 1)
        std::swap(c.back, c.fore);
    return c;
}

std::optional<std::uint8_t> SearchNumber(const std::string& text) {
    const std::optional<long> v = NumberValue(text);
    // NumberValue accepts signs, so they are refused separately: "+5" and "256" give nothing,
    // "255" passes.
    if (!v || *v < 0 || *v > 255 || text.find_first_of("+-") != std::string::npos)
        return std::nullopt;
    return std::uint8_t(*v);
}

std::optional<std::uint8_t> LabelFontSize(const std::string& text) {
    const std::optional<std::uint8_t> v = SearchNumber(text);
    if (!v)
        return std::nullopt;
    // Holds the size within 1 to 20: 0 becomes 1, 25 becomes 20.
    return std::uint8_t(*v == 0 ? 1 : *v > 20 ? 20 : *v);
}

LabelColours LabelColoursAfterSwitch(bool darkOn, LabelColours now) {
    if (darkOn) {
        if (now.plain == 0)
            now.plain = 0xFFFFFF;
        if (now.coloured == 0xFFFFFF)
            now.coloured = 0;
    } else {
        if (now.plain == 0xFFFFFF)
            now.plain = 0;
        if (now.coloured == 0)
            now.coloured = 0xFFFFFF;
    }
    return now;
}

std::int32_t ForeCBShownAfterSwitch(bool darkOn, std::int32_t colForeCB, std::int32_t colForeCBDM) {
    if (darkOn)
        return colForeCBDM == 0 ? 0xFFFFFF : colForeCBDM;
    return colForeCB == 0xFFFFFF ? 0 : colForeCB;
}

std::uint8_t VUspeedFromSlider(int value) {
    // Slider positions -10 to -1 give speeds 1 to 10.
    return std::uint8_t(std::clamp(value + 11, 1, 10));
}

std::int16_t AutoMixFromSlider(int value) {
    const double steps = std::nearbyint(double(value) / 50.0); // halves to even
    // Rounds to steps of 50, but never below 1: 125 gives 100, 175 gives 200, 0 gives 1.
    return std::int16_t(std::max(1.0, 50.0 * steps));
}

} // namespace sr::settings

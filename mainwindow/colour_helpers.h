#pragma once
// The colour rules of every coloured surface: colour texts and values split into red, green and blue,
// shading by the global offset, HSL lightness on a 0 to 240 scale, the readable text colour for a
// background, and the play-mode LED colour. Colours are 0x00BBGGRR; a value with the top bit set is a
// system-colour reference. The pure forms take everything as arguments (any thread); the others read the
// settings and the theme (UI thread only).
#include <cstdint>
#include <string>
#include <utility>

#include "audio/slot_colours.h"

namespace sr::mainwindow {

struct RGBColor {
    std::int32_t R = 0;
    std::int32_t G = 0;
    std::int32_t B = 0;
    bool operator==(const RGBColor&) const = default;
};

// "#RRGGBB" or "RRGGBB" (trimmed); each pair read up to its first non-hex character; any other length
// gives black.
RGBColor HexToRGB(const std::string& text);
RGBColor LongToRGB(std::int32_t colour);
std::int32_t ShadeColor(std::int32_t colour, std::int16_t offset);
// Luminosity, ForeColourRule and the pure GetForeColor live with the engine's colours.
using sr::audio::GetForeColor;

// The rule of the current settings and theme.
audio::ForeColourRule CurrentForeColourRule();
// kind "jingle" for a jingle caption, "" for any other button.
std::int32_t GetForeColor(std::int32_t background, const std::string& kind);

// A caption colour setting as a number: its text converted once (a text that is no number gives black).
std::int32_t LabelColourValue(const std::string& text);

} // namespace sr::mainwindow

#pragma once
// The colour rules of every coloured surface: colour texts and values split into red, green and blue,
// shading by the global offset, a jingle button's face from its colour text, HSL lightness on a 0 to 240
// scale, the readable text colour for a background, and the play-mode LED colour. Colours are 0x00BBGGRR; a
// value with the top bit set is a system-colour reference. The pure forms take everything as arguments (any
// thread); the others take the settings and the theme (UI thread only).
#include <cstdint>
#include <string>
#include <utility>

namespace sr::config {
struct Settings;
}

namespace sr::mainwindow {

struct ThemeState;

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
// The face colour painted for a button's colour text `btnCol`: `themeBack` for "vbButtonFace", else
// "#RRGGBB" or "RRGGBB" (trimmed, every digit hex; any other text is black) shaded by `offset`.
std::int32_t FaceColourFor(const std::string& btnCol, int offset, std::int32_t themeBack);

// HSL lightness of a colour on a 0 to 240 scale.
std::int16_t Luminosity(std::int32_t colour);

// Everything the text-colour rule reads: the theme and the colour settings.
struct ForeColourRule {
    bool darkMode = false;
    std::int32_t themeBack = 0, themeFore = 0;
    std::int32_t darkFore = 0xFFFFFF, colForeCB = 0xFFFFFF, colForeCBDM = 0;
    std::int32_t labelColour = 0, labelColourCB = 0; // the jingle caption colours
    std::int16_t brightThresh = 90;
};
// The text colour for a face: kind "jingle" for a jingle caption, "" for any other button.
std::int32_t GetForeColor(std::int32_t background, const std::string& kind, const ForeColourRule& rule);

// The rule of these settings and the theme.
ForeColourRule CurrentForeColourRule(const config::Settings& s, const ThemeState& theme);
// kind "jingle" for a jingle caption, "" for any other button.
std::int32_t GetForeColor(const config::Settings& s, const ThemeState& theme, std::int32_t background,
                          const std::string& kind);

// The LED colour and visibility of a play mode (0 global: hidden; 1 to 4 the shaded mode colours).
std::pair<std::int32_t, bool> PlayMod2Color(const config::Settings& s, int mode);

// A caption colour setting as a number: its text converted once (a text that is no number gives black).
std::int32_t LabelColourValue(const std::string& text);

} // namespace sr::mainwindow

#pragma once
// The face colour of a jingle button from its colour text ("#RRGGBB" or "vbButtonFace"), shaded by the
// user's offset, the readable text colour for a face, and the play-mode LED colour. Pure (any thread), but
// PlayMod2Color, which reads the settings (UI thread).
#include <cstdint>
#include <string>
#include <utility>

namespace sr::audio {

// Red, green and blue of "#RRGGBB" or "RRGGBB" (trimmed); any other text gives black.
void HexToRgb(const std::string& text, int& red, int& green, int& blue);
// Each of red, green and blue moved by `offset` and held within 0 to 255 (red in the low byte).
std::int32_t ShadeRgb(int red, int green, int blue, int offset);
// The face colour painted for `btnCol`: `themeBack` for "vbButtonFace", else the shaded colour.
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

// The LED colour and visibility of a play mode (0 global: hidden; 1 to 4 the shaded mode colours).
std::pair<std::int32_t, bool> PlayMod2Color(int mode);

} // namespace sr::audio

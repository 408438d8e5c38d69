#pragma once
// The face colour of a jingle button from its colour text ("#RRGGBB" or "vbButtonFace"), shaded by the
// user's offset. Pure; any thread.
#include <cstdint>
#include <string>

namespace sr {

// Red, green and blue of "#RRGGBB" or "RRGGBB" (trimmed); any other text gives black.
void HexToRgb(const std::string& text, int& red, int& green, int& blue);
// Each of red, green and blue moved by `offset` and held within 0 to 255 (red in the low byte).
std::int32_t ShadeRgb(int red, int green, int blue, int offset);
// The face colour painted for `btnCol`: `themeBack` for "vbButtonFace", else the shaded colour.
std::int32_t FaceColourFor(const std::string& btnCol, int offset, std::int32_t themeBack);

} // namespace sr

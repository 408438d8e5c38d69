#pragma once
// Colours as the program keeps them: 32-bit values in blue-green-red order (0x00BBGGRR, red in the lowest
// byte). A value with the top bit set refers to a system colour (0x8000000F is the button face).
#include <QColor>
#include <cstdint>

namespace sr::ui {

using OleColor = std::int32_t;

constexpr OleColor systemColour(std::uint32_t index) {
    return static_cast<OleColor>(0x80000000u | index);
}

inline constexpr OleColor vbScrollBars = systemColour(0x00);
inline constexpr OleColor vbDesktop = systemColour(0x01);
inline constexpr OleColor vbActiveTitleBar = systemColour(0x02);
inline constexpr OleColor vbMenuBar = systemColour(0x04);
inline constexpr OleColor vbWindowBackground = systemColour(0x05);
inline constexpr OleColor vbWindowFrame = systemColour(0x06);
inline constexpr OleColor vbMenuText = systemColour(0x07);
inline constexpr OleColor vbWindowText = systemColour(0x08);
inline constexpr OleColor vbTitleBarText = systemColour(0x09);
inline constexpr OleColor vbHighlight = systemColour(0x0D);
inline constexpr OleColor vbHighlightText = systemColour(0x0E);
inline constexpr OleColor vbButtonFace = systemColour(0x0F);
inline constexpr OleColor vbButtonShadow = systemColour(0x10);
inline constexpr OleColor vbGrayText = systemColour(0x11);
inline constexpr OleColor vbButtonText = systemColour(0x12);
inline constexpr OleColor vb3DHighlight = systemColour(0x14);
inline constexpr OleColor vbInfoText = systemColour(0x17);
inline constexpr OleColor vbInfoBackground = systemColour(0x18);

inline constexpr OleColor vbBlack = 0x000000;
inline constexpr OleColor vbWhite = 0xFFFFFF;
inline constexpr OleColor vbRed = 0x0000FF;
inline constexpr OleColor vbGreen = 0x00FF00;
inline constexpr OleColor vbBlue = 0xFF0000;
inline constexpr OleColor vbYellow = 0x00FFFF;

constexpr bool isSystemColour(OleColor c) {
    return c < 0;
}

// Components are taken modulo 256, as the toolkit's RGB function does with in-range values.
constexpr OleColor RGB(int red, int green, int blue) {
    return static_cast<OleColor>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr int redOf(OleColor c) {
    return c & 0xFF;
}
constexpr int greenOf(OleColor c) {
    return (c >> 8) & 0xFF;
}
constexpr int blueOf(OleColor c) {
    return (c >> 16) & 0xFF;
}

// A system colour is resolved against the application palette; an unknown index gives the button face.
QColor toQColor(OleColor c);
// Opaque colour to 0x00BBGGRR (alpha dropped).
OleColor fromQColor(const QColor& c);
// A system colour made concrete (0x00BBGGRR); other values are returned with the top byte cleared.
OleColor resolveColour(OleColor c);

} // namespace sr::ui

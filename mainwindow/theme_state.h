#pragma once
// The interface theme the colour rules compare against: the system button face and black in light mode,
// the dark colours in dark mode. Only the dark-mode switch writes it. UI thread only.
#include <cstdint>

namespace sr::mainwindow {

class ThemedWindows;

inline constexpr std::int32_t kSystemButtonFace = static_cast<std::int32_t>(0x8000000Fu);

struct ThemeState {
    std::int32_t ThemeBackColor = kSystemButtonFace;
    std::int32_t ThemeForeColor = 0;
    std::int32_t ThemeBorderColor = 0x808080;
    // The background of the previous switch: toggles that still show it are off (0 before the first).
    std::int32_t PrevBackColor = 0;
    // The other windows that follow the theme (the assembly's); none ends the program naming them.
    ThemedWindows* windows = nullptr;
};

} // namespace sr::mainwindow

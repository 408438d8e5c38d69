#pragma once
// Light and dark mode, and the repaint of every toggle, tool and jingle button after a colour setting
// changed. A toggle or tool button counts as on exactly when its background differs from the theme's.
// UI thread only.
#include <cstdint>
#include <string>

class QWidget;

namespace sr::config {
struct Settings;
}

namespace sr::ui {
class Form;
}

namespace sr::mainwindow {

// The theme colours of a mode: "1" dark, any other number light; a text that is no number throws before
// anything changes.
struct ThemeColours {
    bool dark = false;
    std::int32_t back = 0, fore = 0, border = 0;
};
ThemeColours ThemeColoursFor(const std::string& mode, std::int32_t darkBack, std::int32_t darkFore);

// Windows built elsewhere that follow the theme (null while a window does not exist); the program
// implements it.
class ThemedWindows {
public:
    virtual ~ThemedWindows() = default;
    virtual ui::Form* searchWindow() = 0;
    virtual ui::Form* shortcutList() = 0;
    virtual QWidget* updateWindow() = 0; // loaded when asked for
};
// The assembly puts it into the theme state (ThemeState::windows).

// Sets the theme state and repaints the main window, the search window and the shortcut list.
void SwitchDarkMode(config::Settings& s, const std::string& mode);
// Recomputes the shaded tool colours and repaints the LEDs, the buttons that are on and the jingle
// buttons (their armed-tool colour, or their own colour shaded).
void ReColorizeBtn(config::Settings& s);
// The fifteen shaded colours from the settings and the shade offset.
void ShadeToolColours(config::Settings& s);

} // namespace sr::mainwindow

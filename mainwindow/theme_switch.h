#pragma once
// Light and dark mode, and the repaint of every toggle, tool and jingle button after a colour setting
// changed. A toggle or tool button counts as on exactly when its background differs from the theme's.
// UI thread only.
#include <array>
#include <cstdint>
#include <string>

class QAbstractButton;
class QTextBrowser;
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

// The controls of the windows built elsewhere that the theme and the form filling paint and place, their
// windows' members handed by the program (these windows lie above this layer).
struct SearchWindowControls {
    ui::Form* window = nullptr;
    QWidget *txtJSearch = nullptr, *lstPalRes = nullptr, *lstJingRes = nullptr;
    QWidget *btKbRestore = nullptr, *btKbUpPal = nullptr, *btKbDnPal = nullptr, *btKbEsc = nullptr,
            *btKbSp = nullptr, *btKbBack = nullptr, *btKbUp = nullptr, *btKbGo = nullptr, *btKbDn = nullptr;
    std::array<QWidget*, 27> btKb{}; // the letter keys
};
struct ShortcutListControls {
    ui::Form* window = nullptr;
    QWidget *btOK = nullptr, *picIntContainer = nullptr;
};
struct UpdateWindowControls {
    QWidget* window = nullptr;
    QWidget *btOK = nullptr, *btDownload = nullptr, *btCancel = nullptr, *lblDownload = nullptr,
            *DLmeter = nullptr;
    QAbstractButton* ckCheckUpdate = nullptr;
    QTextBrowser* WebBrowser1 = nullptr;
};

// Windows built elsewhere that follow the theme (a null window while it does not exist); the program
// implements it.
class ThemedWindows {
public:
    virtual ~ThemedWindows() = default;
    virtual SearchWindowControls searchWindow() = 0;
    virtual ShortcutListControls shortcutList() = 0;
    virtual UpdateWindowControls updateWindow() = 0; // loaded when asked for
};
// The assembly puts it into the theme state (ThemeState::windows); none there ends the program naming it.

// Sets the theme state and repaints the main window, the search window and the shortcut list.
void SwitchDarkMode(config::Settings& s, const std::string& mode);
// Recomputes the shaded tool colours and repaints the LEDs, the buttons that are on and the jingle
// buttons (their armed-tool colour, or their own colour shaded).
void ReColorizeBtn(config::Settings& s);
// The fifteen shaded colours from the settings and the shade offset.
void ShadeToolColours(config::Settings& s);

} // namespace sr::mainwindow

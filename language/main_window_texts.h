#pragma once
// The main window's block of LnStrings: its context menu, labels, status line, tab buttons, panel
// buttons and toggles, and the date display's day and month names. Some captions depend on the
// program's state at the time of the call (auto-mix mode, shut-down at exit, the external source
// playing, the time-announce file missing at start-up).
//
// Thread contract: user-interface thread only.
#include <functional>

#include "platform/ui/colour.h"

namespace sr::language {

class TextTargets;

// What the block reads of the program's state beyond the settings values. The defaults read start-up's
// program values and take the light theme's button face as the interface background; the main window
// replaces themeBackColor with its theme's colour.
struct MainTextState {
    std::function<bool()> mainNotReady;       // start-up has not finished yet
    std::function<bool()> timeAnnouncerFound; // the time-announce sound file exists
    std::function<ui::OleColor()> themeBackColor;
};
MainTextState& mainTextState();
void resetMainTextState();

// Reads the block's keys from LanguageIni's current section, in order, writing each non-empty text into
// its target of `t`. An error (a control refusing its text) is raised at the failing key.
void FillMainWindowTexts(TextTargets& t);

} // namespace sr::language

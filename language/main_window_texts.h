#pragma once
// The main window's block of LnStrings: its context menu, labels, status line, tab buttons, panel
// buttons and toggles, and the date display's day and month names. Some captions depend on the
// program's state at the time of the call (auto-mix mode, shut-down at exit, the external source
// playing, the time-announce file missing at start-up).
//
// Thread contract: user-interface thread only.
#include "platform/ui/colour.h"

namespace sr::language {

class TextTargets;
struct LanguageValues;

// What the block reads of the program's state beyond the settings values; the program implements it.
class MainTextState {
public:
    virtual ~MainTextState() = default;
    virtual bool mainNotReady() = 0;       // start-up has not finished yet
    virtual bool timeAnnouncerFound() = 0; // the time-announce sound file exists
    virtual ui::OleColor themeBackColor() = 0;
};
// `table`'s one (LanguageValues::mainText); a fill before the assembly set it ends the program naming it.
MainTextState& mainTextState(const LanguageValues& table);

// Reads the block's keys from LanguageIni's current section, in order, writing each non-empty text into
// its target of `t`. An error (a control refusing its text) is raised at the failing key.
void FillMainWindowTexts(TextTargets& t);

} // namespace sr::language

#pragma once
// The main window's load: the symbol fonts and captions of its glyph labels and of the symbol buttons of the
// windows loaded with it, the strip's extra members, the list-marker template, the start-up cover, the
// minimum size and the indicators of the jingle-after-announcement button. UI thread only.
#include <string>
#include <vector>

namespace sr::mainwindow {

class frmMain;

// One symbol control of a window loaded with the main window, which lies above this layer and is found by
// its name: its window, name and index (-1 none), size in points (0 keeps it), caption (null keeps
// it), whether its caption style becomes plain and whether it is hidden.
struct SymbolControl {
    const char* window;
    const char* name;
    int index;
    double points;
    const char* caption;
    bool plain;
    bool hide;
};
// The other windows' symbol controls of the load, in the order they are set (the main window's own are
// its members); the remaining-time digits are the display's.
const std::vector<SymbolControl>& symbolControls();
// Gives every symbol control of `window` that exists its font, size and caption.
void ApplySymbolFonts(const std::string& window);

// The steps of the main window's load, in order.
void MainFormLoad(frmMain& f);

// The start-up cover: shown in the theme colour over the whole window while start-up lays it out, hidden when
// the splash goes.
void ShowStartupCover();
void HideStartupCover();

} // namespace sr::mainwindow

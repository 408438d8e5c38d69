#pragma once
// The main window's design: the frames the layout places, the satellites' templates of slot 0, and the
// controls around the grid. UI thread only.
#include "mainwindow/main_controls.h"

namespace sr::ui {
class Form;
}

namespace sr::mainwindow {

class frmMain;

void BuildMainDesign(frmMain& f);
// The controls around the grid: the panel with the display, the tabs and their contents, the microphone
// frame, the minimal-view strip and the level meters with their frame (also for test windows).
MainControls BuildControlDesign(ui::Form& f);
// The icon font on the glyph labels (after the private fonts are loaded).
void ApplyGlyphFonts(frmMain& f);

} // namespace sr::mainwindow

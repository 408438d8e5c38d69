#pragma once
// The main window's design: the frames the layout places, the satellites' templates of slot 0, and the
// controls of the panel that the layout touches. UI thread only.
namespace sr::mainwindow {

class frmMain;

void BuildMainDesign(frmMain& f);
// The icon font on the glyph labels (after the private fonts are loaded).
void ApplyGlyphFonts(frmMain& f);

} // namespace sr::mainwindow

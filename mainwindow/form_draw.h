#pragma once
// The layout pass of the main window: every control placed again from the window's client size and the
// view settings. "init" also moves controls between containers, sets fonts and glyphs and shows or hides
// whole groups; any other text is a plain relayout. The stages around the grid are in layout_stages.
// UI thread only; the pass pumps events once, as its last step.
#include <string>

namespace sr::config {
struct Settings;
}

namespace sr::mainwindow {

void FormDraw(config::Settings& s, const std::string& drawtype);
// Heights and rows of the hot-jingle buttons and the height of their frame.
void HotJinglesDraw(const config::Settings& s);
// Vertical places, colours and visibility of the LEDs, bars and badges: -1 every slot in use, else one.
void TopLeds(const config::Settings& s, int btn);

} // namespace sr::mainwindow

#pragma once
// The keyboard's way to a jingle: Tab gives the focus to the grid, the hot buttons and each control of the
// tab shown below them in turn (Shift+Tab the other way), the arrow keys move it among the shown buttons of
// its group, and Return fires the focused button (or the tab's focused button or check box) as a click does;
// the Menu key opens the focused button's context menu at the button (Shift+F10 stays the key table's F10).
// None of these is a key of the key table: Space still replays the jingle played last. The buttons take the
// focus from the keyboard only, so the mouse acts as before. UI thread only.
namespace sr::config {
struct Settings;
}
namespace sr::audio {
struct EngineShared;
}

namespace sr::mainwindow {

struct GridMidi;
struct GridState;
struct ThemeState;

// Handles `code` (a key code) with `shift` (the modifier bits) when it is one of the keys above and the
// focus is where that key acts; false leaves the key to the key table. The menu key's press reads the
// settings, the theme, the grid's state and the engine's shared state, and sends the LED texts `midi` reads.
bool GridFocusKey(config::Settings& settings, const ThemeState& theme, GridState& grid,
                  audio::EngineShared& engine, const GridMidi& midi, int code, int shift);
// Tab or Shift+Tab alone on `grid`'s window: the walk reads no settings, so a focus change before the window
// has them walks.
bool GridTabKey(GridState* grid, bool back);

} // namespace sr::mainwindow

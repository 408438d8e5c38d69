#pragma once
// The main window's own state objects, which the assembly builds (a test, its own) and the command that
// loads the window hands it: its handlers and timers keep them.
//
// Thread contract: user-interface thread only.

namespace sr::palette {
struct PaletteFileState;
}

namespace sr::mainwindow {

struct DisplayState;
struct GridState;
struct ModifierState;
struct ThemeState;

struct MainWindowState {
    DisplayState& display;    // the clock's and the display's held presses and phases
    ModifierState& modifiers; // the modifier poll's flags, the selection boxes, the display's notice
    // The palette files' state: palette.ini's object, the pending cut removals, the open palette.
    palette::PaletteFileState& paletteFiles;
    ThemeState& theme; // the colours the dark-mode switch set, which the painting compares against
    GridState& grid;   // the armed tool, the display's countdown, the blink phases, the edits' aims
};

} // namespace sr::mainwindow

#pragma once
// The program's state objects the editing commands and the windows they open act on: app/ builds the
// program's one beside the objects it names, a test from its own. The objects outlive every holder.
// UI thread only.
namespace sr::mainwindow {
struct GridState;
struct GridMidi;
struct ThemeState;
struct ModifierState;
struct MainValues;
} // namespace sr::mainwindow
namespace sr::audio {
struct EngineState;
struct EngineShared;
} // namespace sr::audio
namespace sr::palette {
struct PaletteFileState;
}
namespace sr::config {
struct RunState;
}

namespace sr::editing {

struct EditContext {
    mainwindow::GridState& grid;             // the armed tool, the selection, what the edits aim at
    const mainwindow::ThemeState& theme;     // the faces an idle button and a tool off take
    mainwindow::ModifierState& modifiers;    // the selection boxes and the clip's box state
    const mainwindow::GridMidi& gridMidi;    // the fixed port and whether MIDI input is open
    audio::EngineState& engine;              // the modifier flags, MIDI learn, the playlist switch
    palette::PaletteFileState& paletteFiles; // the open palette, its pending removals, the search index
    config::RunState& run;                   // sr.ini, palette.ini's path, the program folder, whether
                                             // the main window is ready
    // Whether the exit waits for the open palette's name.
    const mainwindow::MainValues& mainValues;
    audio::EngineShared& engineShared; // the engine that opens and empties the edited slots
};

} // namespace sr::editing

/*
 * Keeps the program's long-lived state objects in one struct inside the assembly and gives them
 * out in two ways. The error trap's and the grid's are installed into their subsystems through the
 * kStates table, which also serves the check of what is installed. The others are handed to
 * callers, singly by reference or grouped in a context. The accessors all go through
 * player.one<ProgramState>(), so they reach the same objects, and what they return is valid only
 * while the assembly keeps that struct.
 */
#include "app/program_state.h"

#include "app/assembly.h"
#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/error_trap_state.h"
#include "core/installed.h"
#include "core/startup/startup_hooks.h"
#include "core/startup/startup_windows.h"
#include "editing/clip.h"
#include "editing/edit_context.h"
#include "editing/playlists.h"
#include "editing/relocate.h"
#include "effects/frm_fx.h"
#include "language/language_values.h"
#include "live/live_context.h"
#include "mainwindow/display_layout.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/main_values.h"
#include "mainwindow/modifier_poll.h"
#include "mainwindow/monitor_table.h"
#include "mainwindow/theme_state.h"
#include "mainwindow/window_state.h"
#include "midi/midi_bindings.h"
#include "midi/midi_in_ring.h"
#include "midi/midi_state.h"
#include "palette/palette_links.h"
#include "settings/dialog_state.h"

namespace sr::app {
namespace {

// The members point at each other, so a copied or moved struct would still point into the old one;
// it has to stay where it was built.
struct ProgramState {
    // The body runs once all members are constructed, so the links can be set in any order, such
    // as engine's pointer to settings, which is declared after it.
    ProgramState() {
        engine.settings = &settings;
        settingsDialog.settings = &settings;
        settingsDialog.run = &runState;
        settingsDialog.grid = &grid;
        settingsDialog.timers = &gridTimers;
        settingsDialog.mainValues = &mainValues;
        settingsDialog.theme = &theme;
        settingsDialog.display = &display;
        settingsDialog.engine = &engine;
        midiTables.run = &runState;
        paletteFiles.run = &runState;
        paletteFiles.engine = &engine;
    }
    audio::EngineShared engine;
    midi::MidiTables midiTables;
    midi::MidiControlState midiControl;
    midi::MidiInRing midiInRing;
    editing::Clip clip;
    palette::PaletteFileState paletteFiles;
    config::Settings settings;
    config::RunState runState;
    startup::StartupWindows startupWindows;  // handed, installed nowhere
    language::LanguageValues languageValues; // handed, installed nowhere
    settings::DialogState settingsDialog;    // handed to the dialog by the commands that make or open it
    ErrorTrapState errorTrap;
    mainwindow::GridState grid;
    mainwindow::GridMidi gridMidi;
    mainwindow::GridTimers gridTimers;
    mainwindow::DisplayState display;
    mainwindow::MainValues mainValues;
    mainwindow::ThemeState theme;
    mainwindow::ModifierState modifiers;
    editing::PlaylistState playlists;
    mainwindow::MonitorTable monitors; // handed, installed nowhere
    // What the editing commands act on, handed by the grid's links and the other entries into editing.
    editing::EditContext edit{grid,         theme,    modifiers,  gridMidi, engine.state,
                              paletteFiles, runState, mainValues, engine};
    // What the effects editor acts on, handed by its opening and its start-up fill.
    effects::FxContext effects{engine.slotTable, engine.state, grid, theme, paletteFiles, runState, engine};
};

// Each state object by its check's name, how the assembly installs it and whether it is installed.
struct StateRow {
    const char* name;
    // Given null, it installs a null pointer, which takes the object out of its subsystem.
    void (*install)(ProgramState*);
    bool (*installed)();
};

// Name serves three times, as text and as the ends of two function names: SR_STATE(mainwindow,
// GridState, grid) gives "GridState", mainwindow::InstallGridState with the address of grid, and
// mainwindow::InstalledGridState. The subsystem must therefore name its functions after the type.
// The lambdas capture nothing, which lets them convert to plain function pointers.
#define SR_STATE(ns, Name, member)                                                                           \
    StateRow {                                                                                               \
#Name, [](ProgramState* s) { ns::Install##Name(s ? &s->member : nullptr); },                        \
            [] { return ns::Installed##Name() != nullptr; }        \
    }

const StateRow kStates[] = {
    // those handed in instead are in ProgramStateHanded()
    SR_STATE(sr, ErrorTrapState, errorTrap),
    SR_STATE(mainwindow, GridState, grid),
};

#undef SR_STATE

} // namespace

void InstallProgramState(Assembly& player, std::string_view leaveOut) {
    ProgramState& state = player.one<ProgramState>();
    // The name left out is installed as null rather than skipped, so an earlier installation of it
    // is cleared too. With "GridState" the error trap is installed and the grid is not; the empty
    // default matches no row. The comparison is by text, as leaveOut is a string_view.
    for (const StateRow& row : kStates)
        row.install(row.name == leaveOut ? nullptr : &state);
}

midi::MidiContext ProgramMidi(Assembly& player, midi::MidiActions& actions) {
    // The values below are matched to the context by position, so their order must follow
    // MidiContext.
    ProgramState& state = player.one<ProgramState>();
    audio::EngineShared& engine = state.engine;
    return {state.midiTables, state.midiControl, state.midiInRing,         actions,
            state.settings,   engine.state,      engine.slotTable.jingles, engine.graph};
}

// Asks each subsystem for its own pointer instead of looking into ProgramState, so it needs no
// assembly and shows what is really installed.
std::vector<std::pair<std::string, bool>> ProgramStateInstalled() {
    std::vector<std::pair<std::string, bool>> out;
    for (const StateRow& row : kStates)
        out.emplace_back(row.name, row.installed());
    return out;
}

// Written by hand and not derived from the struct: an object that moves between handing and
// installing has to change both this list and kStates.
std::vector<const char*> ProgramStateHanded() {
    return {"LanguageValues", "StartupWindows", "GridTimers",       "DisplayState",
            "ModifierState",  "GridMidi",       "PaletteFileState", "ThemeState",
            "Settings",       "MainValues",     "RunState",         "EngineShared"};
}

// Changes values inside the existing objects and replaces none of them, so references given out
// earlier stay valid. Of the grid only edits is reset; its other fields keep their values.
void ResetWorkingValues(Assembly& player) {
    ProgramState& state = player.one<ProgramState>();
    state.grid.edits = {};
    state.paletteFiles.PaletteChanged = 0;
    state.mainValues.TimeAnnouncerFound = 0;
    // This value is kept by the editing code and not in ProgramState, so it needs a call of its
    // own.
    editing::ForgetRelocFolder();
}

config::Settings& ProgramSettings(Assembly& player) {
    return player.one<ProgramState>().settings;
}

config::RunState& ProgramRunState(Assembly& player) {
    return player.one<ProgramState>().runState;
}

audio::EngineShared& ProgramEngine(Assembly& player) {
    return player.one<ProgramState>().engine;
}

palette::PaletteFileState& ProgramPaletteFiles(Assembly& player) {
    return player.one<ProgramState>().paletteFiles;
}

editing::Clip& ProgramClip(Assembly& player) {
    return player.one<ProgramState>().clip;
}

editing::PlaylistState& ProgramPlaylists(Assembly& player) {
    return player.one<ProgramState>().playlists;
}

mainwindow::MonitorTable& ProgramMonitors(Assembly& player) {
    return player.one<ProgramState>().monitors;
}

settings::DialogState& ProgramDialogState(Assembly& player) {
    return player.one<ProgramState>().settingsDialog;
}

// Put together at each call, from parts of the engine as well as the whole of it, and from only
// the looks of the palette files.
live::LiveContext ProgramLive(Assembly& player) {
    ProgramState& state = player.one<ProgramState>();
    return {
        state.grid,       state.theme,   state.engine.state, state.engine.graph, state.runState,
        state.mainValues, state.display, state.gridMidi,     state.engine,       state.paletteFiles.looks};
}

// Unlike the live context, this one is built once with the struct, so callers share the same
// object.
const editing::EditContext& ProgramEditing(Assembly& player) {
    return player.one<ProgramState>().edit;
}

const effects::FxContext& ProgramEffects(Assembly& player) {
    return player.one<ProgramState>().effects;
}

language::LanguageValues& ProgramLanguage(Assembly& player) {
    return player.one<ProgramState>().languageValues;
}

startup::StartupWindows& ProgramStartupWindows(Assembly& player) {
    return player.one<ProgramState>().startupWindows;
}

mainwindow::MainWindowState ProgramWindowState(Assembly& player) {
    ProgramState& state = player.one<ProgramState>();
    return {state.display, state.modifiers, state.paletteFiles, state.theme, state.grid};
}

mainwindow::GridState& ProgramGrid(Assembly& player) {
    return player.one<ProgramState>().grid;
}

mainwindow::ThemeState& ProgramTheme(Assembly& player) {
    return player.one<ProgramState>().theme;
}

mainwindow::GridTimers& ProgramGridTimers(Assembly& player) {
    return player.one<ProgramState>().gridTimers;
}

mainwindow::GridMidi& ProgramGridMidi(Assembly& player) {
    return player.one<ProgramState>().gridMidi;
}

mainwindow::MainValues& ProgramMainValues(Assembly& player) {
    return player.one<ProgramState>().mainValues;
}

} // namespace sr::app

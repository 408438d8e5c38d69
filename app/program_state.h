#pragma once
// The subsystems' state objects (the slot table, the engine's shared values, the MIDI fault log ...):
// built once by the assembly and installed into each subsystem.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sr::audio {
struct EngineShared;
}
namespace sr::midi {
class MidiActions;
struct MidiContext;
} // namespace sr::midi
namespace sr::config {
struct Settings;
struct RunState;
} // namespace sr::config
namespace sr::editing {
struct Clip;
struct EditContext;
struct PlaylistState;
} // namespace sr::editing
namespace sr::effects {
struct FxContext;
}
namespace sr::mainwindow {
struct GridState;
struct MainWindowState;
struct GridMidi;
struct GridTimers;
struct MainValues;
struct MonitorTable;
struct ThemeState;
} // namespace sr::mainwindow
namespace sr::settings {
struct DialogState;
}
namespace sr::live {
struct LiveContext;
}
namespace sr::language {
struct LanguageValues;
}
namespace sr::startup {
struct StartupWindows;
}
namespace sr::palette {
struct PaletteFileState;
}

namespace sr::app {

class Assembly;

// Built into `player` at the first call; a later call installs the same objects again. `leaveOut` names
// one object (as ProgramStateInstalled does) to leave uninstalled: the assembly test's proof that a
// missing one ends the program naming it.
void InstallProgramState(Assembly& player, std::string_view leaveOut = {});
// MIDI control's objects of `player`'s state, which no subsystem installs, with `actions`: the assembly
// hands them on.
midi::MidiContext ProgramMidi(Assembly& player, midi::MidiActions& actions);
// Each state object by name, and whether the subsystem has it installed (the assembly's check).
std::vector<std::pair<std::string, bool>> ProgramStateInstalled();
// The state objects the assembly hands in instead of installing them, whose links its check looks at.
std::vector<const char*> ProgramStateHanded();
// The working values of `player`'s grid, edits and palette files back at their start (each start-up).
void ResetWorkingValues(Assembly& player);
// The settings object of `player`'s state, which start-up is handed.
config::Settings& ProgramSettings(Assembly& player);
// The data files' paths and sr.ini's and account.ini's objects of `player`'s state, which start-up binds
// and the settings load and save, the backups and the palette files are handed.
config::RunState& ProgramRunState(Assembly& player);
// The engine's shared state of `player`'s state, handed to the engine's entries by their callers.
audio::EngineShared& ProgramEngine(Assembly& player);
// The palette files' state of `player`'s state, handed to the main window and to the entries that open,
// save or list palettes.
palette::PaletteFileState& ProgramPaletteFiles(Assembly& player);
// The clip of `player`'s state, which the grid's links cut, copy and paste through.
editing::Clip& ProgramClip(Assembly& player);
// The playlists of `player`'s state, handed to start-up's playlist step, the engine's marker, the grid's
// lock check, the jingle menu and the markers' double click.
editing::PlaylistState& ProgramPlaylists(Assembly& player);
// The monitor table of `player`'s state, which start-up builds and the window's position reads.
mainwindow::MonitorTable& ProgramMonitors(Assembly& player);
// The settings dialog's state of `player`'s state, with the program's objects the dialog reads: handed to
// the dialog by each command that makes or opens it.
settings::DialogState& ProgramDialogState(Assembly& player);
// The objects of `player`'s state the live sources, the microphone, the announcement and the devices
// window read and change, handed to their state objects as the assembly builds them.
live::LiveContext ProgramLive(Assembly& player);
// The objects of `player`'s state the editing commands and the windows they open act on, handed by the
// grid's links, the window actions, the menus, the toggles and start-up's editing steps.
const editing::EditContext& ProgramEditing(Assembly& player);
// The objects of `player`'s state the effects editor acts on, handed by its opening and start-up fill.
const effects::FxContext& ProgramEffects(Assembly& player);
// The language table's lists and windows of `player`'s state, handed to LnStrings and the windows'
// registrations.
language::LanguageValues& ProgramLanguage(Assembly& player);
// Start-up's splash and console of `player`'s state, which the start-up hooks are made with.
startup::StartupWindows& ProgramStartupWindows(Assembly& player);
// The main window's own state of `player`'s state (the display's, the modifier keys'), handed to the
// window as it loads and to the links that act on it.
mainwindow::MainWindowState ProgramWindowState(Assembly& player);
// The grid's state and the theme of `player`'s state, which the assembly's links to them hold.
mainwindow::GridState& ProgramGrid(Assembly& player);
mainwindow::ThemeState& ProgramTheme(Assembly& player);
// The grid's timers of `player`'s state, handed to the grid as it attaches, the idle rest and the callers
// that start or stop one.
mainwindow::GridTimers& ProgramGridTimers(Assembly& player);
// The grid's MIDI texts of `player`'s state, bound to MIDI's tables by the assembly and handed to the grid.
mainwindow::GridMidi& ProgramGridMidi(Assembly& player);
// The main window's values of `player`'s state, handed to the main window as it loads and to the grid.
mainwindow::MainValues& ProgramMainValues(Assembly& player);

} // namespace sr::app

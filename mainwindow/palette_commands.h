#pragma once
// The palette commands on the Palettes tab: save and rename in place (the first press of the save
// button opens a name box over the tab, the second press or Enter writes the palette under the typed
// name), new palette, delete palette, the autosave timer, and the search and settings buttons.
// UI thread only.
#include <string>

namespace sr::audio {
struct EngineShared;
}
namespace sr::config {
struct Settings;
}
namespace sr::ui {
class Timer;
}
namespace sr::palette {
struct PaletteFileState;
}

namespace sr::mainwindow {

struct GridState;
struct MainValues;
struct ThemeState;

// mode 2 renames the open palette; any other value saves it. Naming mode arms `grid`'s "sp" tool.
void SavePal(palette::PaletteFileState& files, config::Settings& settings, const ThemeState& theme,
             GridState& grid, const MainValues& values, int mode);
// Leaves naming mode when it is on.
void NotSavePal(const config::Settings& settings, const ThemeState& theme, GridState& grid);
// The steps every way out of naming mode shares: delete and new shown, the save button in its normal
// colours, the hint and the name box hidden, keys previewed again.
void LeaveNamingMode(const config::Settings& settings, const ThemeState& theme, const GridState& grid);
// Naming mode is on: the save button shows the shaded save colour.
bool NamingMode(const config::Settings& settings, const ThemeState& theme, const GridState& grid);
// Keeps the palette list's entry before its question in the values' PalListIndexAtNew, where deleting the
// new palette finds it.
void btNewTog(palette::PaletteFileState& files, config::Settings& settings, GridState& grid,
              audio::EngineShared& engine, MainValues& values);
void btSave_MouseUp(palette::PaletteFileState& files, config::Settings& settings, const ThemeState& theme,
                    GridState& grid, const MainValues& values, int button);
void btDelPal_MouseUp(palette::PaletteFileState& files, config::Settings& settings, GridState& grid,
                      audio::EngineShared& engine, const ThemeState& theme, const MainValues& values,
                      int button);
void btNew_MouseUp(palette::PaletteFileState& files, config::Settings& settings, GridState& grid,
                   audio::EngineShared& engine, MainValues& values, int button);
void btSearch_MouseDown(const GridState& grid, int button);
void btSettings_MouseUp(const GridState& grid, int button);
void txtSave_KeyDown(palette::PaletteFileState& files, config::Settings& settings, const ThemeState& theme,
                     GridState& grid, MainValues& values, int& keyCode, int shift);
// The grid's SaveTimer (`timer`) stops once it has run the pending report; it waits while `grid`'s effects
// edit is open.
void SaveTimer_Timer(const GridState& grid, ui::Timer& timer);

// Why a palette name cannot be a section of palette.ini ("" when it can): brackets, control
// characters or a leading ";". The name is taken trimmed.
std::string PaletteNameProblem(const std::string& trimmedName);

// Before another palette replaces the open one: when the buttons hold unsaved edits, asks as the exit
// does. Yes saves them (an unnamed palette opens the name box instead), No drops them with the cut
// removals their pastes paid for. False when the open palette stays (Cancel, a failed save, naming).
bool SettleUnsavedBeforeSwitch(palette::PaletteFileState& files, config::Settings& settings,
                               const ThemeState& theme, GridState& grid, const MainValues& values);

// Writes the palette under the name typed into the name box and leaves naming mode; false when the
// name was refused (the box stays open for another). When the exit waits for the name (`values`), a
// saved name closes the main window (`grid`'s).
bool SaveUnderTypedName(palette::PaletteFileState& files, config::Settings& settings, const ThemeState& theme,
                        const GridState& grid, const MainValues& values);

} // namespace sr::mainwindow

#pragma once
// The palette list `lstPal`: its refresh from palette.ini, a pick that opens the palette, deletion of
// the selected palette, previous/next with a background loader that starts 100 ms after the last
// step (so quick steps load only the palette reached), the jump to the first or last palette after a
// 500 ms hold, and the rule that keeps the current entry in the middle of the list.
// UI thread only; the loader processes events between slots.
#include <string>

namespace sr::config {
struct Settings;
}
namespace sr::audio {
struct EngineState;
struct EngineShared;
} // namespace sr::audio
namespace sr::ui {
class Timer;
}
namespace sr::palette {
struct PaletteFileState;
}

namespace sr::mainwindow {

struct GridMidi;
struct GridState;
struct GridTimers;
struct MainValues;
struct ThemeState;

// The refresh ends a running relocation search (`grid`'s edits) and hides the selectors.
void lstPalRefresh(palette::PaletteFileState& files, GridState& grid);
// Drops the removals that pending cuts wait to make in the palette's file.
void clearPendingRemovals(palette::PaletteFileState& files);
// A right press offers MIDI learning for the list while MIDI input is up (as `midi` reads it).
void lstPal_MouseDown(const config::Settings& settings, GridState& grid, const GridMidi& midi, int button);
void lstPal_MouseUp(palette::PaletteFileState& files, config::Settings& settings, const ThemeState& theme,
                    GridState& grid, const MainValues& values, int button);
void lstPal_KeyDown(GridState& grid, int& keyCode);
void lstpaldel(palette::PaletteFileState& files, config::Settings& settings, GridState& grid);

// Selects `palette` in the list (no entry when it is not listed) and shows it on the display's line.
void SelectPalette(const GridState& grid, const std::string& palette);
// The centring rule, applied when CenterLstPal is 1.
void CentreList(const GridState& grid);
// The top index that centres `selected` in a list of `listHeight` twips with rows of `itemHeight` twips.
int CentredTopIndex(int selected, double listHeight, double itemHeight);

// Next and previous palette, which restart the grid's palette loader (TimerLoadPal); the buttons' press
// and release (a 500 ms hold on Timerlstpalbot or Timerlstpaltop jumps to the last or first), which send
// the controller's LED texts. Both do nothing while MIDI learning is on; a step with no modifier held
// clears the pending removals.
void evBtDn(palette::PaletteFileState& files, config::Settings& settings, const ThemeState& theme,
            GridState& grid, const MainValues& values, const audio::EngineState& engine, ui::Timer& loader);
void evbtUp(palette::PaletteFileState& files, config::Settings& settings, const ThemeState& theme,
            GridState& grid, const MainValues& values, const audio::EngineState& engine, ui::Timer& loader);
void btDn_MouseDown(palette::PaletteFileState& files, config::Settings& settings, const ThemeState& theme,
                    GridState& grid, const MainValues& values, audio::EngineShared& engine,
                    GridTimers& timers, const GridMidi& midi, int button);
void btUp_MouseDown(palette::PaletteFileState& files, config::Settings& settings, const ThemeState& theme,
                    GridState& grid, const MainValues& values, audio::EngineShared& engine,
                    GridTimers& timers, const GridMidi& midi, int button);
void btDn_MouseUp(audio::EngineShared& engine, GridTimers& timers, const GridMidi& midi, int button);
void btUp_MouseUp(audio::EngineShared& engine, GridTimers& timers, const GridMidi& midi, int button);

// The loader and the holds, each handed its own timer, which it stops.
void TimerLoadPal_Timer(palette::PaletteFileState& files, GridState& grid, ui::Timer& loader,
                        const config::Settings& settings);
void Timerlstpaltop_Timer(palette::PaletteFileState& files, ui::Timer& hold, config::Settings& settings,
                          const ThemeState& theme, GridState& grid, const MainValues& values);
void Timerlstpalbot_Timer(palette::PaletteFileState& files, ui::Timer& hold, config::Settings& settings,
                          const ThemeState& theme, GridState& grid, const MainValues& values);

} // namespace sr::mainwindow

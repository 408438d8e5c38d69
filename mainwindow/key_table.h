#pragma once
// The main window's fixed keyboard shortcuts. The window previews every key and consumes it, so no
// control acts on a key-down (typing reaches the palette-name box only while the window stops
// previewing), except the digits and arrows of a focused time-entry box and the arrows of a focused slider.
// Space plays the jingle started last; Space released replays it in touch mode. UI thread only.

namespace sr::config {
struct RunState;
struct Settings;
} // namespace sr::config
namespace sr::audio {
struct EngineShared;
}
namespace sr::palette {
struct PaletteFileState;
}
namespace sr::ui {
class Timer;
}

namespace sr::mainwindow {

struct GridMidi;
struct GridTimers;
struct MainValues;
struct GridState;
struct ModifierState;
struct ThemeState;

// The keys read and change the settings the window was handed (F10 the hot jingles' place) and play
// through the engine's shared state it was handed; Ctrl+A ticks the selection boxes `modifiers` has shown.
// They change its values (Alt+F9 the button gap; PgUp/PgDn keep the key whose palette change is pending in
// LastPalKey) and start or stop its timers (Alt+F4 TimerShutDown, PgUp/PgDn TimerPgUpDnPalLst).
// A key that plays a jingle sends the LED texts `midi` reads; Alt+C runs the user's script from `run`'s
// program folder.
void frmMain_KeyDown(palette::PaletteFileState& files, config::Settings& settings,
                     const config::RunState& run, const ThemeState& theme, GridState& grid,
                     audio::EngineShared& engine, const ModifierState& modifiers, GridTimers& timers,
                     MainValues& values, const GridMidi& midi, int& keyCode, int shift);
void frmMain_KeyUp(config::Settings& settings, const ThemeState& theme, GridState& grid,
                   audio::EngineShared& engine, const GridMidi& midi, int& keyCode, int shift);
// Plays a slot from the keyboard through the click dispatcher (an armed tool or a held modifier apply).
void PlayJing(config::Settings& settings, const ThemeState& theme, GridState& grid,
              audio::EngineShared& engine, const GridMidi& midi, int slot);
// TimerPgUpDnPalLst (`timer`): clears the values' LastPalKey and stops.
void TimerPgUpDnPalLst_Timer(ui::Timer& timer, MainValues& values);

} // namespace sr::mainwindow

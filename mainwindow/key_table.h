#pragma once
// The main window's fixed keyboard shortcuts. The window previews every key and consumes it, so no
// control acts on a key-down (typing reaches the palette-name box only while the window stops
// previewing), except the digits and arrows of a focused time-entry box and the arrows of a focused slider.
// Space plays the jingle started last; Space released replays it in touch mode. UI thread only.

namespace sr::config {
struct Settings;
}
namespace sr::audio {
struct EngineShared;
}

namespace sr::mainwindow {

struct ModifierState;

// The key code of the last PgUp/PgDn that changed the palette; 0 when none is pending.
int& LastPalKey();

// The keys read and change the settings the window was handed (F10 the hot jingles' place) and play
// through the engine's shared state it was handed; Ctrl+A ticks the selection boxes `modifiers` has shown.
void frmMain_KeyDown(config::Settings& settings, audio::EngineShared& engine, const ModifierState& modifiers,
                     int& keyCode, int shift);
void frmMain_KeyUp(config::Settings& settings, audio::EngineShared& engine, int& keyCode, int shift);
// Plays a slot from the keyboard through the click dispatcher (an armed tool or a held modifier apply).
void PlayJing(config::Settings& settings, audio::EngineShared& engine, int slot);
// TimerPgUpDnPalLst: clears LastPalKey and stops.
void TimerPgUpDnPalLst_Timer();

} // namespace sr::mainwindow

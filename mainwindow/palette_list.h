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
}

namespace sr::mainwindow {

void lstPalRefresh();
// Drops the removals that pending cuts wait to make in the palette's file.
void clearPendingRemovals();
void lstPal_MouseDown(const config::Settings& settings, int button);
void lstPal_MouseUp(config::Settings& settings, int button);
void lstPal_KeyDown(int& keyCode);
void lstpaldel(config::Settings& settings);

// Selects `palette` in the list (no entry when it is not listed) and shows it on the display's line.
void SelectPalette(const std::string& palette);
// The centring rule, applied when CenterLstPal is 1.
void CentreList();
// The top index that centres `selected` in a list of `listHeight` twips with rows of `itemHeight` twips.
int CentredTopIndex(int selected, double listHeight, double itemHeight);

// Next and previous palette; the buttons' press and release (a 500 ms hold jumps to the last or first).
// Both do nothing while MIDI learning is on; a step with no modifier held clears the pending removals.
void evBtDn(config::Settings& settings, const audio::EngineState& engine);
void evbtUp(config::Settings& settings, const audio::EngineState& engine);
void btDn_MouseDown(config::Settings& settings, const audio::EngineState& engine, int button);
void btUp_MouseDown(config::Settings& settings, const audio::EngineState& engine, int button);
void btDn_MouseUp(const audio::EngineState& engine, int button);
void btUp_MouseUp(const audio::EngineState& engine, int button);

void TimerLoadPal_Timer(const config::Settings& settings);
void Timerlstpaltop_Timer(config::Settings& settings);
void Timerlstpalbot_Timer(config::Settings& settings);

} // namespace sr::mainwindow

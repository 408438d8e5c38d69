#pragma once
// STOP ALL (button, Esc, MIDI) and the four panel tabs. UI thread only.
#include <array>

#include "audio/jingle_slot.h"

namespace sr::config {
struct Settings;
}
namespace sr::audio {
struct EngineState;
struct EngineShared;
} // namespace sr::audio

namespace sr::mainwindow {

struct GridMidi;
struct GridState;
struct ThemeState;

// Stops every live slot of `jingles` at once, then the time announcement, the jingle after it and the
// external source; nothing while MIDI learning is on.
void evStop(const config::Settings& settings, const ThemeState& theme, GridState& grid,
            const audio::EngineState& engine,
            const std::array<audio::JingleSlot, audio::kSlotCount>& jingles);
// The button's press and release send the controller's LED texts that `midi` reads.
void btStop_MouseDown(const config::Settings& settings, const ThemeState& theme, GridState& grid,
                      const audio::EngineShared& engine, const GridMidi& midi, int button);
void btStop_MouseUp(const audio::EngineShared& engine, const GridMidi& midi, int button);

// Tab button press: disarms every tool of `grid`, then shows tab n.
void ckTab_MouseDown(config::Settings& settings, const ThemeState& theme, GridState& grid, int n);
// Shows tab n of `grid`'s window (nothing in minimal view).
void ChangeTab(config::Settings& settings, GridState& grid, int n);

} // namespace sr::mainwindow

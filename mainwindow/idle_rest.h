#pragma once
// An idle player costs next to nothing. Once the refresh tick has found the grid idle for a while (nothing
// plays, blinks, fades or ducks), the grid's fast timers rest: the refresh tick slows to one full pass a
// second, and the meters, the LED fade and the loop-LED flash stop while they have nothing to show. What
// can change the screen wakes them at once: a mouse press or release, a key, a wheel turn, a drop, a call
// queued from another thread, and any change of a channel's play state (looked at each time the event loop
// is about to sleep). The one-a-second pass wakes them too when it finds something to do.
// The modifier keys are followed from input events (their key presses and releases, and the state every
// mouse event carries); the 80 ms poll through the display server runs only while a modifier is held.
// UI thread only.
#include <cstdint>

namespace sr::audio {
struct EngineShared;
}
namespace sr::config {
struct RunState;
struct Settings;
} // namespace sr::config

namespace sr::mainwindow {

struct GridState;
struct ModifierState;
struct ThemeState;

// The grid must have been found idle this long before the timers rest.
inline constexpr int kIdleSettleMs = 2000;
// The refresh tick's interval while it rests.
inline constexpr int kRestingRefreshMs = 1000;

// Which timers rest and since when the grid has been idle: part of the grid's timers (GridTimers::rest).
struct IdleRestState {
    bool installed = false, ended = false;
    std::int64_t idleSince = -1; // tick count from which every refresh tick found the grid idle
    bool refresh = false, meters = false, fade = false, flash = false, place = false;
    bool modifiersRead = false;   // the flags and the hint line have been set once from the keys held
    unsigned long long audio = 0; // the play-state count last seen
    const config::Settings* settings = nullptr; // handed by the install
    const config::RunState* run = nullptr;      // start-up's progress, handed by the install
    audio::EngineShared* engine = nullptr;      // the slots and modifier flags, handed by the install
    const ThemeState* theme = nullptr;          // handed by the install
    GridState* grid = nullptr;                  // the grid's state, handed by the install
    ModifierState* modifiers = nullptr;         // the window's, handed by the install
};

struct GridTimers;

// Installs the wake-ups of `timers` (the filter is made once per application and follows the timers of
// the last install, which must outlive its events) and the modifier following, which read `settings`,
// `run` and `engine`, `theme` and `grid` and keep the window's `modifiers`.
void InstallIdleRest(const config::Settings& settings, const config::RunState& run,
                     audio::EngineShared& engine, const ThemeState& theme, GridState& grid,
                     ModifierState& modifiers, GridTimers& timers);
bool IdleRestInstalled(const IdleRestState& rest);
// Every resting timer back to its running pace; the settle time counts afresh.
void WakeIdleTimers(GridTimers& timers);
// The window closes: nothing rests or wakes from now on.
void EndIdleRest(IdleRestState& rest);
// Whether any of the grid's timers rests now.
bool IdleTimersResting(const IdleRestState& rest);

// After each refresh tick (the wiring calls it): rests the timers once the grid has been idle long enough,
// wakes them when the tick found something to do.
void AfterRefreshTick(GridTimers& timers);
// After each look at the modifier keys: the poll runs while one is held and stops once none is.
void AfterModifierLook(GridTimers& timers);

} // namespace sr::mainwindow

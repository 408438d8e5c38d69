#pragma once
// The display-and-button refresh tick: every slot's button painted for its channel's state (playing,
// idle, file missing), the remaining-time bars, the end of play noticed (play state and effects reset,
// the LED message of an available button, the reload of a slot flagged for it), then the time
// announcement's buttons, the big remaining-time display, the end warning and ducking by time.
// UI thread only; the channel states are read from the audio layer.
#include <QPointer>
#include <array>
#include <cstdint>
#include <string>

#include "audio/jingle_slot.h"
#include "audio/late_periods.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/lv_button.h"
#include "platform/ui/picture_box.h"

namespace sr::config {
struct RunState;
struct Settings;
} // namespace sr::config
namespace sr::palette {
struct SlotLooks;
}
namespace sr::audio {
struct EngineShared;
}

namespace sr::mainwindow {

struct DisplayState;

// The controls the tick paints for one slot. The tick visits every slot 10 to 100 times a second, so
// they are looked up by name once and again only after the window's controls changed.
struct SlotControls {
    QPointer<ui::lvButtons_H> button;
    QPointer<ui::PictureBox> remaining, loop, sequence, effects, playlistFace, numberFace;
    QPointer<ui::Label> playlistText, numberText;
};
struct SlotControlCache {
    std::array<SlotControls, audio::kSlotCount> cache;
    std::array<bool, audio::kSlotCount> found{};
    std::uint64_t generation = 0; // the control tree's generation the lookups belong to
    const ui::Form* form = nullptr;
};

// What a pass over idle slots reads. While every slot was idle at the last pass, that pass changed
// nothing and none of this has changed since, another pass would find every button as it is and change
// nothing again: it is left out, so that an idle player does not touch every control many times a
// second. A full pass still runs once a second, for changes no counter sees.
struct SlotKey {
    audio::StreamHandle play = 0;
    std::uint8_t exists = 0, state = 0, pressed = 0;
    std::int16_t playing = 0, missing = 0, decodeFailed = 0, reload = 0;
    std::int32_t face = 0, text = 0;
    std::string colour;
    bool operator==(const SlotKey&) const = default;
};
struct IdleKey {
    unsigned long long audio = 0;
    std::uint64_t paint = 0, controls = 0;
    const ui::Form* form = nullptr;
    std::int32_t theme = 0, lp = 0, sq = 0, fx = 0;
    int toolArmed = 0, blinkTest = 0, last = 0, startupDone = 0;
    std::array<SlotKey, audio::kSlotCount> slot;
    bool operator==(const IdleKey&) const = default;
};
struct IdlePass {
    bool settled = false;
    std::int64_t at = 0; // tick count of the last full pass
    IdleKey key;
};

// What the tick keeps from one tick to the next: part of the grid's timers (GridTimers::refreshTick).
struct RefreshTickState {
    SlotControlCache controls;
    IdlePass idle;
    bool foundIdle = false; // see RefreshFoundIdle
    audio::LatePeriodWatch latePeriods;
};

struct GridState;
struct GridTimers;
struct ThemeState;

// The tick of the grid's TimerDispAndJButtons, on the timers it belongs to (it keeps its memory in them and
// starts and stops the warning blink and the idle clock), over the grid's state `grid`. `d` is the
// window's: the tick leaves the idle clock there. An idle button gets its face and text from `looks`.
// Until `run` says start-up has run, no slot is announced to the controller as available.
void TimerDispAndJButtons_Timer(const config::Settings& s, const config::RunState& run,
                                const ThemeState& theme, GridState& grid, audio::EngineShared& engine,
                                DisplayState& d, GridTimers& timers, const palette::SlotLooks& looks);

// Whether the last tick found the grid idle: nothing plays or blinks, no announcement, external source,
// ducking or warning runs, and the slot pass had nothing left to change.
bool RefreshFoundIdle(const RefreshTickState& tick);

// Width of a remaining-time bar in twips: t / D of the button's inner width, to the nearest twip and
// down to a whole pixel (15 twips). A playable duration of 0 or less gives an empty bar.
std::int32_t RemainingBarWidth(double remaining, double duration, double buttonWidth);

// Seconds as the tick counts them: rounded to hundredths, and 0 below 0.1 s.
double TickSeconds(double seconds);

} // namespace sr::mainwindow

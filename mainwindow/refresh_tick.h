#pragma once
// The display-and-button refresh tick: every slot's button painted for its channel's state (playing,
// idle, file missing), the remaining-time bars, the end of play noticed (play state and effects reset,
// the LED message of an available button, the reload of a slot flagged for it), then the time
// announcement's buttons, the big remaining-time display, the end warning and ducking by time.
// UI thread only; the channel states are read from the audio layer.
#include <cstdint>

namespace sr::mainwindow {

void TimerDispAndJButtons_Timer();

// Whether the last tick found the grid idle: nothing plays or blinks, no announcement, external source,
// ducking or warning runs, and the slot pass had nothing left to change.
bool RefreshFoundIdle();

// Width of a remaining-time bar in twips: t / D of the button's inner width, to the nearest twip and
// down to a whole pixel (15 twips). A playable duration of 0 or less gives an empty bar.
std::int32_t RemainingBarWidth(double remaining, double duration, double buttonWidth);

// Seconds as the tick counts them: rounded to hundredths, and 0 below 0.1 s.
double TickSeconds(double seconds);

} // namespace sr::mainwindow

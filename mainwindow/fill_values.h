#pragma once
// Settings values taken one by one where the window filling would break on them: a window state outside
// 0 to 2 means maximised, a timer interval from a speed is never below 10 ms (0 stays: stopped).
// Pure; any thread.
#include <cstdint>

namespace sr::mainwindow {

// The stored WinState as the window takes it: 0 normal, 1 minimised, 2 maximised; anything else 2.
int FillWinState(int stored);
// An interval in ms derived from a speed setting (110 - Dispspeed for the display refresh): 0 means the
// timer is stopped; any other value is held at 10 ms and more.
int TimerIntervalMs(int derived);

} // namespace sr::mainwindow

/*
 * Holds stored numbers in range: state 5 becomes 2, interval 3 becomes 10 and 70000 becomes 65535.
 */
#include "mainwindow/fill_values.h"

#include <algorithm>

namespace sr::mainwindow {

int FillWinState(int stored) {
    return stored >= 0 && stored <= 2 ? stored : 2;
}

int TimerIntervalMs(int derived) {
    return derived == 0 ? 0 : std::clamp(derived, 10, 65535);
}

} // namespace sr::mainwindow

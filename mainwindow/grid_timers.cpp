#include "mainwindow/grid_timers.h"

#include <algorithm>
#include <cmath>

namespace sr::mainwindow {

int RefreshInterval(int dispspeed) {
    return 110 - std::clamp(dispspeed, 10, 100);
}

int WarnBlinkInterval(int blinkWarn) {
    if (blinkWarn <= 0)
        return 0;                                                   // stopped
    return int(std::nearbyint(10000.0 / std::min(blinkWarn, 100))); // halves to even, as the toolkit rounds
}

} // namespace sr::mainwindow

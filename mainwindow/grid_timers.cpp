#include "mainwindow/grid_timers.h"

#include <algorithm>
#include <cmath>

namespace sr::mainwindow {
namespace {

GridTimers* g_installed = nullptr;

} // namespace

GridTimers& gridTimers() {
    if (g_installed)
        return *g_installed;
    // Not the usual StateOwner: its own object would be torn down at exit, after the application.
    static GridTimers* own = new GridTimers(); // lives to the end of the program, like the window's timers
    return *own;
}
void InstallGridTimers(GridTimers* timers) {
    g_installed = timers;
}
GridTimers* InstalledGridTimers() {
    return g_installed;
}

int RefreshInterval(int dispspeed) {
    return 110 - std::clamp(dispspeed, 10, 100);
}

int WarnBlinkInterval(int blinkWarn) {
    if (blinkWarn <= 0)
        return 0;                                                   // stopped
    return int(std::nearbyint(10000.0 / std::min(blinkWarn, 100))); // halves to even, as the toolkit rounds
}

} // namespace sr::mainwindow

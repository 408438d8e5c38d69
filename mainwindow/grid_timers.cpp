#include "mainwindow/grid_timers.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "core/installed.h"

namespace sr::mainwindow {
namespace {

GridTimers* g_installed = nullptr;

} // namespace

GridTimers& gridTimers() {
    if (g_installed == nullptr) [[unlikely]]
        NoInstalledState(typeid(GridTimers).name());
    return *g_installed;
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

/*
 * Holds the installed StartupWindows pointer in one function-local owner; startupWindows needs an
 * earlier install, while InstalledStartupWindows may return null and suits a check.
 */
#include "core/startup/startup_windows.h"

#include "core/state_owner.h"

namespace sr::startup {
namespace {

StateOwner<StartupWindows>& owner() {
    static StateOwner<StartupWindows> o;
    return o;
}

} // namespace

void InstallStartupWindows(StartupWindows* windows) {
    owner().install(windows);
}
StartupWindows* InstalledStartupWindows() {
    return owner().installed();
}
StartupWindows& startupWindows() {
    return owner().get();
}

} // namespace sr::startup

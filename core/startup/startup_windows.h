#pragma once
// Where start-up keeps its two windows for the run, the splash and the debug console, each made at its
// first use. app/ builds the program's one and installs it before start-up runs; tests install fresh ones.
//
// Thread contract: user-interface thread only.
#include <QPointer>

namespace sr::startup {

class ConsoleWindow;
class SplashWindow;
class SplashUnloadHandler;

// Each pointer follows its window when something else deletes it.
struct StartupWindows {
    QPointer<ConsoleWindow> console;
    QPointer<SplashWindow> splash;
    // Told when the splash unloads (set by start-up's Main); nullptr: nobody is told.
    SplashUnloadHandler* splashUnloaded = nullptr;
};

// nullptr takes it away.
void InstallStartupWindows(StartupWindows* windows);
StartupWindows* InstalledStartupWindows();
// The installed windows.
StartupWindows& startupWindows();

} // namespace sr::startup

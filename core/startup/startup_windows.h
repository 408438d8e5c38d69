#pragma once
// Where start-up keeps its two windows for the run, the splash and the debug console, each made at its
// first use. app/ builds the program's one and hands it to the start-up hooks it installs, through which
// start-up and the console's writers reach it; the plain hooks keep their own.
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

} // namespace sr::startup

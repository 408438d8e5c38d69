#pragma once
// The main window's timers that the live grid runs, with their designed intervals and states. The
// handlers are attached by the wiring; tests drive them on the toolkit's manual clock or call the
// handlers directly. UI thread only.
#include "mainwindow/idle_rest.h"
#include "mainwindow/refresh_tick.h"
#include "platform/ui/timer.h"

namespace sr::mainwindow {

struct GridTimers {
    ui::Timer TimerDispAndJButtons{nullptr, 90, false};
    ui::Timer TimerWarnBlink{nullptr, 500, false};
    ui::Timer TimerControlFlash{nullptr, 500, false};
    ui::Timer TimerFadeOutLED{nullptr, 100, false};
    ui::Timer TimerNotif{nullptr, 750, false};
    ui::Timer TimerIdleClock{nullptr, 2000, false};
    ui::Timer TimerClock{nullptr, 1000, false};
    ui::Timer TimerReleaseSep{nullptr, 500, false};
    ui::Timer TimerTimeAndTA{nullptr, 1000, false}; // on once the window is attached
    ui::Timer TimerLoadPal{nullptr, 100, false};
    ui::Timer Timerlstpaltop{nullptr, 500, false};
    ui::Timer Timerlstpalbot{nullptr, 500, false};
    ui::Timer TimerShutDown{nullptr, 2000, false};
    ui::Timer TimerMainPos{nullptr, 500, false};
    ui::Timer TimerVU{nullptr, 40, false}; // the level meters
    ui::Timer TimerKeyModifiers{nullptr, 80, false};
    ui::Timer TimerPgUpDnPalLst{nullptr, 10, false};
    ui::Timer SaveTimer{nullptr, 50, false};
    ui::Timer TimerVUFD{nullptr, 10, false}; // the meters' falling residual
    RefreshTickState refreshTick;            // what TimerDispAndJButtons keeps from one tick to the next
    IdleRestState rest;                      // which of these timers rest
};

// The run-time intervals the settings give, from speeds held to their scales: 110 - Dispspeed (10 to 100)
// ms for the refresh tick, 10000 / BlinkWarn (up to 100) ms for the warning blink, 0 (never ticks) while
// BlinkWarn is 0.
int RefreshInterval(int dispspeed);
int WarnBlinkInterval(int blinkWarn);

} // namespace sr::mainwindow

#pragma once
// The clock on the big display and the date and time lines: in minimal view, two seconds after the last
// jingle ended the digits show the time of day with blinking separators (and, with the date option, the
// date at :11 to :13 and :41 to :43); holding the display shows the date, holding the announcement
// indicator the next announcement time. The 1 s time tick writes the date and time lines in the chosen
// formats with the day and month names of the interface language. UI thread only.
namespace sr::audio {
struct EngineState;
}
namespace sr::config {
struct Settings;
}
namespace sr::ui {
class Timer;
}

namespace sr::mainwindow {

struct DisplayState;
struct GridState;
struct GridTimers;

// What a screen reader calls the display's digits: "Remaining time", or what they show instead.
void NameDisplayDigits(const GridState& grid, const char* name);

// Draws the clock, the date or the next announcement time into the digit labels (nothing while a
// countdown of `grid` runs or its warning test is held); `d` says what is held and the separators' phase,
// `engine` whether the idle clock is up.
void ClockUpdate(const config::Settings& s, const GridState& grid, const audio::EngineState& engine,
                 const DisplayState& d);
// The clock's ticks, each handed the grid's timer it starts or stops (TimerClock, TimerReleaseSep).
void TimerIdleClock_Timer(const config::Settings& s, const GridState& grid, audio::EngineState& engine,
                          DisplayState& d, ui::Timer& clock);
void TimerClock_Timer(const config::Settings& s, const GridState& grid, const audio::EngineState& engine,
                      DisplayState& d, ui::Timer& releaseSep);
void TimerReleaseSep_Timer(const GridState& grid, DisplayState& d, ui::Timer& releaseSep);
// The 1 s time tick: the date and time lines, then the announcement's own check.
void TimerTimeAndTA_Timer(const config::Settings& s, const GridState& grid);

// Start-up in minimal view and entering minimal view: the clock tick on and the clock drawn once.
void StartClock(const config::Settings& s, const GridState& grid, audio::EngineState& engine, DisplayState& d,
                ui::Timer& clock);
// A jingle starts or minimal view is left: the clock's timers off, its symbols on `grid`'s window hidden,
// "." between the seconds and tenths again.
void ClearIdleClock(const GridState& grid, audio::EngineState& engine, DisplayState& d, GridTimers& timers);

// The date and time lines of the normal view; a date format the lines do not know is replaced through
// `grid`'s display links.
void DateTimeUpdate(const config::Settings& s, const GridState& grid);
// A fixed sample date and time on the display (the settings opener's demonstration), in either view.
void DateTimeDemo(const config::Settings& s, const GridState& grid);

// Attaches the clock's timers of `timers` (once); they read `s` and `grid` and keep the clock's part of `d`
// and `engine` at each tick.
void ConnectClockTimers(const config::Settings& s, const GridState& grid, audio::EngineState& engine,
                        DisplayState& d, GridTimers& timers);

} // namespace sr::mainwindow

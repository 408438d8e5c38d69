#pragma once
// The blink and flash timers of the main window: the end-of-jingle warning (digits and bars), the
// sequence LEDs, the status icon's blink and timeout and the external source's connection text (every
// 500 ms), the LEDs of stop fades (every 100 ms) and the notification glyphs (every 750 ms).
// UI thread only.
namespace sr::config {
struct Settings;
}
namespace sr::ui {
class Timer;
}
namespace sr::palette {
struct SlotLooks;
}
namespace sr::audio {
struct SlotTable;
}

namespace sr::mainwindow {

struct GridState;
struct ThemeState;

// Each turns the phase it keeps in the grid's state `grid`; the warning's blink ends on the buttons' `looks`;
// the slots are those of the engine's `table`.
void TimerWarnBlink_Timer(const config::Settings& s, GridState& grid, const palette::SlotLooks& looks,
                          const audio::SlotTable& table);
// The status icon's timeout stops the grid's notification timer (`notif`, TimerNotif).
void TimerControlFlash_Timer(ui::Timer& notif, const config::Settings& s, const ThemeState& theme,
                             GridState& grid, const audio::SlotTable& table);
void TimerFadeOutLED_Timer(const config::Settings& s, GridState& grid, const audio::SlotTable& table);
void TimerNotif_Timer(const GridState& grid);

} // namespace sr::mainwindow

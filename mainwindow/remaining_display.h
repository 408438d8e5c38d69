#pragma once
// The big remaining-time digits of the display and the end-of-jingle warning's start and stop.
// UI thread only.
#include <optional>
#include <string>

namespace sr::config {
struct Settings;
}
namespace sr::ui {
class Timer;
}

namespace sr::mainwindow {

struct GridState;

// What the digits show for a remaining time in seconds. A label without a value keeps what it showed
// (minutes beyond three digits are not provided for).
struct DisplayDigits {
    std::optional<bool> minCVisible, minDVisible;
    std::optional<std::string> minC, minD;
    bool minVisible = false;
    std::string min, sepms, secD, secU, misD, misC;
};

// `remaining` is DispRemaining; below 0.1 s the display shows 0.
DisplayDigits DigitsFor(double remaining, bool hundredths);
// The digits as one text, hidden labels left out ("2:05.57", "09.9").
std::string DigitsText(const DisplayDigits& d);

// Writes the digits into the labels of `grid`'s window.
void ShowDigits(const GridState& grid, const DisplayDigits& d);
// The display at zero after a warning ran: 00.0 (00.00) in CountDownColor, the warning blink (the grid's
// TimerWarnBlink) stopped.
void ShowZeroAfterWarning(const GridState& grid, ui::Timer& warnBlink, const config::Settings& s,
                          bool hundredths);

// The warning: start enables the grid's TimerWarnBlink and paints the digits RemainColor (only when it is
// off); stop disables it and paints them CountDownColor (only when it is on).
void StartWarning(const GridState& grid, ui::Timer& warnBlink, const config::Settings& s);
void StopWarning(const GridState& grid, ui::Timer& warnBlink, const config::Settings& s);
void SetDigitColour(const GridState& grid, int colour);

} // namespace sr::mainwindow

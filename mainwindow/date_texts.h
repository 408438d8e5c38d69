#pragma once
// The display's date and time texts: the time by the time format ("HH:mm:ss" or "hh:mm:ss AM/PM"), the
// date by the date format with day and month names from the language lists (missing names come from the
// built-in English lists), and the clock's digits on the big display. Pure; any thread.
#include <string>
#include <vector>

namespace sr::mainwindow {

// "HH:mm:ss" gives 24-hour digits; a format holding "hh" gives 12-hour digits, and "AM/PM" adds " AM" or
// " PM".
std::string FormatClockTime(int hour, int minute, int second, const std::string& timeFormat);

// The comma lists of the language table, split; a short list is completed from the English names.
std::vector<std::string> DayNames(const std::string& list);        // 7, from Sunday
std::vector<std::string> MonthNames(const std::string& list);      // 12
std::vector<std::string> MonthNamesShort(const std::string& list); // 12

// The date line by the date format: "ddd dd mmmm yyyy", "mmmm dd ddd yyyy", "ddd mmmm dd yyyy" or
// "yyyy mmmm dd ddd"; `known` is false for any other format (shown as the first).
struct DateParts {
    std::string dayName, monthName, day, year;
};
std::string DateLine(const DateParts& parts, const std::string& dateFormat, bool* known = nullptr);

// The display's width from which the long month names are used and where the time label then stands.
inline constexpr double kLongMonthWidth = 4000;
struct DateLayout {
    bool longMonths = false;
    double timeLeft = 0;
};
DateLayout DateLineLayout(double displayWidth);

// What the clock shows on the big display's digit labels (hours, minutes, seconds or a date in pairs).
struct ClockFace {
    std::string digits[6]; // lblPosMinD, lblPosMin, lblPosSecD, lblPosSecU, lblPosMisD, lblPosMisC
    std::string separator; // sepms and sepsd
    bool date = false;     // the date glyph "g" (not bold) instead of the clock glyph "c"
    bool am = false, pm = false;
};
// The time text X (FormatClockTime) at this moment, or the date when the date option is on and the seconds
// are 11 to 13 or 41 to 43. `sepOn`: the half second after a tick.
ClockFace ClockFaceAt(const std::string& timeText, bool dateEnabled, bool sepOn, int day, int month, int year,
                      const std::string& dateFormat);
// The date in pairs of digits, ordered by the date format.
ClockFace ClockDate(int day, int month, int year, const std::string& dateFormat);

} // namespace sr::mainwindow

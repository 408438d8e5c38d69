/*
 * Builds the time and date texts and splits them into the single digits of the big display.
 * ClockFaceAt reads the text made by FormatClockTime by fixed character positions, so that text
 * must keep its two-digit fields and one-character colons. During certain seconds it hands over to
 * ClockDate, which fills the same ClockFace with a date.
 */
#include "mainwindow/date_texts.h"

#include <cstdio>

#include "core/vb_strings.h"

namespace sr::mainwindow {
namespace {

// The remainder keeps the last two digits, so 2025 gives "25" and 7 gives "07". ClockDate relies
// on getting two characters.
std::string two(int n) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", n % 100);
    return b;
}

std::vector<std::string> completed(const std::string& list, std::vector<std::string> english) {
    const std::vector<std::string> names = list.empty() ? std::vector<std::string>() : Split(list, ",");
    // An empty entry keeps its English name and surplus entries are ignored: "So,,Di" gives So,
    // Mon, Di, then Wed onwards.
    for (std::size_t i = 0; i < english.size() && i < names.size(); ++i)
        if (!names[i].empty())
            english[i] = names[i];
    return english;
}

} // namespace

std::string FormatClockTime(int hour, int minute, int second, const std::string& timeFormat) {
    const bool twelve = timeFormat.find("hh") != std::string::npos;
    int h = hour;
    if (twelve) {
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        h = hour % 12;
        if (h == 0)
            h = 12;
    }
    std::string text = two(h) + ":" + two(minute) + ":" + two(second);
    // Decided from the 24-hour value, not from h, which no longer tells noon from midnight.
    if (timeFormat.find("AM/PM") != std::string::npos)
        text += hour < 12 ? " AM" : " PM";
    return text;
}

std::vector<std::string> DayNames(const std::string& list) {
    return completed(list, {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"});
}
std::vector<std::string> MonthNames(const std::string& list) {
    return completed(list, {"January", "February", "March", "April", "May", "June", "July", "August",
                            "September", "October", "November", "December"});
}
std::vector<std::string> MonthNamesShort(const std::string& list) {
    return completed(list,
                     {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"});
}

std::string DateLine(const DateParts& p, const std::string& f, bool* known) {
    if (known)
        *known = true;
    if (f == "mmmm dd ddd yyyy")
        return p.monthName + " " + p.day + " " + p.dayName + " " + p.year;
    if (f == "ddd mmmm dd yyyy")
        return p.dayName + " " + p.monthName + " " + p.day + " " + p.year;
    if (f == "yyyy mmmm dd ddd")
        return p.year + " " + p.monthName + " " + p.day + " " + p.dayName;
    // The default layout also serves unknown formats; only the flag tells them apart.
    if (known && f != "ddd dd mmmm yyyy")
        *known = false;
    return p.dayName + " " + p.day + " " + p.monthName + " " + p.year;
}

DateLayout DateLineLayout(double displayWidth) {
    // A width of exactly 4000 already gets the long names.
    const bool longer = displayWidth >= kLongMonthWidth;
    return {longer, longer ? 2800.0 : 2220.0};
}

ClockFace ClockDate(int day, int month, int year, const std::string& f) {
    ClockFace c;
    c.date = true;
    c.separator = ".";
    // Day, month, year is the starting order. 7 March 2025 gives 07.03.25, with the month first
    // 03.07.25, and with the year first 25.03.07.
    std::string parts[3] = {two(day), two(month), two(year)};
    if (f == "ddd mmmm dd yyyy" || f == "mmmm dd ddd yyyy")
        std::swap(parts[0], parts[1]); // mm . dd . yy
    else if (f == "yyyy mmmm dd ddd")
        parts[0] = two(year), parts[1] = two(month), parts[2] = two(day);
    for (int i = 0; i < 3; ++i) {
        c.digits[2 * i] = parts[i].substr(0, 1);
        c.digits[2 * i + 1] = parts[i].substr(1, 1);
    }
    return c;
}

ClockFace ClockFaceAt(const std::string& x, bool dateEnabled, bool sepOn, int day, int month, int year,
                      const std::string& dateFormat) {
    // In "12:34:41" positions 6 and 7 hold the seconds, here '4' and '1', which brings up the
    // date. A text too short for them yields blanks and never switches.
    const char tens = x.size() > 6 ? x[6] : ' ';
    const char units = x.size() > 7 ? x[7] : ' ';
    if (dateEnabled && (tens == '1' || tens == '4') && (units == '1' || units == '2' || units == '3'))
        return ClockDate(day, month, year, dateFormat);
    ClockFace c;
    c.separator = sepOn ? ":" : "";
    auto at = [&](std::size_t i) { return i < x.size() ? x.substr(i, 1) : std::string(); };
    // Only the hour's leading zero is hidden: "09:05:07" shows 9, 05 and 07.
    c.digits[0] = at(0) == "0" ? "" : at(0);
    c.digits[1] = at(1);
    c.digits[2] = at(3);
    c.digits[3] = at(4);
    c.digits[4] = at(6);
    c.digits[5] = at(7);
    // Guards the subtraction below, which would wrap round for a text under two characters.
    const bool longEnough = x.size() >= 2;
    c.am = longEnough && x.compare(x.size() - 2, 2, "AM") == 0;
    c.pm = longEnough && x.compare(x.size() - 2, 2, "PM") == 0;
    return c;
}

} // namespace sr::mainwindow

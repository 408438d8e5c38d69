#pragma once
// The program's clock: milliseconds since start (the tick count the timers and fades measure with) and the
// local date and time (the display clock, the time announcement). Tests switch it to manual time, where it
// only moves when ManualTime::advance() is called, and the toolkit timers fire from that advance.
#include <QDateTime>
#include <cstdint>

namespace sr::ui {

class Clock {
public:
    // Milliseconds on a monotonic clock (real or manual).
    static std::int64_t tickCount();
    // Local date and time (real, or the manual start plus the manual milliseconds).
    static QDateTime now();
    // Seconds since midnight with fractions, as the toolkit's Timer function returns.
    static double secondsSinceMidnight();
};

class ManualTime {
public:
    // From now on the clock stands at `start` and timers fire only from advance(); timers already running
    // count afresh from `start`. disable() hands every running timer back to real time. UI thread only.
    static void enable(const QDateTime& start = QDateTime(QDate(2024, 1, 1), QTime(12, 0, 0)));
    static void disable();
    static bool enabled();
    // Moves the clock forward, firing every due timer in time order (each at its own due time).
    static void advance(std::int64_t ms);
};

} // namespace sr::ui

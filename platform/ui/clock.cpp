#include "platform/ui/clock.h"

#include "platform/ui/timer.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <set>
#include <vector>

namespace sr::ui {

// Timers counting under manual time, with their due times.
struct TimerRegistry {
    static TimerRegistry& get() {
        static TimerRegistry r;
        return r;
    }
    std::set<Timer*> timers; // counting under manual time
    std::set<Timer*> all;    // every timer alive
    bool manual = false;
    std::int64_t manualMs = 0;
    QDateTime manualStart;
    std::uint64_t seq = 0;
};

namespace {
QElapsedTimer& monotonic() {
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t;
}
} // namespace

std::int64_t Clock::tickCount() {
    TimerRegistry& r = TimerRegistry::get();
    return r.manual ? r.manualMs : monotonic().elapsed();
}

QDateTime Clock::now() {
    TimerRegistry& r = TimerRegistry::get();
    return r.manual ? r.manualStart.addMSecs(r.manualMs) : QDateTime::currentDateTime();
}

double Clock::secondsSinceMidnight() {
    const QTime t = now().time();
    return t.msecsSinceStartOfDay() / 1000.0;
}

void ManualTime::enable(const QDateTime& start) {
    TimerRegistry& r = TimerRegistry::get();
    r.manual = true;
    r.manualMs = 0;
    r.manualStart = start;
    // Timers already counting move to manual time, counting afresh from now.
    for (Timer* t : std::vector<Timer*>(r.all.begin(), r.all.end()))
        t->restart();
}

void ManualTime::disable() {
    TimerRegistry& r = TimerRegistry::get();
    r.manual = false;
    r.timers.clear();
    for (Timer* t : std::vector<Timer*>(r.all.begin(), r.all.end()))
        t->restart();
}

bool ManualTime::enabled() {
    return TimerRegistry::get().manual;
}

void ManualTime::advance(std::int64_t ms) {
    TimerRegistry& r = TimerRegistry::get();
    if (!r.manual || ms < 0)
        return;
    const std::int64_t target = r.manualMs + ms; // a nested advance inside a handler may pass it
    for (;;) {
        Timer* next = nullptr;
        for (Timer* t : r.timers) {
            if (t->m_due > target)
                continue;
            if (!next || t->m_due < next->m_due || (t->m_due == next->m_due && t->m_seq < next->m_seq))
                next = t;
        }
        if (!next)
            break;
        r.manualMs = std::max(r.manualMs, next->m_due);
        next->fireManual();
    }
    r.manualMs = std::max(r.manualMs, target);
}

// ---- Timer ----

Timer::Timer(QObject* parent, int interval, bool enabled) : QObject(parent) {
    m_interval = std::max(0, interval);
    m_enabled = enabled;
    TimerRegistry::get().all.insert(this);
    restart();
}

Timer::~Timer() {
    TimerRegistry::get().timers.erase(this);
    TimerRegistry::get().all.erase(this);
}

void Timer::setInterval(int ms) {
    m_interval = std::max(0, ms);
    restart();
}

void Timer::setEnabled(bool on) {
    m_enabled = on;
    restart();
}

void Timer::restart() {
    TimerRegistry& r = TimerRegistry::get();
    r.timers.erase(this);
    if (m_qt)
        m_qt->stop();
    if (!active())
        return;
    if (r.manual) {
        m_due = r.manualMs + m_interval;
        m_seq = ++r.seq;
        r.timers.insert(this);
        return;
    }
    if (!m_qt) {
        m_qt = new QTimer(this);
        QObject::connect(m_qt, &QTimer::timeout, this, [this] { fire(); });
    }
    // Whole-second timers (the clock, a resting refresh, the device looks) fire on the same second's
    // boundary, so that an idle window wakes once a second for all of them rather than once for each.
    m_qt->setTimerType(m_interval >= 1000 && m_interval % 1000 == 0 ? Qt::VeryCoarseTimer : Qt::PreciseTimer);
    m_qt->start(m_interval);
}

void Timer::fireManual() {
    TimerRegistry& r = TimerRegistry::get();
    // The next tick counts from this one; a handler that changes the timer reschedules it itself.
    m_due = r.manualMs + m_interval;
    m_seq = ++r.seq;
    fire();
}

void Timer::fire() {
    if (!active() || Tick.running())
        return;
    QPointer<Timer> self(this);
    Tick.raise();
    (void)self;
}

} // namespace sr::ui

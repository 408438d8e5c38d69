/*
 * Keeps a text log of start-up steps with a running total, all measured from one last tick. A
 * caller runs reset first, then fill after each finished step, and write at the end. Without a
 * given clock the ticks come from a function-local timer started at its first read.
 */
#include "core/startup/startup_trace.h"

#include <QElapsedTimer>

#include "core/config/file_ops.h"
#include "core/vb_convert.h"

namespace sr::startup {
namespace {

int64_t monotonicMs() {
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t.elapsed();
}

} // namespace

// The sign is taken off first, so grouping and padding see only digits: 1234567 becomes 1, the
// group separator, 234, the decimal separator, 567.
std::string secondsText(int64_t ms) {
    const NumberFormat& f = numberFormat();
    const bool negative = ms < 0;
    const int64_t a = negative ? -ms : ms;
    std::string whole = std::to_string(a / 1000);
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3)
        whole.insert(static_cast<std::size_t>(at), f.group);
    std::string frac = std::to_string(a % 1000);
    // Pads to three digits, so 5 ms reads 005, not 5.
    frac.insert(0, 3 - frac.size(), '0');
    return (negative ? "-" : "") + whole + f.decimal + frac;
}

StartupTrace::StartupTrace(TraceClock* clock) : m_clock(clock) {}

int64_t StartupTrace::tick() {
    return m_clock != nullptr ? m_clock->ms() : monotonicMs();
}

void StartupTrace::reset() {
    m_text.clear();
    m_totalMs = 0;
    m_lastTick = tick();
}

void StartupTrace::fill(const std::string& step) {
    m_stepMs = tick() - m_lastTick;
    m_lastTick = tick();
    m_totalMs += m_stepMs;
    m_text += secondsText(m_stepMs) + " : " + step + "\r\n";
}

std::string StartupTrace::fileText() const {
    return m_text + "\r\n" + "Software loaded in " + secondsText(m_totalMs) + " seconds\r\n";
}

void StartupTrace::write(const std::string& path) const {
    config::writeWholeFile(path, fileText());
}

} // namespace sr::startup

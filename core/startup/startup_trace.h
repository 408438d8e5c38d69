#pragma once
// The start-up trace: one line per finished step with its duration, written to Trace_start.log when
// the command line asks for it. UI thread only.
#include <cstdint>
#include <string>

namespace sr::startup {

// A millisecond tick source (tests give their own).
class TraceClock {
public:
    virtual ~TraceClock() = default;
    virtual int64_t ms() = 0;
};

class StartupTrace {
public:
    // nullptr: the monotonic clock.
    explicit StartupTrace(TraceClock* clock = nullptr);

    void reset();                       // TraceTotalMs = 0, TraceLastTick = now
    void fill(const std::string& step); // FillTraceLog
    const std::string& text() const { return m_text; }
    int64_t totalMs() const { return m_totalMs; }
    int64_t lastStepMs() const { return m_stepMs; }
    // The file's contents: the lines, an empty line and the total line.
    std::string fileText() const;
    // Writes the file (replacing an earlier one); errors are raised to the caller.
    void write(const std::string& path) const;

private:
    int64_t tick();
    TraceClock* m_clock;
    std::string m_text;
    int64_t m_lastTick = 0, m_stepMs = 0, m_totalMs = 0;
};

// Milliseconds as seconds with three decimals, the locale's decimal separator and digit grouping.
std::string secondsText(int64_t ms);

} // namespace sr::startup

/*
 * Sends error entries to syslog, or to a sink set by a test instead.
 */
#include "platform/os/event_log.h"

#include <atomic>
#include <syslog.h>

namespace sr::os {
namespace {
std::atomic<testing::EventLogSink> g_sink{nullptr};
}

void WriteEventLog(const std::string& source, const std::string& text) {
    // Loaded once, so the pointer tested is the one called.
    if (auto sink = g_sink.load(std::memory_order_acquire)) {
        sink(source, text);
        return;
    }
    // The identity must outlive openlog's use of it.
    static const std::string ident = source;
    openlog(ident.c_str(), LOG_PID, LOG_USER);
    // The fixed format keeps percent signs in the text from being read as conversions.
    syslog(LOG_ERR, "%s", text.c_str());
}

namespace testing {
void SetEventLogSink(EventLogSink sink) {
    g_sink.store(sink, std::memory_order_release);
}
} // namespace testing

} // namespace sr::os

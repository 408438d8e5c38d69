#pragma once
// The application event log: the system log (syslog) stands in for it.
// Thread contract: any thread (syslog is thread-safe).
#include <string>

namespace sr::os {

// Writes an error entry under `source` (the program's name). Multi-line text is kept in one entry.
void WriteEventLog(const std::string& source, const std::string& text);

namespace testing {
// Records entries instead of sending them to the system log (nullptr: the system log again).
using EventLogSink = void (*)(const std::string& source, const std::string& text);
void SetEventLogSink(EventLogSink sink);
} // namespace testing

} // namespace sr::os

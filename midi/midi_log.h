#pragma once
// A fault in stored MIDI data (a malformed MIDI.ini key, a message that cannot be sent) is written to
// the error log once per run, not at every load or send. User-interface thread only.
#include <set>
#include <string>

namespace sr::midi {

// The faults logged in this run. app/ builds the program's one.
struct MidiFaultLog {
    std::set<std::string> logged;
};
// nullptr goes back to the subsystem's own.
void InstallMidiFaultLog(MidiFaultLog* log);
MidiFaultLog* InstalledMidiFaultLog();

void LogMidiFaultOnce(const std::string& text, const std::string& context);

} // namespace sr::midi

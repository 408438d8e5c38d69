#pragma once
// A fault in stored MIDI data (a malformed MIDI.ini key, a message that cannot be sent) is written to
// the error log once per run, not at every load or send. User-interface thread only.
#include <set>
#include <string>

namespace sr::midi {

// The faults logged in this run; the binding tables hold the program's one.
struct MidiFaultLog {
    std::set<std::string> logged;
};

void LogMidiFaultOnce(MidiFaultLog& log, const std::string& text, const std::string& context);

} // namespace sr::midi

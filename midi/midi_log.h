#pragma once
// A fault in stored MIDI data (a malformed MIDI.ini key, a message that cannot be sent) is written to
// the error log once per run, not at every load or send. User-interface thread only.
#include <string>

namespace sr::midi {

void LogMidiFaultOnce(const std::string& text, const std::string& context);
// Forgets what was logged (tests).
void ResetMidiFaultLog();

} // namespace sr::midi

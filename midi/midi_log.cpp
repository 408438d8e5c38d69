/*
 * Passes a fault to the error log only when its pair of text and context is new to the given set.
 */
#include "midi/midi_log.h"

#include "core/err_log.h"

namespace sr::midi {

void LogMidiFaultOnce(MidiFaultLog& log, const std::string& text, const std::string& context) {
    if (!log.logged.insert(text + "\n" + context).second)
        return;
    ErrLog(text, context, false);
}

} // namespace sr::midi

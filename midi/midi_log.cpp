#include "midi/midi_log.h"

#include <set>

#include "core/err_log.h"

namespace sr::midi {
namespace {
std::set<std::string>& logged() {
    static std::set<std::string> s;
    return s;
}
} // namespace

void LogMidiFaultOnce(const std::string& text, const std::string& context) {
    if (!logged().insert(text + "\n" + context).second)
        return;
    ErrLog(text, context, false);
}

void ResetMidiFaultLog() {
    logged().clear();
}

} // namespace sr::midi

#include "midi/midi_log.h"

#include "core/err_log.h"
#include "core/state_owner.h"

namespace sr::midi {
namespace {
StateOwner<MidiFaultLog>& owner() {
    static StateOwner<MidiFaultLog> o;
    return o;
}
} // namespace

void InstallMidiFaultLog(MidiFaultLog* log) {
    owner().install(log);
}
MidiFaultLog* InstalledMidiFaultLog() {
    return owner().installed();
}

void LogMidiFaultOnce(const std::string& text, const std::string& context) {
    if (!owner().get().logged.insert(text + "\n" + context).second)
        return;
    ErrLog(text, context, false);
}

} // namespace sr::midi

#include "audio/late_periods.h"

#include <string>

#include "core/err_log.h"
#include "core/status_icon.h"
#include "platform/audio/audio_extensions.h"

namespace sr::audio {

bool CheckLatePeriods(LatePeriodWatch& w, std::int64_t nowMs, std::uint64_t* count) {
    const std::uint64_t late = sr::audioplat::latePeriods();
    if (count)
        *count = late;
    if (late <= w.seen)
        return false;
    if (!w.logged || nowMs - w.lastLogMs >= 60000) {
        ErrLog("", "Audio output: a render period came late (" + std::to_string(late) + " so far)", true);
        w.logged = true;
        w.lastLogMs = nowMs;
    }
    w.seen = late;
    // Shown again at every growth, so the warning stays while periods are being lost.
    ErrDisp("no", false,
            "Audio output: render periods are coming late (" + std::to_string(late) + " so far)");
    return true;
}

} // namespace sr::audio

#include "audio/late_periods.h"

#include <string>

#include "core/err_log.h"
#include "core/status_icon.h"
#include "platform/audio/audio_extensions.h"

namespace sr::audio {
namespace {
std::uint64_t g_seen = 0;
std::int64_t g_lastLogMs = 0;
bool g_logged = false;
} // namespace

bool CheckLatePeriods(std::int64_t nowMs, std::uint64_t* count) {
    const std::uint64_t late = sraudio::latePeriods();
    if (count)
        *count = late;
    if (late <= g_seen)
        return false;
    if (!g_logged || nowMs - g_lastLogMs >= 60000) {
        ErrLog("", "Audio output: a render period came late (" + std::to_string(late) + " so far)", true);
        g_logged = true;
        g_lastLogMs = nowMs;
    }
    g_seen = late;
    // Shown again at every growth, so the warning stays while periods are being lost.
    ErrDisp("no", false,
            "Audio output: render periods are coming late (" + std::to_string(late) + " so far)");
    return true;
}

} // namespace sr::audio

#include "platform/audio/audio_error.h"

namespace sraudio {

namespace {
thread_local int t_lastError = 0;
}

void setError(int code) noexcept {
    t_lastError = code;
}
int lastError() noexcept {
    return t_lastError;
}

} // namespace sraudio

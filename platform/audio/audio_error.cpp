/*
 * Holds the last error in a variable of its own per thread, starting at 0.
 */
#include "platform/audio/audio_error.h"

namespace sr::audioplat {

namespace {
thread_local int t_lastError = 0;
}

void setError(int code) noexcept {
    t_lastError = code;
}
int lastError() noexcept {
    return t_lastError;
}

} // namespace sr::audioplat

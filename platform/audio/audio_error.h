// The calling thread's last audio-library error code, as BASS_ErrorGetCode reports it.
#pragma once

namespace sr::audioplat {

void setError(int code) noexcept;
int lastError() noexcept;

// Records code and returns a failure value of the caller's result type.
template <typename T = int> T fail(int code) noexcept {
    setError(code);
    return T{};
}

inline void setOk() noexcept {
    setError(0);
}

} // namespace sr::audioplat

// Test seams of the audio layer: the manual clock of the silent device, hardware switched off, the
// in-memory capture of an output, and direct rendering of a decoding channel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/bass_api.h"

#define SRAUDIO_TEST_API __attribute__((visibility("default")))

namespace sr::audioplat::testing {

// Before the first BASS_Init: render only when step() is called.
SRAUDIO_TEST_API void useManualClock(bool on);
// Before the first device listing: offer no hardware device (only the null output).
SRAUDIO_TEST_API void setHardwareEnabled(bool on);
// Advance the manual clock by `frames` frames at the rate of device 0 (or the current device).
SRAUDIO_TEST_API void step(std::int64_t frames);
// Keep what output device `device` renders from now on, and hand it over (stereo interleaved).
SRAUDIO_TEST_API void captureOutput(DWORD device, bool on);
SRAUDIO_TEST_API std::vector<float> takeOutput(DWORD device);
// Pull `frames` frames from a decoding channel that no mixer reads (manual clock only). Returns the
// frames that carried sound; out holds frames * chans floats.
SRAUDIO_TEST_API int renderChannel(DWORD handle, float* out, int frames);
// While held, file streams decode ahead only when serveDecoding() is called (no worker, and no reader
// on the manual clock, decodes meanwhile): a test plays the decoding that falls behind.
SRAUDIO_TEST_API void holdDecoding(bool on);
SRAUDIO_TEST_API void serveDecoding();
// While held, no worker stretches tempo streams ahead: the render thread stretches every block itself.
SRAUDIO_TEST_API void holdStretchingAhead(bool on);
// Every output device but the silent one fails to open with the BASS error `code` (0: they open again).
SRAUDIO_TEST_API void refuseOutputs(int code);
// Makes every render period take at least `microseconds` (0: as long as it takes), to provoke late periods.
SRAUDIO_TEST_API void setRenderDelay(unsigned microseconds);
// Whether a start of the channel now would sound in its first block from what the workers made ready: the
// frames at its position decoded, and with `stretcher` a tempo stream's own stretcher warmed up too (false
// for a handle that is not a channel).
SRAUDIO_TEST_API bool readyToSound(DWORD handle, bool stretcher);
// The CPU time the file streams' decode workers have spent so far, in milliseconds.
SRAUDIO_TEST_API double decodeWorkersCpuMs();
// Render cycles run so far (a resting render clock runs none).
SRAUDIO_TEST_API std::uint64_t renderCycles();
// True on a thread while it runs a render cycle (for tests that watch what the render thread does).
SRAUDIO_TEST_API bool onRenderThread() noexcept;
// The tone the fake capture device records (offered when hardware is off).
SRAUDIO_TEST_API void setFakeCapture(double frequency, double amplitude);
// The huge-page regions holding effects' delay lines now; refusing new ones, as when none can be mapped.
SRAUDIO_TEST_API std::size_t effectArenaRegions();
SRAUDIO_TEST_API void refuseEffectArena(bool refuse);

} // namespace sr::audioplat::testing

// Encoded test files made at test time with the FFmpeg libraries (MP3, Ogg Vorbis, FLAC, AIFF, M4A), and
// an independent decode that counts their frames.
#pragma once

#include <cstdint>
#include <string>

#include "audio_fixture.h"

namespace srtest {

// Returns false when this FFmpeg build lacks the encoder or muxer.
bool encodeFile(const std::string& path, const char* muxer, const char* encoder, int rate, int chans,
                std::int64_t frames, const SampleFn& fn);
// Frames a plain decode of the whole file yields (-1 on failure).
std::int64_t decodedFrames(const std::string& path);

} // namespace srtest

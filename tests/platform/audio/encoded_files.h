// Encoded test files made at test time with the FFmpeg libraries (MP3, Ogg Vorbis, FLAC, AIFF, M4A), and
// an independent decode that counts their frames and keeps what a float decoder gives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio_fixture.h"

namespace srtest {

// Returns false when this FFmpeg build lacks the encoder or muxer.
bool encodeFile(const std::string& path, const char* muxer, const char* encoder, int rate, int chans,
                std::int64_t frames, const SampleFn& fn);
// What a decoder with a float output gave: its rate and channels and its samples, interleaved.
struct DecodedAudio {
    int rate = 0;
    int chans = 0;
    std::vector<float> samples;
};
// Frames a plain decode of the whole file yields, after FFmpeg's full stream analysis (-1 on failure);
// `out`, when given, receives the samples too (none from a decoder whose output is not float).
std::int64_t decodedFrames(const std::string& path, DecodedAudio* out = nullptr);

} // namespace srtest

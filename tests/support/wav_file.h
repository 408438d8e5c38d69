#pragma once
// 16-bit PCM WAV files that tests and benchmarks play: a sine tone, or one constant sample value.
#include <string>

namespace sr::test {

inline constexpr int kWavRate = 44100;

// A sine tone of `frequency` Hz at `amplitude` (1 = full scale), the same on every channel; amplitude 0
// gives silence.
void WriteToneWav(const std::string& path, double seconds, double frequency = 440, double amplitude = 0.5,
                  int rate = kWavRate, int channels = 2);
// Stereo, every sample `value` (full scale 1): its level reads exactly as that value.
void WriteConstantWav(const std::string& path, double seconds, double value, int rate = kWavRate);

} // namespace sr::test

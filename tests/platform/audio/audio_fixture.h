// Shared helpers of the audio-layer tests: a private temporary folder, WAV files written from a sample
// function, and a fixture that brings up the silent device and a null output on the manual clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/audio_testing.h"
#include "platform/audio/bass_api.h"

namespace srtest {

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

using SampleFn = std::function<double(std::int64_t frame, int channel)>;

// 16-bit PCM WAV.
void writeWav16(const std::string& path, int rate, int chans, std::int64_t frames, const SampleFn& fn);
void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readBytes(const std::string& path);

SampleFn sine(double freq, double amplitude, int rate);
// Each sample carries its own frame number (frame % 16384, scaled), so a test can tell exactly where
// a rendered block came from.
SampleFn counter();
double counterValue(std::int64_t frame);
std::int64_t counterFrame(float sample);

double peak(const std::vector<float>& s, std::size_t from, std::size_t to, int chans, int channel);
double rms(const std::vector<float>& s, std::size_t from, std::size_t to, int chans, int channel);

// Device 0 (silent) and device 1 (the null output) at 44.1 kHz, a float mixer on device 0 and its split
// playing on device 1, as the player wires them; device 0 is current afterwards.
struct MixerGraph {
    HSTREAM mixer = 0;
    HSTREAM out = 0;
    bool ok = false;
};
MixerGraph openMixerGraph();

// Silent device 0 at 44.1 kHz carries the graph, device 1 (the null output) plays; the manual clock runs.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    static constexpr int kRate = 44100;
    // Renders `frames` frames and returns what the null output played (stereo interleaved).
    std::vector<float> play(std::int64_t frames);
    // A decoding stream of a file (16-bit positions), or 0.
    HSTREAM openDecoding(const std::string& path);
    TempDir dir;
};

} // namespace srtest

/*
 * Turns a duration and a level into 16-bit samples and writes them behind a hand-built 44-byte WAV
 * header. Both public writers build the whole sample vector in memory, then pass it to one helper,
 * which replaces the contents of the file at the path. The helper expects interleaved samples, so
 * the vector must hold frames times channels values.
 */
#include "tests/support/wav_file.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace sr::test {
namespace {

void writeWav(const std::string& path, int rate, int channels, const std::vector<std::int16_t>& samples) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    auto u32 = [&f](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&f](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
    // the data header make 36.
    u32(36 + dataBytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    f.write("data", 4);
    u32(dataBytes);
    f.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(dataBytes));
}

} // namespace

void WriteToneWav(const std::string& path, double seconds, double frequency, double amplitude, int rate,
                  int channels) {
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<std::int16_t> samples;
    samples.reserve(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const double v = amplitude * std::sin(2 * M_PI * frequency * static_cast<double>(i) / rate);
        // Samples are interleaved: one frame's value goes to each channel before the next frame
        // starts.
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<std::int16_t>(std::lround(v * 32767)));
    }
    writeWav(path, rate, channels, samples);
}

void WriteConstantWav(const std::string& path, double seconds, double value, int rate) {
    const auto frames = static_cast<std::size_t>(seconds * rate);
    // Scaling by 32768 keeps simple fractions exact: 0.5 is stored as 16384, and 16384 / 32768 is
    // 0.5 again.
    writeWav(path, rate, 2,
             std::vector<std::int16_t>(frames * 2, static_cast<std::int16_t>(std::lround(value * 32768))));
}

} // namespace sr::test

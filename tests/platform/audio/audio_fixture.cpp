/*
 * Gives audio tests their input, their devices and their measurements. A test writes a WAV file
 * from a sample function, opens it as a decoding stream or feeds a mixer, advances the manual
 * clock through play() and examines the returned floats with peak, rms or counterFrame. The
 * current BASS device is state shared by these steps: new streams belong to it, so set-up ends
 * with device 0 selected.
 */
#include "audio_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace srtest {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "sraudio-test-XXXXXX").string();
    // mkdtemp fills in the X characters in place, so it needs a writable string. On failure the
    // path stays empty and the destructor removes nothing.
    char* made = ::mkdtemp(tmpl.data());
    m_path = made ? made : "";
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ec);
}

namespace {
// Appends the low byte first, as WAV requires: 44100 in 4 bytes becomes 44 AC 00 00.
void put(std::vector<std::uint8_t>& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b.push_back(std::uint8_t(v >> (8 * i)));
}
} // namespace

void writeWav16(const std::string& path, int rate, int chans, std::int64_t frames, const SampleFn& fn) {
    std::vector<std::uint8_t> b;
    const std::uint32_t data = std::uint32_t(frames * chans * 2);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: 100 stereo frames make 400 data bytes, a
    // size of 436 and a file of 444 bytes.
    put(b, 36 + data, 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(b, 16, 4);
    put(b, 1, 2);
    put(b, std::uint32_t(chans), 2);
    put(b, std::uint32_t(rate), 4);
    put(b, std::uint32_t(rate * chans * 2), 4);
    put(b, std::uint32_t(chans * 2), 2);
    put(b, 16, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put(b, data, 4);
    for (std::int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < chans; ++c) {
            // The upper limit is one step below 1.0, because 1.0 would scale to 32768 and not fit
            // 16 bits.
            const double v = std::clamp(fn(i, c), -1.0, 32767.0 / 32768.0);
            put(b, std::uint32_t(std::int16_t(std::lrint(v * 32768.0))) & 0xFFFF, 2);
        }
    writeBytes(path, b);
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

MixerGraph openMixerGraph() {
    MixerGraph g;
    // ok covers only the two BASS_Init calls; a stream that fails shows as handle 0.
    g.ok = BASS_Init(0, 44100, 0, nullptr, nullptr) && BASS_Init(1, 44100, 0, nullptr, nullptr);
    BASS_SetDevice(0);
    g.mixer = BASS_Mixer_StreamCreate(44100, 2, BASS_STREAM_DECODE | BASS_MIXER_NONSTOP | BASS_SAMPLE_FLOAT);
    BASS_SetDevice(1);
    g.out = BASS_Split_StreamCreate(g.mixer, 0, nullptr);
    BASS_ChannelStart(g.out);
    BASS_SetDevice(0);
    return g;
}

SampleFn sine(double freq, double amplitude, int rate) {
    return [=](std::int64_t i, int) { return amplitude * std::sin(2 * M_PI * freq * double(i) / rate); };
}

// The offset of 8 keeps frame 0 apart from silence. Frame 20000 wraps to 3616 and gives 3624 /
// 32768; counterFrame turns that back into 3616, and silence into -8.
double counterValue(std::int64_t frame) {
    return double((frame % 16384) + 8) / 32768.0;
}
std::int64_t counterFrame(float sample) {
    return std::int64_t(std::lrint(sample * 32768.0)) - 8;
}
SampleFn counter() {
    return [](std::int64_t i, int) { return counterValue(i); };
}

double peak(const std::vector<float>& s, std::size_t from, std::size_t to, int chans, int channel) {
    double p = 0;
    for (std::size_t i = from; i < to && i * chans + channel < s.size(); ++i)
        p = std::max(p, double(std::fabs(s[i * chans + channel])));
    return p;
}

// from and to count frames, not samples. n counts the frames really read, so a short buffer does
// not dilute the result and an empty range gives 0.
double rms(const std::vector<float>& s, std::size_t from, std::size_t to, int chans, int channel) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = from; i < to && i * chans + channel < s.size(); ++i, ++n)
        sum += double(s[i * chans + channel]) * s[i * chans + channel];
    return n ? std::sqrt(sum / n) : 0;
}

void AudioTest::SetUp() {
    sr::audioplat::testing::useManualClock(true);
    sr::audioplat::testing::setHardwareEnabled(false);
    ASSERT_TRUE(BASS_Init(0, kRate, 0, nullptr, nullptr));
    ASSERT_TRUE(BASS_Init(1, kRate, 0, nullptr, nullptr));
    sr::audioplat::testing::captureOutput(1, true);
    ASSERT_TRUE(BASS_SetDevice(0));
}

void AudioTest::TearDown() {
    // BASS_Free acts on the current device, so each is selected first; one that SetUp never
    // brought up is skipped.
    if (BASS_SetDevice(1))
        BASS_Free();
    if (BASS_SetDevice(0))
        BASS_Free();
}

std::vector<float> AudioTest::play(std::int64_t frames) {
    // Throws away output captured earlier, so the result holds only the frames of this step.
    sr::audioplat::testing::takeOutput(1);
    sr::audioplat::testing::step(frames);
    return sr::audioplat::testing::takeOutput(1);
}

HSTREAM AudioTest::openDecoding(const std::string& path) {
    return BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, BASS_STREAM_DECODE);
}

} // namespace srtest

// The real-time render clock over a quiet graph: once nothing has sounded for a while it stops rendering
// (an idle player costs nothing), a start wakes it, and the captured output keeps real time across the
// rest, so the start is heard where it was made.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "audio_fixture.h"

using namespace srtest;
using Clock = std::chrono::steady_clock;

namespace {

// Waits up to `limit` for `done`, checking every 20 ms.
template <class F> bool waitFor(std::chrono::milliseconds limit, F done) {
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

// Render cycles over `span`.
std::uint64_t cyclesOver(std::chrono::milliseconds span) {
    const std::uint64_t before = sr::audioplat::testing::renderCycles();
    std::this_thread::sleep_for(span);
    return sr::audioplat::testing::renderCycles() - before;
}

} // namespace

TEST(AudioClockRest, AQuietGraphRestsAStartWakesItAndTheCaptureKeepsRealTime) {
    TempDir dir;
    const std::string capture = dir.file("cap");
    std::filesystem::create_directories(capture);
    setenv("STINGRACK_AUDIO_CAPTURE", capture.c_str(), 1);
    sr::audioplat::testing::useManualClock(false);
    sr::audioplat::testing::setHardwareEnabled(false);
    const std::string file = dir.file("tone.wav");
    writeWav16(file, 44100, 2, 22050, sine(440, 0.5, 44100));

    const auto opened = Clock::now();
    const MixerGraph graph = openMixerGraph();
    unsetenv("STINGRACK_AUDIO_CAPTURE");
    ASSERT_TRUE(graph.ok);
    const HSTREAM src = BASS_StreamCreateFile(FALSE, file.c_str(), 0, 0, BASS_STREAM_DECODE);
    const HSTREAM jingle = BASS_FX_TempoCreate(src, BASS_FX_FREESOURCE | BASS_STREAM_DECODE);
    ASSERT_TRUE(BASS_Mixer_StreamAddChannel(graph.mixer, jingle, BASS_MIXER_CHAN_BUFFER));
    BASS_ChannelStop(jingle);

    // Nothing sounds: the clock comes to rest (it renders about every 5 ms while it runs).
    ASSERT_TRUE(waitFor(std::chrono::seconds(20), [] {
        return cyclesOver(std::chrono::milliseconds(500)) < 10;
    })) << "the render clock never rested";
    std::this_thread::sleep_for(std::chrono::milliseconds(700));

    const double pressedAt = std::chrono::duration<double>(Clock::now() - opened).count();
    ASSERT_TRUE(BASS_ChannelPlay(jingle, FALSE));
    EXPECT_TRUE(waitFor(std::chrono::seconds(5), [] {
        return cyclesOver(std::chrono::milliseconds(100)) > 5;
    })) << "a start did not wake the render clock";
    EXPECT_TRUE(waitFor(std::chrono::seconds(20), [&] {
        return BASS_ChannelIsActive(jingle) == BASS_ACTIVE_STOPPED;
    })) << "the jingle never played to its end";

    // A slide on a stopped channel runs in real time too: the clock wakes for it.
    ASSERT_TRUE(
        waitFor(std::chrono::seconds(20), [] { return cyclesOver(std::chrono::milliseconds(500)) < 10; }));
    BASS_ChannelSlideAttribute(jingle, BASS_ATTRIB_VOL, 0.25f, 300);
    EXPECT_TRUE(waitFor(std::chrono::seconds(5), [&] {
        float v = 0;
        BASS_ChannelGetAttribute(jingle, BASS_ATTRIB_VOL, &v);
        return std::fabs(v - 0.25f) < 1e-4f;
    })) << "the slide never reached its end";

    EXPECT_TRUE(BASS_StreamFree(jingle));
    EXPECT_TRUE(BASS_StreamFree(graph.out));
    EXPECT_TRUE(BASS_StreamFree(graph.mixer));
    BASS_SetDevice(1);
    EXPECT_TRUE(BASS_Free());
    BASS_SetDevice(0);
    EXPECT_TRUE(BASS_Free());

    // The capture (32-bit float stereo) holds the rest as silence: the tone starts where it was pressed.
    std::filesystem::path wav;
    for (const auto& e : std::filesystem::directory_iterator(capture))
        if (e.path().extension() == ".wav")
            wav = e.path();
    ASSERT_FALSE(wav.empty());
    std::ifstream in(wav, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 44u);
    const auto* samples = reinterpret_cast<const float*>(bytes.data() + 44);
    const std::size_t frames = (bytes.size() - 44) / 8;
    std::size_t onset = frames;
    for (std::size_t i = 0; i < frames; ++i)
        if (std::fabs(samples[2 * i]) > 0.05f) {
            onset = i;
            break;
        }
    ASSERT_LT(onset, frames) << "the tone is not in the capture";
    EXPECT_NEAR(double(onset) / 44100, pressedAt, 0.3);
}

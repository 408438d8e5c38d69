// The real-time clock: the graph renders on its own thread (where syncs slide channels) while the caller
// opens, plugs, plays, repositions, slides, polls and frees streams. Nothing may crash, hang or leak a
// handle; run under ThreadSanitizer it must report no race.
#include <atomic>
#include <random>
#include <thread>

#include "audio_fixture.h"

using namespace srtest;

namespace {
std::atomic<int> g_fired{0};
// Runs on the render thread, hence the atomic counter. Sliding the volume to -1 fades the channel
// to silence over 5 ms and then stops it, so a stream may stop while the test loop is polling it.
void fade(HSYNC, DWORD channel, DWORD, void*) {
    g_fired.fetch_add(1);
    BASS_ChannelSlideAttribute(channel, BASS_ATTRIB_VOL, -1, 5);
}
} // namespace

TEST(AudioConcurrency, GraphChangesWhileTheRealTimeClockRenders) {
    sr::audioplat::testing::useManualClock(false);
    sr::audioplat::testing::setHardwareEnabled(false);
    TempDir dir;
    std::vector<std::string> files;
    for (int i = 0; i < 4; ++i) {
        files.push_back(dir.file("t" + std::to_string(i) + ".wav"));
        // Odd files are written at 48000 Hz (44100 + 3900), so the graph mixes two source rates.
        writeWav16(files.back(), 44100 + 3900 * (i % 2), 2, 20000, sine(300 + 100 * i, 0.3, 44100));
    }
    const MixerGraph graph = openMixerGraph();
    ASSERT_TRUE(graph.ok);
    const HSTREAM mixer = graph.mixer, out = graph.out;

    // The fixed seed repeats the same choices in each run; how the threads interleave still
    // varies.
    std::mt19937 rng(7);
    std::vector<HSTREAM> live;
    for (int i = 0; i < 150; ++i) {
        const HSTREAM src = BASS_StreamCreateFile(FALSE, files[std::size_t(i) % files.size()].c_str(), 0, 0,
                                                  BASS_STREAM_DECODE);
        ASSERT_NE(src, 0u);
        const HSTREAM t = BASS_FX_TempoCreate(src, BASS_FX_FREESOURCE | BASS_STREAM_DECODE);
        if (i % 3 == 0)
            BASS_ChannelSetAttribute(t, BASS_ATTRIB_TEMPO, 8);
        const HFX eq = BASS_ChannelSetFX(t, BASS_FX_BFX_PEAKEQ, 5);
        BASS_BFX_PEAKEQ p{0, 2.5f, 0, 1000, 3, BASS_BFX_CHANALL};
        BASS_FXSetParameters(eq, &p);
        BASS_Mixer_StreamAddChannel(mixer, t, BASS_MIXER_CHAN_BUFFER);
        // Starts at frame 0 to 9999 of 20000, ahead of the sync at frame 15000, so a stream left
        // playing long enough crosses it and fades.
        BASS_ChannelSetPosition(t, QWORD(rng() % 10000) * 4, BASS_POS_BYTE);
        BASS_ChannelSetSync(t, BASS_SYNC_POS | BASS_SYNC_ONETIME, 15000 * 4, fade, nullptr);
        BASS_ChannelPlay(t, FALSE);
        live.push_back(t);
        for (HSTREAM h : live) {
            BASS_ChannelIsActive(h);
            BASS_ChannelGetPosition(h, BASS_POS_BYTE);
            BASS_ChannelSlideAttribute(h, BASS_ATTRIB_VOLDSP, 0.9f, 3);
            float lv[2];
            BASS_Mixer_ChannelGetLevelEx(h, lv, 0.02f, BASS_LEVEL_STEREO);
        }
        // From the 13th stream on, one picked at random goes in each round, which keeps 12 alive.
        // About half of the time it is unplugged first; otherwise it is freed while still in the
        // mixer, possibly while sounding.
        if (live.size() > 12) {
            const std::size_t k = rng() % live.size();
            if (rng() % 2)
                BASS_Mixer_ChannelRemove(live[k]);
            EXPECT_TRUE(BASS_StreamFree(live[k]));
            live.erase(live.begin() + std::ptrdiff_t(k));
        }
        std::this_thread::yield();
    }
    for (HSTREAM h : live)
        EXPECT_TRUE(BASS_StreamFree(h));
    EXPECT_TRUE(BASS_StreamFree(out));
    EXPECT_TRUE(BASS_StreamFree(mixer));
    BASS_SetDevice(1);
    EXPECT_TRUE(BASS_Free());
    BASS_SetDevice(0);
    EXPECT_TRUE(BASS_Free());
}

// The mixer graph on the manual clock: press to output, slides, syncs, splits, removal, levels, tails.
#include <atomic>
#include <cmath>

#include "audio_fixture.h"

using namespace srtest;

namespace {

// The mixer is decode-only, so nothing plays it directly: it advances when a split pulls frames
// from it. The nonstop flag makes it give silence while no source is playing, so tests can render
// before a press and after a stop.
constexpr DWORD kMixerFlags = BASS_STREAM_DECODE | BASS_MIXER_NONSTOP | BASS_SAMPLE_FLOAT;

// Sync callbacks are plain functions without access to the fixture, so they report through these
// globals. SetUp clears the count before each graph test.
std::atomic<int> g_fired{0};
std::atomic<DWORD> g_firedChannel{0};

void countSync(HSYNC, DWORD channel, DWORD, void*) {
    g_fired.fetch_add(1);
    g_firedChannel.store(channel);
}

// A slide of 0 ms takes effect at once, so the first silent frame marks where the sync fired. The
// channel goes on running at volume 0 and still reaches later syncs.
void muteSync(HSYNC, DWORD channel, DWORD, void*) {
    BASS_ChannelSlideAttribute(channel, BASS_ATTRIB_VOL, 0, 0);
}

// The user pointer carries the fade time in milliseconds as its value and is never dereferenced.
// The target -1 means fade to silence, then stop.
void fadeOutSync(HSYNC, DWORD channel, DWORD, void* user) {
    BASS_ChannelSlideAttribute(channel, BASS_ATTRIB_VOL, -1, DWORD(reinterpret_cast<std::uintptr_t>(user)));
}

} // namespace

// The graph the player builds in mixer mode, reduced to one output: slot stream (a tempo stream over a
// decoding file stream) in the players' mixer, a split of the mixer playing on the null output.
class AudioGraph : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        g_fired = 0;
        mixer = BASS_Mixer_StreamCreate(kRate, 2, kMixerFlags);
        ASSERT_NE(mixer, 0u);
        // Streams belong to the device that is current when they are created. Device 1 is selected
        // just for the playing split, and the return to device 0 below makes the slots' decoding
        // streams there.
        ASSERT_TRUE(BASS_SetDevice(1));
        output = BASS_Split_StreamCreate(mixer, 0, nullptr);
        ASSERT_NE(output, 0u);
        // Without a playback buffer, a press, a volume change or a stop shows in the next frames
        // rendered, which the exact frame checks in these tests rely on.
        BASS_ChannelSetAttribute(output, BASS_ATTRIB_BUFFER, 0);
        ASSERT_TRUE(BASS_ChannelStart(output));
        BASS_SetDevice(0);
    }

    // Opens a slot the way the player does: decoding source, tempo stream, plugged in stopped.
    HSTREAM slot(const std::string& path, HSTREAM* sourceOut = nullptr) {
        const HSTREAM source = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, BASS_STREAM_DECODE);
        EXPECT_NE(source, 0u);
        // The tempo stream takes ownership of the source: freeing the tempo stream frees both, so
        // a test must not free the source itself.
        const HSTREAM tempo = BASS_FX_TempoCreate(source, BASS_FX_FREESOURCE | BASS_STREAM_DECODE);
        EXPECT_NE(tempo, 0u);
        BASS_ChannelSetAttribute(tempo, BASS_ATTRIB_BUFFER, 0);
        EXPECT_TRUE(BASS_Mixer_StreamAddChannel(mixer, tempo, BASS_MIXER_CHAN_BUFFER));
        // A channel added to a mixer starts out playing. It is stopped here before anything is
        // rendered, so the slot stays at its start until a test calls BASS_ChannelPlay.
        BASS_ChannelStop(tempo);
        // Loop flags and loop positions are set on the file stream, not on the tempo stream, so
        // the loop tests need this second handle.
        if (sourceOut)
            *sourceOut = source;
        return tempo;
    }

    // Byte positions in the tests follow from this format: 16-bit samples make 4 bytes a frame
    // with the default two channels, and 2 bytes when chans is 1.
    std::string tone(const std::string& name, double seconds, const SampleFn& fn, int chans = 2) {
        std::string path = dir.file(name);
        writeWav16(path, kRate, chans, std::int64_t(seconds * kRate), fn);
        return path;
    }

    HSTREAM mixer = 0;
    HSTREAM output = 0;
};

// The counter signal encodes each frame's number in its sample, so an output sample tells which
// source frame it came from. Byte 5000 * 4 is frame 5000 of the stereo file.
TEST_F(AudioGraph, PressSoundsFromTheFirstRenderedFrameAtTheCuePosition) {
    const HSTREAM s = slot(tone("counter.wav", 2, counter()));
    ASSERT_TRUE(BASS_ChannelSetPosition(s, 5000 * 4, BASS_POS_BYTE));
    // These 2048 frames pass while the slot is stopped. They must be silent and must not move the
    // cue, or the first frame after the press would not be 5000.
    const auto before = play(2048);
    EXPECT_EQ(peak(before, 0, 2048, 2, 0), 0.0);
    BASS_ChannelSetAttribute(s, BASS_ATTRIB_VOL, 1.0f);
    ASSERT_TRUE(BASS_ChannelPlay(s, FALSE));
    EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_PLAYING);
    const auto out = play(1024);
    EXPECT_EQ(counterFrame(out[0]), 5000);
    // Index 2 * 1023 is the left sample of the last of 1024 frames, so 5000 + 1023 = 6023. The
    // position then names the next frame to play, 6024.
    EXPECT_EQ(counterFrame(out[2 * 1023]), 6023);
    EXPECT_EQ(BASS_ChannelGetPosition(s, BASS_POS_BYTE), QWORD(6024) * 4);
}

TEST_F(AudioGraph, StoppedAndPausedChannelsAreSilentAndKeepTheirPosition) {
    const HSTREAM s = slot(tone("sine.wav", 2, sine(1000, 0.5, kRate)));
    BASS_ChannelPlay(s, FALSE);
    play(1000);
    ASSERT_TRUE(BASS_ChannelPause(s));
    EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_PAUSED);
    EXPECT_EQ(peak(play(2000), 0, 2000, 2, 0), 0.0);
    // 1000 played frames of 4 bytes make 4000; the 2000 frames rendered during the pause add
    // nothing.
    EXPECT_EQ(BASS_ChannelGetPosition(s, BASS_POS_BYTE), 4000u);
    ASSERT_TRUE(BASS_ChannelStop(s));
    EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(peak(play(2000), 0, 2000, 2, 0), 0.0);
}

TEST_F(AudioGraph, SlideToMinusOneFadesOutThenStops) {
    // The file holds a constant 0.5, so each output sample is simply half the gain at that frame.
    const HSTREAM s = slot(tone("sine.wav", 3, [](std::int64_t, int) { return 0.5; }));
    BASS_ChannelPlay(s, FALSE);
    play(1000);
    ASSERT_TRUE(BASS_ChannelSlideAttribute(s, BASS_ATTRIB_VOL, -1, 500));
    EXPECT_TRUE(BASS_ChannelIsSliding(s, BASS_ATTRIB_VOL));
    // One frame short of the 22050-frame slide, so the channel must still be playing. Frame n
    // carries 0.5 * (1 - n / 22050): n = 11025 gives 0.25 and n = 16537 gives about 0.125.
    const auto fade = play(22049);
    EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_PLAYING);
    EXPECT_NEAR(fade[0], 0.5, 1e-3);
    EXPECT_NEAR(fade[2 * 11025], 0.25, 1e-3); // linear: half way, half the level
    EXPECT_NEAR(fade[2 * 16537], 0.125, 1e-3);
    const auto rest = play(2000);
    EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_STOPPED);
    EXPECT_NEAR(rest[0], 0.5 / 22050, 1e-6); // the slide's last frame: 500 ms are 22050 frames
    EXPECT_EQ(peak(rest, 1, 2000, 2, 0), 0.0);
    // Starting at -2 shows that the call really wrote a value. The volume reads 0 after the fade,
    // not the -1 that was passed as the target.
    float vol = -2;
    BASS_ChannelGetAttribute(s, BASS_ATTRIB_VOL, &vol);
    EXPECT_EQ(vol, 0.0f);
}

TEST_F(AudioGraph, LogarithmicSlideFollowsItsCurve) {
    const HSTREAM s = slot(tone("dc.wav", 3, [](std::int64_t, int) { return 0.5; }));
    BASS_ChannelPlay(s, FALSE);
    ASSERT_TRUE(BASS_ChannelSlideAttribute(s, BASS_ATTRIB_VOL | BASS_SLIDE_LOG, -1, 1000));
    // The slide takes kRate frames; the 100 more let the stop at its end happen before the state
    // is checked.
    const auto out = play(kRate + 100);
    // Equal steps in decibels: -60 dB over the slide, so -15 dB at a quarter and -30 dB at half time.
    for (double t : {0.25, 0.5, 0.75}) {
        const double expected = 0.5 * std::pow(10.0, -60.0 * t / 20.0);
        // The ratio is compared, not the difference, so quiet points are held to the same 1 %. At
        // half time the expected sample is 0.5 * 10^-1.5, about 0.0158.
        EXPECT_NEAR(out[2 * std::size_t(t * kRate)] / expected, 1.0, 0.01) << t;
    }
    EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_STOPPED);
}

TEST_F(AudioGraph, SlideOnAStoppedChannelRunsInTime) {
    const HSTREAM s = slot(tone("dc.wav", 3, [](std::int64_t, int) { return 0.5; }));
    BASS_ChannelSlideAttribute(s, BASS_ATTRIB_VOL, 0.2f, 100);
    // 200 ms are rendered for a 100 ms slide. The channel plays none of them, so the slide has to
    // advance with the mixer's time and not with the channel's own position.
    play(kRate / 5);
    float vol = 0;
    BASS_ChannelGetAttribute(s, BASS_ATTRIB_VOL, &vol);
    EXPECT_FLOAT_EQ(vol, 0.2f);
}

TEST_F(AudioGraph, OneTimeSyncFiresOnceAtItsSample) {
    const HSTREAM s = slot(tone("counter.wav", 2, counter()));
    ASSERT_NE(BASS_ChannelSetSync(s, BASS_SYNC_POS | BASS_SYNC_ONETIME, 7777 * 4, muteSync, nullptr), 0u);
    ASSERT_NE(BASS_ChannelSetSync(s, BASS_SYNC_POS | BASS_SYNC_ONETIME, 9000 * 4, countSync, nullptr), 0u);
    BASS_ChannelPlay(s, FALSE);
    const auto out = play(20000);
    // The sync must act between two frames, not at a block edge: 7776 is the last one heard and
    // 7777 is already silent. The muted channel runs on to frame 9000, where countSync fires.
    EXPECT_EQ(counterFrame(out[2 * 7776]), 7776);
    EXPECT_EQ(out[2 * 7777], 0.0f);
    EXPECT_EQ(g_fired.load(), 1);
    // The callback receives the handle the sync was set on, the tempo stream, not the file stream
    // under it.
    EXPECT_EQ(g_firedChannel.load(), s);
    // Played again through the same position, a one-time sync stays silent.
    BASS_ChannelSetPosition(s, 0, BASS_POS_BYTE);
    // This run passes both sync positions again. The volume is still 0 from muteSync, so the count
    // is what tells whether a sync fired.
    play(20000);
    EXPECT_EQ(g_fired.load(), 1);
}

TEST_F(AudioGraph, PermanentSyncFiresAtEveryPassOfALoop) {
    // The loop is set on the source while the sync sits on the tempo stream above it, so the sync
    // has to follow the position as it jumps back.
    HSTREAM source = 0;
    const HSTREAM s = slot(tone("counter.wav", 1, counter()), &source);
    BASS_ChannelFlags(source, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP);
    BASS_ChannelSetPosition(source, 0, BASS_POS_LOOP);
    BASS_ChannelSetPosition(source, 10000 * 4, BASS_POS_END);
    ASSERT_NE(BASS_ChannelSetSync(s, BASS_SYNC_POS, 5000 * 4, countSync, nullptr), 0u);
    BASS_ChannelPlay(s, FALSE);
    play(30000);
    // The loop is 10000 frames long, so 30000 rendered frames pass source frame 5000 three times,
    // at output frames 5000, 15000 and 25000.
    EXPECT_EQ(g_fired.load(), 3);
}

TEST_F(AudioGraph, RemovedSyncDoesNotFire) {
    const HSTREAM s = slot(tone("counter.wav", 1, counter()));
    const HSYNC sync = BASS_ChannelSetSync(s, BASS_SYNC_POS | BASS_SYNC_ONETIME, 100 * 4, countSync, nullptr);
    ASSERT_TRUE(BASS_ChannelRemoveSync(s, sync));
    // The first removal ends the handle, so a second one must fail. The 2000 frames played below
    // run past frame 100, where the sync would have fired.
    EXPECT_FALSE(BASS_ChannelRemoveSync(s, sync));
    BASS_ChannelPlay(s, FALSE);
    play(2000);
    EXPECT_EQ(g_fired.load(), 0);
}

TEST_F(AudioGraph, StopPositionFadeStopsTheJingleThere) {
    const HSTREAM s = slot(tone("dc.wav", 2, [](std::int64_t, int) { return 0.5; }));
    // The user value 0 asks for a fade of 0 ms, so the channel stops at frame 10000. The file is 2
    // s long, so its own end cannot be what stops it.
    BASS_ChannelSetSync(s, BASS_SYNC_POS | BASS_SYNC_ONETIME, 10000 * 4, fadeOutSync,
                        reinterpret_cast<void*>(0));
    BASS_ChannelPlay(s, FALSE);
    const auto out = play(20000);
    EXPECT_NEAR(out[2 * 9999], 0.5, 1e-3);
    EXPECT_EQ(out[2 * 10001], 0.0f);
    EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_STOPPED);
}

TEST_F(AudioGraph, TwoSplitsOfOneMixerRenderIdenticalSamples) {
    // This mixer is separate from the fixture's and is pulled only by the two decoding splits.
    // They take turns of 1000 frames, so b must get from the split what a has already drawn from
    // the mixer.
    const HSTREAM m = BASS_Mixer_StreamCreate(kRate, 2, kMixerFlags);
    const HSTREAM a = BASS_Split_StreamCreate(m, BASS_STREAM_DECODE, nullptr);
    const HSTREAM b = BASS_Split_StreamCreate(m, BASS_STREAM_DECODE, nullptr);
    const HSTREAM src = BASS_StreamCreateFile(FALSE, tone("sine.wav", 1, sine(440, 0.5, kRate)).c_str(), 0, 0,
                                              BASS_STREAM_DECODE);
    ASSERT_TRUE(BASS_Mixer_StreamAddChannel(m, src, BASS_MIXER_CHAN_BUFFER));
    std::vector<float> ra(2 * 3000), rb(2 * 3000);
    for (int block = 0; block < 3; ++block) {
        sr::audioplat::testing::renderChannel(a, ra.data() + block * 2000, 1000);
        sr::audioplat::testing::renderChannel(b, rb.data() + block * 2000, 1000);
    }
    EXPECT_EQ(ra, rb);
    EXPECT_NEAR(peak(ra, 0, 3000, 2, 0), 0.5, 0.01);
}

TEST_F(AudioGraph, ChannelRemovedFromTheMixerIsSilentFromTheNextFrame) {
    const HSTREAM s = slot(tone("sine.wav", 2, sine(1000, 0.5, kRate)));
    BASS_ChannelPlay(s, FALSE);
    EXPECT_NEAR(peak(play(3000), 0, 3000, 2, 0), 0.5, 0.01);
    ASSERT_TRUE(BASS_Mixer_ChannelRemove(s));
    EXPECT_EQ(peak(play(3000), 0, 3000, 2, 1), 0.0);
    // The stream itself still exists, but it is no longer in a mixer, so a second removal fails
    // with a handle error.
    EXPECT_FALSE(BASS_Mixer_ChannelRemove(s));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    // Plugged in again, it carries on.
    ASSERT_TRUE(BASS_Mixer_StreamAddChannel(mixer, s, BASS_MIXER_CHAN_BUFFER));
    EXPECT_NEAR(peak(play(3000), 0, 3000, 2, 0), 0.5, 0.01);
}

TEST_F(AudioGraph, LevelOfAMinusSixDecibelSineReadsHalfScale) {
    const double amp = std::pow(10.0, -6.0206 / 20.0);
    const HSTREAM s = slot(tone("sine.wav", 2, sine(1000, amp, kRate)));
    BASS_ChannelPlay(s, FALSE);
    // 8820 frames are 0.2 s, enough to fill the 0.04 s level window. That window is 1764 frames,
    // 40 whole cycles of 1 kHz, so the RMS value does not depend on the phase.
    play(8820);
    float lv[2] = {0, 0};
    ASSERT_TRUE(BASS_Mixer_ChannelGetLevelEx(s, lv, 0.04f, BASS_LEVEL_STEREO | BASS_LEVEL_VOLPAN));
    EXPECT_NEAR(lv[0], 0.50, 0.01);
    EXPECT_NEAR(lv[1], 0.50, 0.01);
    ASSERT_TRUE(BASS_Mixer_ChannelGetLevelEx(s, lv, 0.04f, BASS_LEVEL_STEREO | BASS_LEVEL_RMS));
    EXPECT_NEAR(lv[0], amp / std::sqrt(2.0), 0.003);
    // With the volume flag the channel's volume counts; without, it does not.
    BASS_ChannelSetAttribute(s, BASS_ATTRIB_VOL, 0.5f);
    // 0.1 s at the new volume pushes everything played at full volume out of the 0.04 s window.
    play(4410);
    ASSERT_TRUE(BASS_Mixer_ChannelGetLevelEx(s, lv, 0.04f, BASS_LEVEL_STEREO | BASS_LEVEL_VOLPAN));
    EXPECT_NEAR(lv[0], 0.25, 0.01);
    ASSERT_TRUE(BASS_ChannelGetLevelEx(s, lv, 0.04f, BASS_LEVEL_STEREO));
    EXPECT_NEAR(lv[0], 0.50, 0.01);
    // The output split reports what reached the device.
    ASSERT_TRUE(BASS_ChannelGetLevelEx(output, lv, 0.04f, BASS_LEVEL_STEREO));
    EXPECT_NEAR(lv[0], 0.25, 0.01);
    BASS_ChannelStop(s);
    // A stopped channel has no level to read: the call fails with NOPLAY and does not report
    // silence.
    EXPECT_FALSE(BASS_Mixer_ChannelGetLevelEx(s, lv, 0.04f, BASS_LEVEL_STEREO));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOPLAY);
}

TEST_F(AudioGraph, LevelsKeepTheChannelsApartAndFollowAVolumeSlide) {
    // Left at half scale, right at an eighth; a mono file reads the same on both sides.
    const HSTREAM stereo = slot(tone("lr.wav", 3, [](std::int64_t i, int c) {
        return (c == 0 ? 0.5 : 0.125) * std::sin(2 * M_PI * 1000 * double(i) / kRate);
    }));
    const HSTREAM mono = slot(tone("mono.wav", 3, sine(1000, 0.25, kRate), 1));
    BASS_ChannelPlay(stereo, FALSE);
    // Both slots sound together, so the readings below also show that a level belongs to its own
    // source and not to the mix.
    BASS_ChannelPlay(mono, FALSE);
    play(8820);
    float lv[2] = {0, 0};
    ASSERT_TRUE(BASS_Mixer_ChannelGetLevelEx(stereo, lv, 0.04f, BASS_LEVEL_STEREO));
    EXPECT_NEAR(lv[0], 0.5, 0.01);
    EXPECT_NEAR(lv[1], 0.125, 0.01);
    ASSERT_TRUE(BASS_Mixer_ChannelGetLevelEx(stereo, lv, 0.04f, BASS_LEVEL_STEREO | BASS_LEVEL_RMS));
    EXPECT_NEAR(lv[0], 0.5 / std::sqrt(2.0), 0.003);
    EXPECT_NEAR(lv[1], 0.125 / std::sqrt(2.0), 0.003);
    ASSERT_TRUE(BASS_Mixer_ChannelGetLevelEx(mono, lv, 0.04f, BASS_LEVEL_STEREO | BASS_LEVEL_RMS));
    EXPECT_NEAR(lv[0], 0.25 / std::sqrt(2.0), 0.003);
    EXPECT_NEAR(lv[1], 0.25 / std::sqrt(2.0), 0.003);
    // During a slide the volume-weighted level follows the gain frame by frame: a slide from 1 to 0
    // over 0.4 s, read over the last 0.1 s after 0.2 s of it, peaks at about the gain 0.1 s ago.
    BASS_ChannelSlideAttribute(stereo, BASS_ATTRIB_VOL, 0.0f, 400);
    // After 0.2 s of the 0.4 s slide the gain is 0.5. The 0.1 s window began when it was 0.75,
    // which gives the peak 0.5 * 0.75 = 0.375.
    play(8820);
    ASSERT_TRUE(BASS_Mixer_ChannelGetLevelEx(stereo, lv, 0.1f, BASS_LEVEL_STEREO | BASS_LEVEL_VOLPAN));
    EXPECT_NEAR(lv[0], 0.5 * 0.75, 0.02);
    ASSERT_TRUE(BASS_Mixer_ChannelGetLevelEx(stereo, lv, 0.1f, BASS_LEVEL_STEREO));
    EXPECT_NEAR(lv[0], 0.5, 0.01);
}

TEST_F(AudioGraph, TailKeepsTheChannelActiveAfterItsEnd) {
    const HSTREAM s = slot(tone("short.wav", 0.5, sine(440, 0.5, kRate)));
    BASS_ChannelSetAttribute(s, BASS_ATTRIB_TAIL, 0.3f);
    BASS_ChannelPlay(s, FALSE);
    // The file ends at 0.5 s and the tail lasts until 0.8 s, so the channel is active at 0.75 s
    // and stopped at 0.85 s.
    play(std::int64_t(0.75 * kRate));
    EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_PLAYING);
    play(std::int64_t(0.1 * kRate));
    EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_STOPPED);
}

TEST_F(AudioGraph, DspVolumeOfTheOutputMixerScalesEverything) {
    const HSTREAM s = slot(tone("dc.wav", 2, [](std::int64_t, int) { return 0.5; }));
    // Set on the mixer, the gain applies to the sum of its sources: the constant 0.5 comes out as
    // 0.25 although the slot's own volume is untouched.
    BASS_ChannelSlideAttribute(mixer, BASS_ATTRIB_VOLDSP, 0.5f, 0);
    BASS_ChannelPlay(s, FALSE);
    const auto out = play(1000);
    EXPECT_NEAR(out[200], 0.25, 1e-3);
}

TEST_F(AudioGraph, FreeingTheTempoStreamFreesItsSource) {
    HSTREAM source = 0;
    const HSTREAM s = slot(tone("sine.wav", 1, sine(440, 0.5, kRate)), &source);
    BASS_ChannelPlay(s, FALSE);
    play(1000);
    ASSERT_TRUE(BASS_StreamFree(s));
    EXPECT_FALSE(BASS_StreamFree(source));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    // The slot was freed while playing and still plugged in, so the mixer has to drop it and go on
    // rendering silence.
    EXPECT_EQ(peak(play(1000), 0, 1000, 2, 0), 0.0);
}

TEST_F(AudioGraph, DifferentRatesAreConvertedToTheMixerRate) {
    const std::string path = dir.file("48k.wav");
    writeWav16(path, 48000, 1, 48000, sine(1000, 0.5, 48000));
    const HSTREAM s = slot(path);
    BASS_ChannelPlay(s, FALSE);
    const auto out = play(kRate / 2);
    // A 1 kHz tone stays a 1 kHz tone: count zero crossings over the second quarter second.
    int crossings = 0;
    for (std::size_t i = kRate / 4 + 1; i < kRate / 2; ++i)
        if ((out[2 * (i - 1)] < 0) != (out[2 * i] < 0))
            ++crossings;
    // 1 kHz crosses zero 2000 times a second, so 500 times in a quarter. Played unconverted at
    // 44100 Hz, the tone would fall to about 919 Hz and give some 459 crossings.
    EXPECT_NEAR(crossings, 500, 3);
    EXPECT_NEAR(peak(out, kRate / 4, kRate / 2, 2, 0), 0.5, 0.02);
}

TEST_F(AudioGraph, SequenceLoopReleasedInsideTheLoopPlaysOnWithoutAGap) {
    // The released loop carries on from where it is with the frames that follow, nothing skipped.
    HSTREAM source = 0;
    const HSTREAM s = slot(tone("counter.wav", 3, counter(), 1), &source);
    BASS_ChannelFlags(source, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP);
    BASS_ChannelSetPosition(source, 0, BASS_POS_LOOP);
    BASS_ChannelSetPosition(source, 44100 * 2, BASS_POS_END);
    BASS_ChannelPlay(s, FALSE);
    play(30000);
    // Released 0.3 s before the loop end, as a second press does.
    BASS_ChannelSetPosition(source, QWORD(3 * kRate) * 2, BASS_POS_END);
    // Flags 0 with the loop bit in the mask clears that bit alone.
    BASS_ChannelFlags(source, 0, BASS_SAMPLE_LOOP);
    // These are source frames 30000 to 49999, across the old loop end at 44100. The counter
    // repeats every 16384 frames: frame 45000 reads 12232, while a loop still running would have
    // given 900.
    const auto out = play(20000);
    for (std::size_t i = 0; i < 20000; i += 1000)
        EXPECT_EQ(counterFrame(out[2 * i]), std::int64_t(30000 + i) % 16384);
}

// A level set at once and then slid before the next render cycle slides from the level set: a source
// preset silent and faded in to silence never sounds, one faded in to half starts from silence.
TEST_F(AudioGraph, ASlideAfterALevelSetAtOnceStartsFromThatLevel) {
    // Both pairs of calls come with no rendering between them, so the second must start from the
    // level the first has just requested, not from the last one rendered.
    const HSTREAM s = slot(tone("dc.wav", 2, [](std::int64_t, int) { return 0.5; }));
    BASS_ChannelSlideAttribute(s, BASS_ATTRIB_VOLDSP, 0, 0);
    BASS_ChannelSlideAttribute(s, BASS_ATTRIB_VOLDSP, 0, 500);
    BASS_ChannelPlay(s, FALSE);
    EXPECT_EQ(peak(play(kRate / 2), 0, kRate / 2, 2, 0), 0.0);
    BASS_ChannelSlideAttribute(s, BASS_ATTRIB_VOLDSP, 0, 0);
    BASS_ChannelSlideAttribute(s, BASS_ATTRIB_VOLDSP, 0.5f, 1000);
    const auto out = play(kRate / 10);
    EXPECT_LT(std::fabs(out[0]), 0.01);
    // After 0.1 s of the 1 s slide to 0.5 the gain is about 0.05, and the constant 0.5 gives
    // 0.025. A slide starting from full level would give about 0.475.
    EXPECT_NEAR(out[2 * (kRate / 10 - 1)], 0.5 * 0.5 * 0.1, 0.01);
}

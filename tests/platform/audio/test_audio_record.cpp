// Recording: the fake capture device of the tests feeds a live input into a mixer.
#include "audio_fixture.h"

using namespace srtest;

// Tests recording against a simulated capture device, from its listing to a live signal measured
// in the mixer. The recording channel is wrapped by a tempo stream, that stream is a source of a
// decoding mixer, and a splitter on the mixer is what gets played. TearDown frees the recording
// device before the base fixture cleans up, also when an assertion ended the test early.
class AudioRecord : public AudioTest {
protected:
    void TearDown() override {
        BASS_RecordFree();
        AudioTest::TearDown();
    }
};

TEST_F(AudioRecord, ListsTheFakeCaptureDeviceWithoutHardware) {
    BASS_DEVICEINFO info{};
    ASSERT_TRUE(BASS_RecordGetDeviceInfo(0, &info));
    EXPECT_STREQ(info.name, "Fake capture");
    EXPECT_FALSE(BASS_RecordGetDeviceInfo(1, &info));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);
    EXPECT_FALSE(BASS_RecordGetInfo(nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
    EXPECT_FALSE(BASS_RecordStart(44100, 2, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
}

TEST_F(AudioRecord, LiveInputThroughATempoStreamReadsItsLevelInTheMixer) {
    sr::audioplat::testing::setFakeCapture(1000, 0.5);
    ASSERT_TRUE(BASS_RecordInit(-1));
    EXPECT_FALSE(BASS_RecordInit(0));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
    BASS_RECORDINFO info{};
    ASSERT_TRUE(BASS_RecordGetInfo(&info));
    EXPECT_EQ(info.freq, 44100u);
    const HRECORD rec = BASS_RecordStart(info.freq, 2, 0, nullptr, nullptr);
    ASSERT_NE(rec, 0u);
    const HSTREAM mic = BASS_FX_TempoCreate(rec, BASS_FX_FREESOURCE | BASS_STREAM_DECODE);
    ASSERT_NE(mic, 0u);
    const HSTREAM input =
        BASS_Mixer_StreamCreate(kRate, 2, BASS_STREAM_DECODE | BASS_MIXER_NONSTOP | BASS_SAMPLE_FLOAT);
    ASSERT_TRUE(BASS_Mixer_StreamAddChannel(input, mic, BASS_MIXER_CHAN_BUFFER));
    BASS_SetDevice(1);
    const HSTREAM out = BASS_Split_StreamCreate(input, 0, nullptr);
    BASS_ChannelStart(out);
    BASS_SetDevice(0);
    const auto played = play(8820);
    // Only the second half of the 8820 frames is measured, so what the chain gives out while it
    // fills stays out of the peak.
    EXPECT_NEAR(peak(played, 4410, 8820, 2, 0), 0.5, 0.01);
    float lv[2] = {0, 0};
    ASSERT_TRUE(BASS_Mixer_ChannelGetLevelEx(mic, lv, 0.04f, BASS_LEVEL_STEREO | BASS_LEVEL_VOLPAN));
    EXPECT_NEAR(lv[0], 0.5, 0.01);
    EXPECT_NEAR(lv[1], 0.5, 0.01);
    // Freeing the tempo stream frees the recording channel with it.
    ASSERT_TRUE(BASS_Mixer_ChannelRemove(mic));
    ASSERT_TRUE(BASS_StreamFree(mic));
    // A handle that no longer exists also reads as stopped, so it is the error code below that
    // shows the channel is gone.
    EXPECT_EQ(BASS_ChannelIsActive(rec), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    ASSERT_TRUE(BASS_RecordFree());
    // Nothing is initialised any more, so a second free has to fail.
    EXPECT_FALSE(BASS_RecordFree());
}

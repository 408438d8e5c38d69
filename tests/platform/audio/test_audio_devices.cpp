// Library version, devices, options, handles and the output capture.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "audio_fixture.h"

using namespace srtest;

// The upper 16 bits hold the major and minor version, one byte each: 0x0204 is 2.4. The lower bits
// are not checked.
TEST(AudioLibrary, ReportsVersionTwoPointFour) {
    EXPECT_EQ(BASS_GetVersion() >> 16, 0x0204u);
}

class AudioDevices : public AudioTest {};

// With hardware off the list ends after device 1, so index 2 must fail; a caller can walk the list
// until that failure.
TEST_F(AudioDevices, ListsSilentDeviceAndNullOutputWithoutHardware) {
    BASS_DEVICEINFO info{};
    ASSERT_TRUE(BASS_GetDeviceInfo(0, &info));
    EXPECT_STREQ(info.name, "No sound");
    ASSERT_TRUE(BASS_GetDeviceInfo(1, &info));
    EXPECT_STREQ(info.name, "Null output");
    EXPECT_TRUE(info.flags & BASS_DEVICE_INIT);
    EXPECT_FALSE(BASS_GetDeviceInfo(2, &info));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);
}

// Device 0 is already initialised, 7 does not exist, and 5 cannot be selected because it was not
// initialised: three refusals, each with its own code.
TEST_F(AudioDevices, InitAndDeviceSelectionFailWithTheirCodes) {
    EXPECT_FALSE(BASS_Init(0, 44100, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
    EXPECT_FALSE(BASS_Init(7, 44100, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);
    EXPECT_FALSE(BASS_SetDevice(5));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
    EXPECT_TRUE(BASS_SetDevice(1));
    EXPECT_EQ(BASS_GetDevice(), 1u);
}

TEST_F(AudioDevices, OptionsKeepTheirValues) {
    const DWORD buffer = BASS_GetConfig(BASS_CONFIG_BUFFER);
    EXPECT_TRUE(BASS_SetConfig(BASS_CONFIG_BUFFER, buffer * 2));
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_BUFFER), buffer * 2);
    EXPECT_TRUE(BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 5000));
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_STREAM), 5000u);
    // 10000 is full volume; it is put back because the option applies to the library, not to one
    // stream.
    EXPECT_TRUE(BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 10000));
    EXPECT_TRUE(BASS_SetConfig(BASS_CONFIG_DEV_NONSTOP, 1));
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_DEV_NONSTOP), 1u);
    EXPECT_FALSE(BASS_SetConfig(9999, 1));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLTYPE);
}

TEST_F(AudioDevices, FreedHandleIsStaleAndNeverIssuedAgain) {
    const std::string wav = dir.file("tone.wav");
    writeWav16(wav, kRate, 2, kRate, sine(440, 0.5, kRate));
    const HSTREAM first = openDecoding(wav);
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(BASS_StreamFree(first));
    // Fifty rounds of opening and freeing give a recycled handle the chance to show up; a match
    // would let code still holding `first` act on a foreign stream.
    for (int i = 0; i < 50; ++i) {
        const HSTREAM h = openDecoding(wav);
        ASSERT_NE(h, first);
        ASSERT_TRUE(BASS_StreamFree(h));
    }
    EXPECT_EQ(BASS_ChannelIsActive(first), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_FALSE(BASS_ChannelPlay(first, FALSE));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    // A failed length is all ones in an unsigned 64-bit value, so callers must compare with
    // QWORD(-1), not with 0.
    EXPECT_EQ(BASS_ChannelGetLength(first, BASS_POS_BYTE), QWORD(-1));
    EXPECT_FALSE(BASS_StreamFree(first));
    EXPECT_FALSE(BASS_StreamFree(0));
}

TEST_F(AudioDevices, GlobalStreamVolumeScalesPlayingStreams) {
    const std::string wav = dir.file("tone.wav");
    writeWav16(wav, kRate, 2, kRate, sine(1000, 0.5, kRate));
    ASSERT_TRUE(BASS_SetDevice(1));
    const HSTREAM h = BASS_StreamCreateFile(FALSE, wav.c_str(), 0, 0, 0);
    ASSERT_NE(h, 0u);
    BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 5000);
    ASSERT_TRUE(BASS_ChannelPlay(h, FALSE));
    const auto out = play(4410);
    // 5000 of 10000 halves the tone: 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(peak(out, 0, 4410, 2, 0), 0.25, 0.005);
    BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, 10000);
}

// The capture variable is set before BASS_Init opens the output, and the file is read only after
// BASS_Free. The manual clock makes the length exact: one step of 22050 frames.
TEST(AudioCapture, EveryOutputWritesWhatItRenderedToAWavFile) {
    TempDir dir;
    ::setenv("STINGRACK_AUDIO_CAPTURE", dir.path().c_str(), 1);
    sr::audioplat::testing::useManualClock(true);
    sr::audioplat::testing::setHardwareEnabled(false);
    const std::string wav = dir.file("tone.wav");
    writeWav16(wav, 44100, 1, 44100, sine(440, 0.5, 44100));
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    const HSTREAM h = BASS_StreamCreateFile(FALSE, wav.c_str(), 0, 0, 0);
    ASSERT_TRUE(BASS_ChannelPlay(h, FALSE));
    sr::audioplat::testing::step(22050);
    ASSERT_TRUE(BASS_Free());
    ::unsetenv("STINGRACK_AUDIO_CAPTURE");
    const std::string out = dir.file("output-1-Null_output.wav");
    ASSERT_TRUE(std::filesystem::exists(out));
    const auto bytes = readBytes(out);
    // 44 header bytes, then two 32-bit floats per frame: 44 + 22050 * 8 = 176444.
    ASSERT_EQ(bytes.size(), 44u + 22050u * 8u);
    float first[8];
    // Skips the header and 100 frames, to byte 844; first[0] is the left and first[1] the right
    // sample of frame 100.
    std::memcpy(first, bytes.data() + 44 + 8 * 100, sizeof first);
    EXPECT_NEAR(first[0], 0.5 * std::sin(2 * M_PI * 440 * 100 / 44100.0), 1e-4);
    EXPECT_FLOAT_EQ(first[0], first[1]); // mono reaches both sides
}

TEST_F(AudioDevices, AutoFreeStreamIsFreedOnceItStops) {
    const std::string wav = dir.file("tone.wav");
    writeWav16(wav, kRate, 2, kRate, sine(1000, 0.5, kRate));
    ASSERT_TRUE(BASS_SetDevice(1));
    const HSTREAM h = BASS_StreamCreateFile(FALSE, wav.c_str(), 0, 0, BASS_STREAM_AUTOFREE);
    const HSTREAM kept = BASS_StreamCreateFile(FALSE, wav.c_str(), 0, 0, 0);
    ASSERT_TRUE(BASS_ChannelPlay(h, FALSE));
    ASSERT_TRUE(BASS_ChannelPlay(kept, FALSE));
    play(1000);
    // The slide to -1 stops the stream once it has faded. Its 10 ms are 441 frames at 44100 Hz,
    // inside the 1000 rendered next, so the automatic free has happened by the checks below.
    BASS_ChannelSlideAttribute(h, BASS_ATTRIB_VOL, -1, 10);
    BASS_ChannelStop(kept);
    play(1000);
    EXPECT_FALSE(BASS_ChannelGetAttribute(h, BASS_ATTRIB_VOL, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    // A state query keeps the error of the call before it, which a failure report then names.
    EXPECT_EQ(BASS_ChannelIsActive(kept), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
}

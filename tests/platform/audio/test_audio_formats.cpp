// Encoded formats: each opens, its length in bytes matches an independent decode, it plays, and it plays
// on from its cue cache without a hole.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio_fixture.h"
#include "encoded_files.h"

using namespace srtest;

namespace {
struct Format {
    const char* name;
    const char* muxer;
    const char* encoder;
    int rate;
    int chans;
    std::int64_t tolerance; // frames of encoder padding the container may or may not account for
};
// MP3: the encoder delay and the last frame's padding, together under two frames of 1152 samples.
const Format kFormats[] = {
    {"tone.mp3", "mp3", "libmp3lame", 44100, 2, 2304}, {"tone.ogg", "ogg", "libvorbis", 44100, 2, 2048},
    {"tone.flac", "flac", "flac", 48000, 1, 0},        {"tone.aiff", "aiff", "pcm_s16be", 44100, 2, 0},
    {"tone.m4a", "ipod", "aac", 48000, 2, 2048},
};
} // namespace

class AudioFormats : public AudioTest, public ::testing::WithParamInterface<Format> {};

TEST_P(AudioFormats, LengthMatchesAnIndependentDecodeAndItPlays) {
    const Format& f = GetParam();
    const std::string path = dir.file(f.name);
    if (!encodeFile(path, f.muxer, f.encoder, f.rate, f.chans, 2 * f.rate, sine(1000, 0.5, f.rate)))
        GTEST_SKIP() << "no " << f.encoder << " encoder in this FFmpeg";
    const std::int64_t reference = decodedFrames(path);
    ASSERT_GT(reference, 0);
    const HSTREAM h = openDecoding(path);
    ASSERT_NE(h, 0u) << BASS_ErrorGetCode();
    const std::int64_t frames = std::int64_t(BASS_ChannelGetLength(h, BASS_POS_BYTE)) / (2 * f.chans);
    EXPECT_NEAR(double(frames), double(reference), double(f.tolerance) + 1) << f.name;
    std::vector<float> buf(std::size_t(f.rate) * f.chans);
    ASSERT_TRUE(BASS_ChannelSetPosition(h, QWORD(f.rate / 2) * 2 * f.chans, BASS_POS_BYTE));
    const int real = sr::audioplat::testing::renderChannel(h, buf.data(), f.rate);
    EXPECT_EQ(real, f.rate);
    EXPECT_NEAR(peak(buf, 0, std::size_t(f.rate), f.chans, 0), 0.5, 0.05) << f.name;
}

// Placed at a cue point (twice, as loading a slot and pressing it do), a stream plays from its cue cache
// and then from what the decoder reads on after it: the seam must not be heard as a hole.
TEST_P(AudioFormats, PlaysOnFromItsCueCacheWithoutAHole) {
    const Format& f = GetParam();
    const std::string path = dir.file(f.name);
    if (!encodeFile(path, f.muxer, f.encoder, f.rate, f.chans, 3 * f.rate, sine(1000, 0.5, f.rate)))
        GTEST_SKIP() << "no " << f.encoder << " encoder in this FFmpeg";
    for (double cue : {0.0, 0.25}) {
        SCOPED_TRACE(cue);
        const HSTREAM h = openDecoding(path);
        ASSERT_NE(h, 0u) << BASS_ErrorGetCode();
        const QWORD at = QWORD(cue * f.rate) * 2 * f.chans;
        ASSERT_TRUE(BASS_ChannelSetPosition(h, at, BASS_POS_BYTE));
        ASSERT_TRUE(BASS_ChannelSetPosition(h, at, BASS_POS_BYTE));
        const int frames = int(1.5 * f.rate);
        std::vector<float> buf(std::size_t(frames) * f.chans);
        for (int done = 0; done < frames; done += 512)
            sr::audioplat::testing::renderChannel(h, buf.data() + std::size_t(done) * f.chans,
                                                  std::min(512, frames - done));
        // Past the encoder's delay at the start of the file, the longest run of digital silence.
        int longest = 0;
        for (int i = cue == 0 ? f.rate / 10 : 0, run = 0; i < frames; ++i) {
            run = buf[std::size_t(i) * f.chans] == 0.0f ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        EXPECT_LT(longest, f.rate / 200) << f.name << ": a hole of " << longest << " frames";
        BASS_StreamFree(h);
    }
}

// A fresh stream placed at a cue point near the start (a slot just loaded) reads on from the start and
// drops what comes before the cue, instead of seeking: it must give exactly the frames a play from the
// start gives there.
TEST_P(AudioFormats, CueNearTheStartGivesTheFramesAPlayFromTheStartGivesThere) {
    const Format& f = GetParam();
    const std::string path = dir.file(f.name);
    if (!encodeFile(path, f.muxer, f.encoder, f.rate, f.chans, 2 * f.rate, sine(1000, 0.5, f.rate)))
        GTEST_SKIP() << "no " << f.encoder << " encoder in this FFmpeg";
    auto from = [&](std::int64_t frame, int frames) {
        const HSTREAM h = openDecoding(path);
        EXPECT_NE(h, 0u);
        EXPECT_TRUE(BASS_ChannelSetPosition(h, QWORD(frame) * 2 * f.chans, BASS_POS_BYTE));
        std::vector<float> buf(std::size_t(frames) * f.chans);
        EXPECT_EQ(sr::audioplat::testing::renderChannel(h, buf.data(), frames), frames);
        BASS_StreamFree(h);
        return buf;
    };
    const int frames = f.rate / 2;
    const auto whole = from(0, 4000 + frames);
    for (const std::int64_t cue : {std::int64_t(1), std::int64_t(f.rate / 20), std::int64_t(4000)}) {
        SCOPED_TRACE(cue);
        const auto atCue = from(cue, frames);
        const std::vector<float> there(whole.begin() + std::ptrdiff_t(cue * f.chans),
                                       whole.begin() + std::ptrdiff_t((cue + frames) * f.chans));
        EXPECT_EQ(atCue, there) << f.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Encoded, AudioFormats, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<Format>& info) {
                             std::string n = info.param.name;
                             return n.substr(n.find('.') + 1);
                         });

// An MPEG audio file is opened without FFmpeg's stream analysis (its first frame tells the rate and the
// channels): what it gives must be what a decode after the full analysis gives, sample for sample.
TEST_F(AudioTest, MpegAudioGivesTheRateChannelsAndSamplesOfADecodeAfterTheFullAnalysis) {
    struct Case {
        int rate, chans;
    };
    for (const Case c : {Case{44100, 2}, Case{22050, 1}, Case{48000, 1}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.chans << " channels");
        const std::string path = dir.file("tone" + std::to_string(c.rate) + ".mp3");
        if (!encodeFile(path, "mp3", "libmp3lame", c.rate, c.chans, c.rate, sine(440, 0.5, c.rate)))
            GTEST_SKIP() << "no MP3 encoder";
        DecodedAudio reference;
        ASSERT_GT(decodedFrames(path, &reference), 0);
        ASSERT_FALSE(reference.samples.empty()) << "the MP3 decoder gave no float samples";
        const HSTREAM h = openDecoding(path);
        ASSERT_NE(h, 0u) << BASS_ErrorGetCode();
        BASS_CHANNELINFO info{};
        ASSERT_TRUE(BASS_ChannelGetInfo(h, &info));
        EXPECT_EQ(int(info.freq), reference.rate);
        EXPECT_EQ(int(info.chans), reference.chans);
        const int frames = int(reference.samples.size()) / reference.chans;
        std::vector<float> got(reference.samples.size());
        const int real = sr::audioplat::testing::renderChannel(h, got.data(), frames);
        EXPECT_GT(real, frames - 2 * 1152);
        got.resize(std::size_t(std::max(real, 0)) * reference.chans);
        reference.samples.resize(got.size());
        EXPECT_EQ(got, reference.samples);
        BASS_StreamFree(h);
    }
}

// A file opened again is read as the format probing found for it the first time, as long as it is the
// same file. Here the file changes, keeping its size and its modification time: an MP3 padded at its end
// becomes a WAV that carries the same MP3 bytes as its samples. Read as the MP3 it was, it would open at
// the MP3's rate; it must open as what it now holds.
TEST_F(AudioTest, AFileChangedSinceItWasOpenedIsReadAsWhatItNowHolds) {
    const std::string tone = dir.file("tone.mp3");
    if (!encodeFile(tone, "mp3", "libmp3lame", kRate, 2, kRate, sine(440, 0.5, kRate)))
        GTEST_SKIP() << "no MP3 encoder";
    const std::vector<std::uint8_t> mp3 = readBytes(tone);
    constexpr int kWavRate = 8000;
    std::vector<std::uint8_t> wav;
    auto put = [&wav](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wav.push_back(std::uint8_t(v >> (8 * i)));
    };
    const auto dataBytes = std::uint32_t(mp3.size());
    wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
    put(36 + dataBytes, 4);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2); // PCM
    put(1, 2); // mono
    put(kWavRate, 4);
    put(kWavRate * 2, 4);
    put(2, 2);
    put(16, 2);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    put(dataBytes, 4);
    wav.insert(wav.end(), mp3.begin(), mp3.end());
    std::vector<std::uint8_t> paddedMp3 = mp3;
    paddedMp3.resize(wav.size(), 0);

    enum class Change { InPlace, ByRename };
    for (const Change change : {Change::InPlace, Change::ByRename}) {
        SCOPED_TRACE(change == Change::InPlace ? "rewritten in place" : "replaced by a rename");
        const std::string path = dir.file(change == Change::InPlace ? "a.mp3" : "b.mp3");
        writeBytes(path, paddedMp3);
        HSTREAM h = openDecoding(path);
        ASSERT_NE(h, 0u) << BASS_ErrorGetCode();
        BASS_CHANNELINFO info{};
        ASSERT_TRUE(BASS_ChannelGetInfo(h, &info));
        ASSERT_EQ(info.freq, DWORD(kRate));
        BASS_StreamFree(h);
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);

        if (change == Change::InPlace) {
            writeBytes(path, wav);
        } else {
            writeBytes(path + ".new", wav);
            ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
        }
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        ASSERT_EQ(after.st_size, before.st_size);

        h = openDecoding(path);
        ASSERT_NE(h, 0u) << BASS_ErrorGetCode();
        ASSERT_TRUE(BASS_ChannelGetInfo(h, &info));
        EXPECT_EQ(info.freq, DWORD(kWavRate));
        EXPECT_EQ(info.chans, 1u);
        EXPECT_EQ(BASS_ChannelGetLength(h, BASS_POS_BYTE), QWORD(dataBytes));
        BASS_StreamFree(h);
    }
}

TEST_F(AudioTest, LosslessFilePositionIsExact) {
    const std::string path = dir.file("counter.flac");
    ASSERT_TRUE(encodeFile(path, "flac", "flac", kRate, 1, 3 * kRate, counter()));
    const HSTREAM h = openDecoding(path);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(BASS_ChannelGetLength(h, BASS_POS_BYTE), QWORD(3 * kRate) * 2);
    for (std::int64_t frame : {std::int64_t(77777), std::int64_t(123), std::int64_t(2 * kRate + 5)}) {
        ASSERT_TRUE(BASS_ChannelSetPosition(h, QWORD(frame) * 2, BASS_POS_BYTE));
        std::vector<float> buf(256);
        sr::audioplat::testing::renderChannel(h, buf.data(), 256);
        EXPECT_NEAR(buf[0], counterValue(frame), 1.0 / 32768) << frame;
        EXPECT_NEAR(buf[255], counterValue(frame + 255), 1.0 / 32768) << frame;
    }
}

TEST_F(AudioTest, DamagedAndCutCompressedFilesPlayWhatDecodesAndEnd) {
    const std::string path = dir.file("tone.mp3");
    if (!encodeFile(path, "mp3", "libmp3lame", kRate, 2, 4 * kRate, sine(1000, 0.5, kRate)))
        GTEST_SKIP() << "no MP3 encoder";
    auto bytes = readBytes(path);
    auto damaged = bytes;
    for (std::size_t i = damaged.size() / 3; i < damaged.size() / 3 + 6000; ++i)
        damaged[i] = std::uint8_t(i * 7919 >> 3);
    writeBytes(dir.file("damaged.mp3"), damaged);
    bytes.resize(bytes.size() / 2);
    writeBytes(dir.file("cut.mp3"), bytes);
    struct Case {
        const char* name;
        double minSeconds, maxSeconds;
    } cases[] = {{"damaged.mp3", 3.0, 4.1}, {"cut.mp3", 1.8, 2.2}};
    for (const Case& c : cases) {
        const HSTREAM h = openDecoding(dir.file(c.name));
        ASSERT_NE(h, 0u) << c.name << " " << BASS_ErrorGetCode();
        std::vector<float> buf(std::size_t(4096) * 2);
        std::int64_t real = 0;
        for (int i = 0; i < 200 && BASS_ChannelIsActive(h) == BASS_ACTIVE_PLAYING; ++i)
            real += sr::audioplat::testing::renderChannel(h, buf.data(), 4096);
        EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_STOPPED) << c.name;
        EXPECT_GE(double(real) / kRate, c.minSeconds) << c.name;
        EXPECT_LE(double(real) / kRate, c.maxSeconds) << c.name;
        BASS_StreamFree(h);
    }
}

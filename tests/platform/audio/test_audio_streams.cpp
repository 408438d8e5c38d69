// File and module streams: lengths and positions in bytes, exact seeking, loops, ends and failures.
#include <cmath>
#include <cstring>
#include <filesystem>

#include "audio_fixture.h"

using namespace srtest;

// Checks file and module streams by decoding them directly, with no device clock involved. Most
// tests write a WAV whose samples count the frames, render it, and turn samples back into frame
// numbers, so a skipped, repeated or silent frame shows up as a wrong number. The counter wraps at
// 16384, which is why expected frames are taken modulo that value. Positions go in and out as
// bytes of 16-bit samples, while rendering counts frames of floats.
class AudioStreams : public AudioTest {
protected:
    // The returned buffer keeps its full size even if the stream ends early; the number of frames
    // really rendered goes to real. The buffer starts out zeroed, and tests compare the part
    // behind the end with silence.
    std::vector<float> render(HSTREAM h, int frames, int chans, int* real = nullptr) {
        std::vector<float> buf(std::size_t(frames) * chans);
        const int n = sr::audioplat::testing::renderChannel(h, buf.data(), frames);
        if (real)
            *real = n;
        return buf;
    }
};

TEST_F(AudioStreams, LengthIsInBytesOfSixteenBitFrames) {
    struct Case {
        int rate, chans;
        std::int64_t frames;
        QWORD bytes;
    } cases[] = {
        {44100, 2, 88200, 352800}, {48000, 1, 72000, 144000}, {44100, 1, 1, 2}, {48000, 2, 48000, 192000}};
    for (const Case& c : cases) {
        // Each case writes over the same file, so the stream is freed at the end of the pass. The
        // expected bytes are frames x channels x 2: 88200 stereo frames make 352800 bytes, a
        // single mono frame makes 2.
        const std::string wav = dir.file("len.wav");
        writeWav16(wav, c.rate, c.chans, c.frames, sine(440, 0.3, c.rate));
        const HSTREAM h = openDecoding(wav);
        ASSERT_NE(h, 0u) << c.rate;
        EXPECT_EQ(BASS_ChannelGetLength(h, BASS_POS_BYTE), c.bytes);
        EXPECT_DOUBLE_EQ(BASS_ChannelBytes2Seconds(h, c.bytes), double(c.frames) / c.rate);
        EXPECT_EQ(BASS_ChannelSeconds2Bytes(h, double(c.frames) / c.rate), c.bytes);
        BASS_CHANNELINFO info{};
        ASSERT_TRUE(BASS_ChannelGetInfo(h, &info));
        EXPECT_EQ(info.freq, DWORD(c.rate));
        EXPECT_EQ(info.chans, DWORD(c.chans));
        BASS_StreamFree(h);
    }
}

TEST_F(AudioStreams, PositionSetInBytesIsReachedExactly) {
    const std::string wav = dir.file("counter.wav");
    writeWav16(wav, kRate, 2, 3 * kRate, counter());
    const HSTREAM h = openDecoding(wav);
    ASSERT_NE(h, 0u);
    // The seeks go forward, back, to the very start and close to the end. The last one leaves 700
    // frames, enough for the 600 rendered below.
    for (std::int64_t frame : {std::int64_t(12345), std::int64_t(100000), std::int64_t(5), std::int64_t(0),
                               std::int64_t(3 * kRate - 700)}) {
        // A stereo frame of 16-bit samples is 4 bytes, so frame 12345 is byte 49380.
        ASSERT_TRUE(BASS_ChannelSetPosition(h, QWORD(frame) * 4, BASS_POS_BYTE));
        EXPECT_EQ(BASS_ChannelGetPosition(h, BASS_POS_BYTE), QWORD(frame) * 4);
        int real = 0;
        const auto buf = render(h, 600, 2, &real);
        ASSERT_EQ(real, 600);
        // The step of 97 keeps the check short while still spreading it over the whole buffer;
        // only the left channel is read.
        for (int i = 0; i < 600; i += 97)
            ASSERT_EQ(counterFrame(buf[std::size_t(i) * 2]), (frame + i) % 16384) << frame;
        EXPECT_EQ(BASS_ChannelGetPosition(h, BASS_POS_BYTE), QWORD(frame + 600) * 4);
    }
    // One frame past the end is refused with an error and not moved to the last frame.
    EXPECT_FALSE(BASS_ChannelSetPosition(h, QWORD(3 * kRate + 1) * 4, BASS_POS_BYTE));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_POSITION);
}

TEST_F(AudioStreams, StreamEndsAtItsLastFrame) {
    const std::string wav = dir.file("short.wav");
    writeWav16(wav, kRate, 1, 1000, counter());
    const HSTREAM h = openDecoding(wav);
    int real = 0;
    const auto buf = render(h, 3000, 1, &real);
    EXPECT_EQ(real, 1000);
    EXPECT_EQ(counterFrame(buf[999]), 999);
    EXPECT_EQ(buf[1000], 0.0f);
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_STOPPED);
    // The position stops at the real end, 1000 mono frames of 2 bytes, though 3000 frames were
    // asked for.
    EXPECT_EQ(BASS_ChannelGetPosition(h, BASS_POS_BYTE), 2000u);
}

TEST_F(AudioStreams, LoopFlagRepeatsBetweenLoopStartAndEnd) {
    const std::string wav = dir.file("loop.wav");
    writeWav16(wav, kRate, 1, kRate, counter());
    const HSTREAM h = openDecoding(wav);
    BASS_ChannelFlags(h, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP);
    ASSERT_TRUE(BASS_ChannelSetPosition(h, 1000 * 2, BASS_POS_LOOP));
    // The end position is exclusive: frame 30999 is the last one played before the jump to frame
    // 1000.
    ASSERT_TRUE(BASS_ChannelSetPosition(h, 31000 * 2, BASS_POS_END));
    ASSERT_TRUE(BASS_ChannelSetPosition(h, 30000 * 2, BASS_POS_BYTE));
    // Playing from 30000, the first 1000 frames reach the loop end. Each full pass then takes
    // 30000 frames, so passes begin at output frames 1000, 31000 and 61000, and the last 1000
    // frames rendered leave the reader at source frame 2000.
    const auto buf = render(h, 62000, 1);
    EXPECT_EQ(counterFrame(buf[999]), 30999 % 16384);
    EXPECT_EQ(counterFrame(buf[1000]), 1000);
    EXPECT_EQ(counterFrame(buf[31000]), 1000); // the second pass starts again at the loop start
    EXPECT_EQ(counterFrame(buf[61000 - 1]), 30999 % 16384);
    // Releasing the loop plays on to the end of the file.
    BASS_ChannelFlags(h, 0, BASS_SAMPLE_LOOP);
    // The end point is moved as well as the flag cleared, since it still stands at frame 31000
    // from the loop above.
    BASS_ChannelSetPosition(h, kRate * 2, BASS_POS_END);
    int real = 0;
    render(h, 2 * kRate, 1, &real);
    EXPECT_GT(real, kRate - 32000);
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_STOPPED);
}

// A sequence loop released while the decoding ahead runs a few periods late, as on a busy machine: the
// release may come after the decoder has already turned back to the loop start for the next pass, or with
// the reader standing right at the loop end. Every frame plays in order through the release to the end
// of the file (no period of silence where the loop ended), and the next press still starts at once.
TEST_F(AudioStreams, LoopReleasedLatePlaysOnWithoutAHoleWhileTheDecodingRunsBehind) {
    // The loop covers the second half of the first second, and the file goes on for two seconds
    // after it. A release therefore has plenty of material to play on into.
    constexpr std::int64_t kLoopStart = kRate / 2, kLoopEnd = kRate, kLength = 3 * kRate;
    constexpr int kPeriod = 220;
    constexpr std::int64_t kLag = 3000; // frames played after the release before the decoder runs again
    const std::string wav = dir.file("seq.wav");
    writeWav16(wav, kRate, 2, kLength, counter());
    // The first pass runs from the file start to kLoopEnd and each later one lasts kLoopEnd -
    // kLoopStart. The reader thus stands at the loop end after kLoopEnd + n x (kLoopEnd -
    // kLoopStart) played frames, and the cases place the release shortly before, at or after such
    // a point.
    struct Case {
        const char* when;
        std::int64_t releaseAt; // frames played before the release
    } cases[] = {
        {"long before the decoder turns", kLoopEnd + (kLoopEnd - kLoopStart) - 12000},
        {"after the decoder turned", kLoopEnd + (kLoopEnd - kLoopStart) - 1000},
        {"with the reader at the loop end", kLoopEnd + (kLoopEnd - kLoopStart)},
        {"after the decoder turned a second time", kLoopEnd + 2 * (kLoopEnd - kLoopStart) - 1000},
        {"just after the reader turned back", kLoopEnd + (kLoopEnd - kLoopStart) + 500},
    };
    // Stops the decoding ahead for the whole test, so that it runs only where serveDecoding is
    // called and the timing is the same on every machine. The destructor lets it run again even if
    // an assertion leaves the test early, as later tests need it.
    struct Held {
        Held() { sr::audioplat::testing::holdDecoding(true); }
        ~Held() { sr::audioplat::testing::holdDecoding(false); }
    } held;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        // The source positions that must play: round the loop until the release, then on to the end.
        std::vector<std::int64_t> expected;
        // Here i counts played frames and pos is the source frame. The jump back needs i <
        // releaseAt, so a release with the reader exactly at the loop end plays straight on: in
        // the third case i equals releaseAt when pos reaches kLoopEnd for the second time, and no
        // jump follows.
        for (std::int64_t i = 0, pos = 0; pos < kLength; ++i) {
            if (i < c.releaseAt && pos == kLoopEnd)
                pos = kLoopStart;
            expected.push_back(pos++);
        }
        const HSTREAM h = openDecoding(wav);
        ASSERT_NE(h, 0u);
        BASS_ChannelFlags(h, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP);
        BASS_ChannelSetPosition(h, QWORD(kLoopStart) * 4, BASS_POS_LOOP);
        BASS_ChannelSetPosition(h, QWORD(kLoopEnd) * 4, BASS_POS_END);
        BASS_ChannelSetPosition(h, 0, BASS_POS_BYTE);
        std::vector<float> out;
        // Plays one device period and appends it to out. With decoderRuns the decoding is served
        // first; without it the period has to come from what was decoded before. The write address
        // is taken after the resize, which may move the buffer.
        auto period = [&](std::int64_t frames, bool decoderRuns) {
            if (decoderRuns)
                sr::audioplat::testing::serveDecoding();
            const std::size_t at = out.size();
            out.resize(at + std::size_t(frames) * 2);
            sr::audioplat::testing::renderChannel(h, out.data() + at, int(frames));
        };
        auto played = [&] { return std::int64_t(out.size() / 2); };
        // The last period before the release is cut short, so the release falls on exactly
        // releaseAt and not on the next multiple of 220.
        while (played() < c.releaseAt)
            period(std::min<std::int64_t>(kPeriod, c.releaseAt - played()), true);
        BASS_ChannelSetPosition(h, QWORD(kLength) * 4, BASS_POS_END);
        BASS_ChannelFlags(h, 0, BASS_SAMPLE_LOOP);
        // The decoder stays away for 14 periods, 3080 frames, the first count of whole periods to
        // reach kLag. All of them must come from frames already at hand, although the release has
        // just changed what follows the loop end.
        while (played() < c.releaseAt + kLag)
            period(kPeriod, false);
        // The guard limits the run to 2000 periods, 440000 frames, so a stream that never stops
        // fails the check below and does not hang the test.
        for (int guard = 0; BASS_ChannelIsActive(h) != BASS_ACTIVE_STOPPED && guard < 2000; ++guard)
            period(kPeriod, true);
        EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_STOPPED);
        std::int64_t wrong = 0, first = -1;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // A frame that was never rendered counts as -1 and so as wrong. Frames rendered beyond
            // the expected ones are not compared, since the last period may reach past the end of
            // the file.
            const std::int64_t got = i < out.size() / 2 ? counterFrame(out[2 * i]) : -1;
            if (got != expected[i] % 16384 && wrong++ == 0)
                first = std::int64_t(i);
        }
        // Used for the failure message only: it measures the run of zero samples from the first
        // wrong frame, which tells a hole in the sound from frames played out of order.
        std::int64_t silent = 0;
        while (first >= 0 && std::size_t(first + silent) < out.size() / 2 &&
               out[2 * std::size_t(first + silent)] == 0)
            ++silent;
        EXPECT_EQ(wrong, 0) << "from played frame " << first << " (source frame "
                            << (first >= 0 ? expected[std::size_t(first)] : -1) << ") on, after " << silent
                            << " frames of silence";
        // The cue point's frames are still kept: a press plays its first period without the decoder.
        ASSERT_TRUE(BASS_ChannelSetPosition(h, 0, BASS_POS_BYTE));
        out.clear();
        period(kPeriod, false);
        EXPECT_EQ(counterFrame(out[0]), 0);
        EXPECT_EQ(counterFrame(out[2 * (kPeriod - 1)]), kPeriod - 1);
        BASS_StreamFree(h);
    }
}

TEST_F(AudioStreams, FailuresGiveTheirErrorCodes) {
    writeBytes(dir.file("garbage.mp3"), std::vector<std::uint8_t>(4096, 0x5A));
    writeBytes(dir.file("text.wav"), std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o', '\n'});
    std::filesystem::create_directory(dir.file("folder.wav"));
    // What cannot be opened as a file gives FILEOPEN, and content that is not audio gives
    // FILEFORM. The pipe: and concat: forms are protocols to FFmpeg but must count as plain names
    // here: the parts of the concat entry exist, so following it would not end in FILEOPEN.
    struct Case {
        std::string path;
        int code;
    } cases[] = {
        {dir.file("missing.wav"), BASS_ERROR_FILEOPEN},
        {"pipe:0", BASS_ERROR_FILEOPEN},
        {"concat:" + dir.file("text.wav") + "|" + dir.file("text.wav"), BASS_ERROR_FILEOPEN},
        {dir.file("folder.wav"), BASS_ERROR_FILEOPEN},
        {dir.file("garbage.mp3"), BASS_ERROR_FILEFORM},
        {dir.file("text.wav"), BASS_ERROR_FILEFORM},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(openDecoding(c.path), 0u) << c.path;
        EXPECT_EQ(BASS_ErrorGetCode(), c.code) << c.path;
        // The module loader has to report the same code as the stream opener for each of these
        // paths.
        EXPECT_EQ(BASS_MusicLoad(FALSE, c.path.c_str(), 0, 0, BASS_MUSIC_DECODE | BASS_MUSIC_PRESCAN, 0), 0u);
        EXPECT_EQ(BASS_ErrorGetCode(), c.code) << c.path;
    }
}

TEST_F(AudioStreams, TruncatedFilePlaysWhatDecodesAndEnds) {
    const std::string full = dir.file("full.wav");
    writeWav16(full, kRate, 1, 2 * kRate, counter());
    auto bytes = readBytes(full);
    bytes.resize(44 + 2 * kRate); // one second of the two the header announces
    writeBytes(dir.file("cut.wav"), bytes);
    const HSTREAM h = openDecoding(dir.file("cut.wav"));
    ASSERT_NE(h, 0u);
    int real = 0;
    render(h, 3 * kRate, 1, &real);
    // The count follows the data present, one second of 2-byte mono frames behind the 44-byte
    // header, and not the length in the header.
    EXPECT_EQ(real, kRate);
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_STOPPED);
}

TEST_F(AudioStreams, UnicodeNameIsOpened) {
    const std::string name = "Jingle é & $ 'quoted' ü.wav";
    writeWav16(dir.file(name), kRate, 1, 100, counter());
    std::u16string wide;
    const std::string full = dir.file(name);
    // The test file names are ASCII apart from two Latin-1 letters: widen them byte pair by byte pair.
    for (std::size_t i = 0; i < full.size(); ++i) {
        const auto c = static_cast<unsigned char>(full[i]);
        // A byte from 0xC0 up leads a two-byte UTF-8 sequence in these names. For é, C3 A9 becomes
        // (0x03 << 6) | 0x29 = 0xE9. The second byte is consumed here too, or it would be added as
        // a character of its own.
        if (c >= 0xC0 && i + 1 < full.size()) {
            wide += char16_t(((c & 0x1F) << 6) | (static_cast<unsigned char>(full[i + 1]) & 0x3F));
            ++i;
        } else {
            wide += char16_t(c);
        }
    }
    const HSTREAM h = BASS_StreamCreateFile(FALSE, wide.c_str(), 0, 0, BASS_STREAM_DECODE | BASS_UNICODE);
    ASSERT_NE(h, 0u) << BASS_ErrorGetCode();
    EXPECT_EQ(BASS_ChannelGetLength(h, BASS_POS_BYTE), 200u);
}

namespace {

// A four-channel module with one pattern: a square-wave sample played on the first row.
std::vector<std::uint8_t> tinyModule() {
    // The header of a 31-sample MOD file: 20 bytes of title, 31 x 30 bytes of sample entries, song
    // length and restart bytes, 128 orders and the 4-byte tag, 1084 in all.
    std::vector<std::uint8_t> m(1084, 0);
    const char* title = "sr test";
    std::memcpy(m.data(), title, std::strlen(title));
    const int sampleWords = 512; // 1024 bytes
    std::uint8_t* s1 = m.data() + 20;
    std::memcpy(s1, "square", 6);
    // Lengths are stored in 16-bit words, high byte first, so 512 words are written as 02 00 and
    // stand for 1024 bytes.
    s1[22] = std::uint8_t(sampleWords >> 8);
    s1[23] = std::uint8_t(sampleWords & 0xFF);
    s1[24] = 0;  // finetune
    s1[25] = 64; // volume
    s1[26] = 0;
    s1[27] = 0; // loop start
    s1[28] = std::uint8_t(sampleWords >> 8);
    s1[29] = std::uint8_t(sampleWords & 0xFF); // loop the whole sample
    m[950] = 1;                                // song length
    m[951] = 127;                              // restart
    m[952] = 0;                                // order 0 plays pattern 0
    std::memcpy(m.data() + 1080, "M.K.", 4);
    // One pattern is 64 rows x 4 channels x 4 bytes. Cells left at zero play no new note.
    std::vector<std::uint8_t> pattern(1024, 0);
    // Row 0, channel 0: sample 1, period 428 (C-2).
    pattern[0] = 0x01;
    // The period is the low four bits of the first byte followed by the second, 0x1AC = 428. The
    // sample number is split over the high halves of the first and third bytes, here 0 and 1.
    pattern[1] = 0xAC;
    pattern[2] = 0x10;
    pattern[3] = 0x00;
    m.insert(m.end(), pattern.begin(), pattern.end());
    // Samples are signed bytes, so the wave switches between -96 and +96 every 16 bytes, one cycle
    // in 32.
    for (int i = 0; i < sampleWords * 2; ++i)
        m.push_back(std::uint8_t((i / 16) % 2 ? 0x60 : 0xA0));
    return m;
}

} // namespace

TEST_F(AudioStreams, TrackerModuleOpensAsMusicNotAsStream) {
    const std::string mod = dir.file("tiny.mod");
    writeBytes(mod, tinyModule());
    EXPECT_EQ(openDecoding(mod), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
    const HMUSIC music =
        BASS_MusicLoad(FALSE, mod.c_str(), 0, 0, BASS_MUSIC_DECODE | BASS_MUSIC_PRESCAN | BASS_MUSIC_RAMP, 0);
    ASSERT_NE(music, 0u) << BASS_ErrorGetCode();
    const QWORD len = BASS_ChannelGetLength(music, BASS_POS_BYTE);
    // A tick lasts 2.5 / 125 = 0.02 s, which makes the single pattern 7.68 s long.
    EXPECT_NEAR(BASS_ChannelBytes2Seconds(music, len), 64 * 6 * 0.02, 0.05); // 64 rows at speed 6, 125 BPM
    const auto buf = render(music, 4410, 2);
    EXPECT_GT(peak(buf, 0, 4410, 2, 0), 0.01);
    // Freeing it as a stream must fail and leave the music handle valid, as MusicFree succeeds on
    // it afterwards.
    EXPECT_FALSE(BASS_StreamFree(music));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_TRUE(BASS_MusicFree(music));
}

// The real player while every core is kept busy by other work: each common format and a sequence loop
// through its release play without a hole. A hole is a run of digital silence of 5 ms or more inside an
// item in the captured output; between the items the test leaves long silences of its own.
#include "tests/support/e2e/cpu_load.h"
#include "tests/support/e2e/e2e_harness.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace sr::e2e;

namespace {

struct Item {
    const char* file;
    QStringList encoder;
};

// A 3 s stereo 440 Hz tone at half scale, encoded by FFmpeg.
bool encodeTone(const QString& path, const QStringList& encoder) {
    QStringList args{"-v",
                     "error",
                     "-y",
                     "-f",
                     "lavfi",
                     "-i",
                     "aevalsrc=0.5*sin(2*PI*440*t)|0.5*sin(2*PI*440*t):s=44100:d=3"};
    args << encoder << path;
    run("/usr/bin/ffmpeg", args);
    return QFileInfo(path).size() > 1000;
}

// Runs of digital silence in the left channel of a captured output: (first frame, length in frames).
std::vector<std::pair<qsizetype, qsizetype>> silentRuns(const QString& wav, int minMs, int& rate) {
    std::vector<std::pair<qsizetype, qsizetype>> runs;
    QFile f(wav);
    if (!f.open(QIODevice::ReadOnly))
        return runs;
    const QByteArray d = f.readAll();
    if (d.size() < 44)
        return runs;
    rate = int(qFromLittleEndian<quint32>(d.constData() + 24));
    const auto* s = reinterpret_cast<const float*>(d.constData() + 44);
    const qsizetype frames = (d.size() - 44) / 8;
    const qsizetype minFrames = qsizetype(rate) * minMs / 1000;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= frames; ++i) {
        const bool silent = i < frames && std::fabs(s[2 * i]) < 1e-6f;
        if (silent && start < 0)
            start = i;
        if (!silent && start >= 0) {
            if (i - start >= minFrames)
                runs.emplace_back(start, i - start);
            start = -1;
        }
    }
    return runs;
}

} // namespace

TEST(GaplessEndToEnd, EveryFormatAndALoopReleasePlayWithoutAHoleWhileEveryCoreIsBusy) {
    if (!Player::available() || !tool("/usr/bin/openbox") || !tool("/usr/bin/ffmpeg"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool, FFmpeg and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    const Item items[] = {
        {"tone.mp3", {"-c:a", "libmp3lame", "-b:a", "192k"}},
        {"tone.ogg", {"-c:a", "libvorbis"}},
        {"tone.flac", {"-c:a", "flac"}},
        {"tone.wav", {"-c:a", "pcm_s16le"}},
        {"tone.m4a", {"-c:a", "aac", "-b:a", "160k"}},
        {"loop.mp3", {"-c:a", "libmp3lame"}},
    };
    // The encoders come with the machine's FFmpeg build: ask it which it has.
    QProcess list;
    list.start("/usr/bin/ffmpeg", {"-hide_banner", "-encoders"});
    list.waitForFinished(30000);
    const QString encoders = QString::fromLatin1(list.readAllStandardOutput());
    for (const Item& item : items)
        if (!encoders.contains(QRegularExpression(" " + item.encoder[1] + "\\s")))
            GTEST_SKIP() << "this FFmpeg has no " << item.encoder[1].toStdString() << " encoder";
    constexpr int kLoop = 5;
    QByteArray palette = "[Morning]\r\n";
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(encodeTone(folder + "/" + items[i].file, items[i].encoder)) << items[i].file;
        palette += QByteArray("Path_") + QByteArray::number(i) + "=" + items[i].file + "\r\n";
    }
    // The sequence loop between 0.5 s and 1.0 s (positions in bytes of 16-bit stereo at 44.1 kHz). It is
    // played several times and released each time a little later in the last 0.3 s before a loop end,
    // where the decoder may have turned back to the loop start already.
    palette += "Seq_5=1\r\nLoopIn_5=" + QByteArray::number(22050 * 4) +
               "\r\nLoopOut_5=" + QByteArray::number(44100 * 4) + "\r\n";
    ASSERT_TRUE(writeFiles(
        folder, {{"palette.ini", palette},
                 {"sr.ini", "[Settings]\r\nPaletteIndex=Morning\r\nConfirmExit=0\r\nCheckUpdate=0\r\n"}}));
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(waitFor(30000, [&] { return player.text("b_jingle(5)").startsWith("loop"); }))
        << "the palette never showed its buttons";

    const QString capture = folder + "/cap";
    auto captured = [&] {
        QStringList files = QDir(capture).entryList({"*.wav.part", "*.wav"}, QDir::Files);
        return files.isEmpty() ? QString() : capture + "/" + files.front();
    };
    auto stretches = [&] { return capturedSound(folder).stretches; };
    struct Play {
        int slot;
        int releaseMs; // sounding time of the release (0: no loop)
    };
    std::vector<Play> plays;
    plays.reserve(kLoop);
    for (int i = 0; i < kLoop; ++i)
        plays.push_back({i, 0});
    // Loop ends pass at 1.0 s, 1.5 s, 2.0 s, 2.5 s of sound.
    for (int releaseMs = 2200; releaseMs < 2500; releaseMs += 50)
        plays.push_back({kLoop, releaseMs});
    {
        CpuLoad load;
        for (const Play& play : plays) {
            const int i = play.slot;
            const int before = stretches();
            const int soundedBefore = capturedSound(folder).soundingMs;
            ASSERT_TRUE(player.click("description", QString("b_jingle(%1)").arg(i))) << items[i].file;
            ASSERT_TRUE(waitFor(60000, [&] { return stretches() > before; }))
                << items[i].file << " never sounded";
            if (play.releaseMs > 0) {
                // Round the loop for a while, then release it: it plays on to its end.
                ASSERT_TRUE(waitFor(60000, [&] {
                    return capturedSound(folder).soundingMs >= soundedBefore + play.releaseMs;
                }));
                ASSERT_TRUE(player.click("description", QString("b_jingle(%1)").arg(i)));
            }
            // Played to its end and a second of silence after it: the next item starts apart.
            ASSERT_TRUE(waitFor(60000,
                                [&] {
                                    const Sound s = capturedSound(folder);
                                    return s.stretches > before && s.silentTailMs >= 1000;
                                }))
                << items[i].file << " never ended";
        }
    }
    ASSERT_TRUE(player.click("description", "btExit"));
    ASSERT_TRUE(player.app().waitForFinished(30000));

    int rate = 44100;
    const QString wav = captured();
    ASSERT_FALSE(wav.isEmpty());
    const auto runs = silentRuns(wav, 5, rate);
    // The long runs are the test's own pauses (and the lead-in before the first press); everything else
    // of 5 ms or more lies inside an item.
    int pauses = 0;
    qsizetype itemStart = 0;
    for (const auto& [at, length] : runs) {
        if (length >= rate) { // a pause of a second or more
            ++pauses;
            itemStart = at + length;
        } else {
            ADD_FAILURE() << "a hole of " << double(length) * 1000 / rate << " ms in item " << pauses << ", "
                          << double(at - itemStart) / rate << " s after its start";
        }
    }
    const Sound s = capturedSound(folder);
    EXPECT_EQ(s.stretches, int(plays.size())) << "each item played as one stretch";
    EXPECT_GE(pauses, int(plays.size()));
}

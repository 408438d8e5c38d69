// A long show through the assembled player: all 120 buttons (96 of a palette, 24 hot, every other one
// with the equaliser, reverb, tempo and pitch) looping for 10 minutes (STINGRACK_SOAK_MINUTES sets another
// length) beside one spinning thread per core. The player's resident memory once every button plays is the
// level; it must stay within 20 MiB of that to the end. Label "soak": run by `make soak`, not `make test`.
#include "tests/support/e2e/cpu_load.h"
#include "tests/support/e2e/e2e_harness.h"
#include "tests/support/wav_file.h"

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace sr::e2e;

namespace {

constexpr int kButtons = 120;
constexpr int kPaletteButtons = 96;

} // namespace

TEST(LongShowSoak, OneHundredTwentyLoopingButtonsDoNotGrowThePlayer) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    const QByteArray minutesText = qgetenv("STINGRACK_SOAK_MINUTES");
    const double minutes = minutesText.isEmpty() ? 10.0 : minutesText.toDouble();
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    QByteArray palette = "[Morning]\r\n", hot = "[HotJingles]\r\n";
    for (int n = 0; n < kButtons; ++n) {
        const QString name = QString("s%1.wav").arg(n, 3, 10, QChar('0'));
        // Lengths apart so that the loops come round at different moments; quiet, so 120 do not clip.
        sr::test::WriteToneWav((folder + "/" + name).toStdString(), 2.0 + 0.05 * n, 200 + 7 * n, 0.005);
        // HotJingles.ini numbers its buttons from 0.
        const int key = n < kPaletteButtons ? n : n - kPaletteButtons;
        QString keys = QString("Path_%1=%2\r\nLoop_%1=1\r\n").arg(key).arg(name);
        // Every other button through the whole effect chain: equaliser, reverb, tempo and pitch.
        if (n % 2)
            keys += QString("FXV_%1=2,0,0,0,0,0,-2,300,5,44100,1\r\n").arg(key);
        (n < kPaletteButtons ? palette : hot) += keys.toUtf8();
    }
    ASSERT_TRUE(writeFiles(
        folder, {{"palette.ini", palette},
                 {"HotJingles.ini", hot},
                 {"sr.ini", "[Settings]\r\nPaletteIndex=Morning\r\nConfirmExit=0\r\n"
                            "CheckUpdate=0\r\nLanguage=English\r\nJinglesRows=8\r\nJinglesCols=12\r\n"
                            "HotJinglesRows=2\r\n"}}));
    Player player;
    // The output is listened to by no one: no capture file growing for ten minutes.
    player.setEnv("STINGRACK_AUDIO_CAPTURE", "");
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    const bool shown = waitFor(30000, [&] {
        return player.text(QString("b_jingle(%1)").arg(kPaletteButtons - 1)).startsWith("s") &&
               player.text(QString("b_jingle(%1)").arg(kButtons - 1)).startsWith("s");
    });
    saveScreenshot(player.display(), artefact("long_show_soak_start.png"));
    ASSERT_TRUE(shown) << "the buttons never showed their jingles: "
                       << player.text(QString("b_jingle(%1)").arg(kPaletteButtons - 1)).toStdString() << ", "
                       << player.text(QString("b_jingle(%1)").arg(kButtons - 1)).toStdString();

    CpuLoad load;
    const qint64 pid = player.app().processId();
    int pressed = 0;
    ASSERT_TRUE(waitFor(120000, [&] { return (pressed = player.pressAll("b_jingle(")) >= kButtons; }))
        << "only " << pressed << " buttons could be pressed";
    // Every loop has come round once.
    QThread::msleep(10000);
    const double level = residentMiB(pid);
    ASSERT_GT(level, 0);
    double peak = level;
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::duration<double>(60.0 * minutes);
    int sample = 0;
    while (clock::now() < end && player.app().state() == QProcess::Running) {
        QThread::msleep(5000);
        const double now = residentMiB(pid);
        peak = std::max(peak, now);
        if (++sample % 12 == 0)
            std::printf("after %d s: %.1f MiB (level %.1f, peak %.1f)\n", sample * 5, now, level, peak);
    }
    ASSERT_EQ(player.app().state(), QProcess::Running) << "the player ended during the show";
    saveScreenshot(player.display(), artefact("long_show_soak.png"));
    EXPECT_LE(peak - level, 20.0) << "the player grew from " << level << " MiB to " << peak << " MiB";
    std::printf("level %.1f MiB, peak %.1f MiB, growth %.1f MiB\n", level, peak, peak - level);
}

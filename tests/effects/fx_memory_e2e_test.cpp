// The memory of a palette whose jingles all have effects set, in the real player under Xvfb: 120 buttons
// (96 of a palette, 24 hot) with the equaliser, reverb, tempo and pitch cost about what 120 plain ones
// do once the player has settled, and such a jingle still sounds when pressed.
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <deque>

#include "tests/support/e2e/e2e_harness.h"
#include "tests/support/wav_file.h"

using namespace sr::e2e;

namespace {

constexpr int kButtons = 120;
constexpr int kPaletteButtons = 96;

// A program folder whose 120 buttons all hold a tone, each with `fxv` when given.
bool writeFolder(const QString& folder, const QString& fxv) {
    if (!Player::prepare(folder))
        return false;
    QByteArray palette = "[Morning]\r\n", hot = "[HotJingles]\r\n";
    for (int n = 0; n < kButtons; ++n) {
        const QString name = QString("s%1.wav").arg(n, 3, 10, QChar('0'));
        sr::test::WriteToneWav((folder + "/" + name).toStdString(), 2.0, 200 + 7 * n, 0.3);
        const int key = n < kPaletteButtons ? n : n - kPaletteButtons; // HotJingles.ini counts from 0
        QString keys = QString("Path_%1=%2\r\n").arg(key).arg(name);
        if (!fxv.isEmpty())
            keys += QString("FXV_%1=%2\r\n").arg(key).arg(fxv);
        (n < kPaletteButtons ? palette : hot) += keys.toUtf8();
    }
    return writeFiles(folder, {{"palette.ini", palette},
                               {"HotJingles.ini", hot},
                               {"sr.ini", "[Settings]\r\nPaletteIndex=Morning\r\nConfirmExit=0\r\n"
                                          "CheckUpdate=0\r\nLanguage=English\r\nJinglesRows=8\r\n"
                                          "JinglesCols=12\r\nHotJinglesRows=2\r\n"}});
}

// The player's resident memory once every button shows its jingle and the memory has held within
// 0.5 MiB for two seconds (what the workers make after the opening counts); -1 when it never settles.
double settledResidentMiB(Player& player) {
    const bool shown = waitFor(30000, [&] {
        return player.text(QString("b_jingle(%1)").arg(kPaletteButtons - 1)).startsWith("s") &&
               player.text(QString("b_jingle(%1)").arg(kButtons - 1)).startsWith("s");
    });
    if (!shown)
        return -1;
    const qint64 pid = player.app().processId();
    std::deque<double> last;
    double settled = -1;
    waitFor(40000, [&] {
        last.push_back(residentMiB(pid));
        if (last.size() > 8)
            last.pop_front();
        const auto [low, high] = std::minmax_element(last.begin(), last.end());
        if (last.size() == 8 && *high - *low < 0.5)
            settled = last.back();
        QThread::msleep(250);
        return settled > 0;
    });
    return settled;
}

} // namespace

TEST(EffectsMemoryEndToEnd, JinglesWithEffectsSetCostAboutWhatPlainOnesDo) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    double plain = -1;
    {
        QTemporaryDir dir;
        ASSERT_TRUE(writeFolder(dir.path(), {}));
        Player player;
        ASSERT_TRUE(player.start(dir.path())) << "the main window never showed";
        plain = settledResidentMiB(player);
        ASSERT_GT(plain, 0) << "the plain palette never settled";
    }
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(writeFolder(folder, "1,2,3,-1,-2,-3,0,20,5,44100,1"));
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    const double effects = settledResidentMiB(player);
    ASSERT_GT(effects, 0) << "the palette with effects never settled";
    saveScreenshot(player.display(), artefact("effects_memory_e2e.png"));
    // A slot with effects set holds under 0.5 MiB, against about 0.33 MiB for a plain one.
    EXPECT_LT((effects - plain) / kButtons, 0.175)
        << plain << " MiB plain, " << effects << " MiB with effects";
    EXPECT_TRUE(player.clickHeard(folder, "b_jingle(0)")) << "the jingle with effects set was not heard";
    std::printf("plain %.1f MiB, with effects %.1f MiB\n", plain, effects);
}

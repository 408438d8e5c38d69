// The real player under Xvfb: the time announcement armed on its tab, a jingle picked to follow it, the
// minute and second typed into the time entry a few seconds ahead of the clock; at that second the
// announce sound plays into the captured output and the picked jingle follows the delay later.
#include "tests/support/e2e/e2e_harness.h"

#include <QDateTime>
#include <QTemporaryDir>

using namespace sr::e2e;

namespace {

// The first block of each sounding stretch.
std::vector<std::size_t> stretchStarts(const std::vector<double>& peaks, double threshold = 0.02) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < peaks.size(); ++i)
        if (peaks[i] >= threshold && (i == 0 || peaks[i - 1] < threshold))
            out.push_back(i);
    return out;
}

} // namespace

TEST(TimeAnnounceEndToEnd, TheAnnouncementPlaysAtTheTypedSecondAndThePickedJingleFollows) {
    if (!Player::available() || !tool("/usr/bin/sox") || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool, sox and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    // The stored minute lies half an hour away, so that no time passed through while typing is due.
    const int farMinute = (QTime::currentTime().minute() + 30) % 60;
    ASSERT_TRUE(
        writeFiles(folder, {{"palette.ini", "[Morning]\r\nPath_0=jingle.wav\r\n"},
                            {"sr.ini", QString("[Settings]\r\nPaletteIndex=Morning\r\nConfirmExit=0\r\n"
                                               "CheckUpdate=0\r\nActiveTab=1\r\nTimeFormat=HH:mm:ss\r\n"
                                               "TimeAnnouncer=announce.wav\r\nTimeAnnMin=%1\r\n"
                                               "TimeAnnSec=0\r\nTimeAnnDel=3\r\n")
                                           .arg(farMinute)
                                           .toUtf8()}}));
    // The announcement at 0.5 for 1.5 s; the jingle at 0.25, so the two are told apart by level.
    run("/usr/bin/sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", folder + "/announce.wav", "synth", "1.5",
                         "sine", "440", "vol", "0.5"});
    run("/usr/bin/sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", folder + "/jingle.wav", "synth", "2",
                         "sine", "660", "vol", "0.25"});

    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(waitFor(20000, [&] { return player.text("b_jingle(0)").startsWith("jingle"); }))
        << "the palette never showed its jingle";
    ASSERT_TRUE(player.click("description", "ckTab(1)"));
    ASSERT_TRUE(waitFor(10000, [&] { return player.showing("ckTmAnn"); }));

    // Armed: the toggle names the sound and the next time; the delay box opens.
    ASSERT_TRUE(player.click("description", "ckTmAnn"));
    ASSERT_TRUE(waitFor(10000, [&] { return player.text("ckTmAnn").contains("/ "); }))
        << player.text("ckTmAnn").toStdString();
    EXPECT_TRUE(player.text("ckTmAnn").startsWith("announce")) << player.text("ckTmAnn").toStdString();
    EXPECT_EQ(player.text("DTDelay"), "02"); // the 3 s delay cut to the sound, 1.5 s rounded half to even

    // The picker, then the jingle clicked becomes the one after the announcement.
    ASSERT_TRUE(player.click("description", "b_tmAnJin"));
    ASSERT_TRUE(player.click("description", "b_jingle(0)"));
    ASSERT_TRUE(waitFor(10000, [&] { return player.text("b_tmAnJin").startsWith("jingle"); }))
        << player.text("b_tmAnJin").toStdString();

    // The minute and second typed a little ahead of the clock (each box selects all on its click).
    const QDateTime target = QDateTime::currentDateTime().addSecs(20);
    auto type = [&](const char* box, int value) {
        ASSERT_TRUE(player.click("description", box));
        const QString digits = QString::asprintf("%02d", value);
        player.xdotool({"key", "--delay", "60", digits.left(1), digits.mid(1)});
        ASSERT_TRUE(waitFor(5000, [&] { return player.text(box) == digits; }))
            << box << " shows " << player.text(box).toStdString();
    };
    type("DTSecond", target.time().second());
    type("DTMinute", target.time().minute());
    const QString due = target.toString("HH:mm:ss");
    ASSERT_TRUE(waitFor(5000, [&] { return player.text("ckTmAnn").endsWith("/ " + due); }))
        << player.text("ckTmAnn").toStdString() << " against " << due.toStdString();
    ASSERT_GT(QDateTime::currentDateTime().msecsTo(target), 1000) << "typing took longer than the lead";
    EXPECT_TRUE(saveScreenshot(player.display(), artefact("time_announce_e2e_armed.png")));

    // Past the second, the delay and the jingle: the toggle turns to the next hour's time.
    const QString nextHour = target.addSecs(3600).toString("HH:mm:ss");
    ASSERT_TRUE(waitFor(60000, [&] {
        return QDateTime::currentDateTime() > target.addSecs(5) && player.text("ckTmAnn").endsWith(nextHour);
    })) << player.text("ckTmAnn").toStdString();
    EXPECT_TRUE(saveScreenshot(player.display(), artefact("time_announce_e2e_after.png")));

    ASSERT_TRUE(player.click("description", "btExit"));
    ASSERT_TRUE(player.app().waitForFinished(20000));
    const QStringList wavs = QDir(folder + "/cap").entryList({"*.wav"}, QDir::Files);
    ASSERT_FALSE(wavs.isEmpty());
    const std::vector<double> peaks = blockPeaks(folder + "/cap/" + wavs.front(), 100);
    const std::vector<double> stretches = soundingStretches(peaks);
    ASSERT_EQ(stretches.size(), 2u) << "expected the announcement, then the jingle";
    EXPECT_NEAR(stretches[0], 0.5, 0.03);
    EXPECT_NEAR(stretches[1], 0.25, 0.03);
    const std::vector<std::size_t> starts = stretchStarts(peaks);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_NEAR(double(starts[1] - starts[0]) / 10.0, 2.0, 0.4) << "the jingle follows by the delay";
}

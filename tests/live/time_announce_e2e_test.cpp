// The real player under Xvfb: the time announcement armed on its tab, a jingle picked to follow it, the
// minute and second typed into the time entry a few seconds ahead of the clock; at that second the
// announce sound plays into the captured output and the picked jingle follows the delay later.
#include "tests/support/e2e/e2e_harness.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <utility>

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

// The announce tab shown and the announcement armed once the palette shows `button`'s jingle `caption`.
void armOnItsTab(Player& player, const char* button, const char* caption) {
    ASSERT_TRUE(waitFor(30000, [&] { return player.text(button).startsWith(caption); }))
        << "the palette never showed its jingle";
    ASSERT_TRUE(player.click("description", "ckTab(1)"));
    ASSERT_TRUE(waitFor(10000, [&] { return player.showing("ckTmAnn"); }));
    ASSERT_TRUE(player.click("description", "ckTmAnn"));
    ASSERT_TRUE(waitFor(10000, [&] { return player.text("ckTmAnn").contains("/ "); }))
        << player.text("ckTmAnn").toStdString();
}

// The minute and second of `target` typed into the time entry (each box selects all on its click); true
// once the toggle names that time.
bool typeTime(Player& player, const QDateTime& target) {
    for (const auto& entry :
         {std::pair{"DTSecond", target.time().second()}, std::pair{"DTMinute", target.time().minute()}}) {
        const char* box = entry.first;
        const int value = entry.second;
        if (!player.click("description", box))
            return false;
        const QString digits = QString::asprintf("%02d", value);
        player.xdotool({"key", "--delay", "60", digits.left(1), digits.mid(1)});
        if (!waitFor(5000, [&] { return player.text(box) == digits; }))
            return false;
    }
    const QString due = target.toString("HH:mm:ss");
    return waitFor(5000, [&] { return player.text("ckTmAnn").endsWith("/ " + due); });
}

// A time 20 s ahead typed in, with more than a second of it left once the toggle names it. On a busy
// machine the typing can eat the lead (and a time already past is shown as the next hour's); the next try
// types a new time, which is safe: every mix of the old minute with the new second lies behind the clock
// or is the new time itself.
bool typeTimeAhead(Player& player, QDateTime& target) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        target = QDateTime::currentDateTime().addSecs(20);
        const bool typed = typeTime(player, target);
        const bool ahead = QDateTime::currentDateTime().msecsTo(target) > 1000;
        if (typed && ahead)
            return true;
        if (!typed && ahead)
            return false; // the entry itself failed, not the clock
    }
    return false;
}

// A program folder for the player, whose stored announcement minute lies half an hour away, so that no
// time passed through while typing is due.
class TimeAnnounceEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Player::available() || !tool("/usr/bin/sox") || !tool("/usr/bin/openbox"))
            GTEST_SKIP() << "Xvfb, openbox, xdotool, sox and the accessibility bus are needed";
        folder = dir.path();
        ASSERT_TRUE(Player::prepare(folder));
    }
    QTemporaryDir dir;
    QString folder;
    const int farMinute = (QTime::currentTime().minute() + 30) % 60;
};

} // namespace

TEST_F(TimeAnnounceEndToEnd, TheAnnouncementPlaysAtTheTypedSecondAndThePickedJingleFollows) {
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
    // Armed: the toggle names the sound and the next time; the delay box opens.
    armOnItsTab(player, "b_jingle(0)", "jingle");
    EXPECT_TRUE(player.text("ckTmAnn").startsWith("announce")) << player.text("ckTmAnn").toStdString();
    EXPECT_EQ(player.text("DTDelay"), "02"); // the 3 s delay cut to the sound, 1.5 s rounded half to even

    // The picker, then the jingle clicked becomes the one after the announcement.
    ASSERT_TRUE(player.click("description", "b_tmAnJin"));
    ASSERT_TRUE(player.click("description", "b_jingle(0)"));
    ASSERT_TRUE(waitFor(10000, [&] { return player.text("b_tmAnJin").startsWith("jingle"); }))
        << player.text("b_tmAnJin").toStdString();

    // The minute and second typed a little ahead of the clock (each box selects all on its click).
    QDateTime target;
    ASSERT_TRUE(typeTimeAhead(player, target))
        << player.text("ckTmAnn").toStdString() << " against " << target.toString("HH:mm:ss").toStdString()
        << " (or typing took longer than the lead three times)";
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

// With the announcement's Auto mix on, a playing bed fades out and stops when the announcement starts,
// whatever its length: a 150 s bed, which ducking treats as a background, as well as a 60 s one. Heard in
// the captured output: the bed's tone is gone from the end of the fade on, through the announcement and
// the jingle after it.
TEST_F(TimeAnnounceEndToEnd, TheAnnouncementsAutoMixStopsEveryPlayingBed) {
    ASSERT_TRUE(writeFiles(
        folder,
        {{"palette.ini", "[Morning]\r\nPath_0=bed60.wav\r\nPath_1=bed150.wav\r\nPath_2=jingle.wav\r\n"},
         {"sr.ini", QString("[Settings]\r\nPaletteIndex=Morning\r\nConfirmExit=0\r\nCheckUpdate=0\r\n"
                            "ActiveTab=1\r\nTimeFormat=HH:mm:ss\r\nTimeAnnouncer=announce.wav\r\n"
                            "TimeAnnMin=%1\r\nTimeAnnSec=0\r\nTimeAnnDel=3\r\nAutoMixTime=1500\r\n")
                        .arg(farMinute)
                        .toUtf8()}}));
    auto tone = [&](const char* file, int seconds, int hz) {
        run("/usr/bin/sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", folder + "/" + file, "synth",
                             QString::number(seconds), "sine", QString::number(hz), "vol", "0.5"});
    };
    tone("announce.wav", 3, 440);
    tone("jingle.wav", 2, 660);
    tone("bed60.wav", 60, 300);
    tone("bed150.wav", 150, 300);

    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    armOnItsTab(player, "b_jingle(2)", "jingle");
    ASSERT_TRUE(player.click("description", "ckTmAnnAM")); // the announcement's Auto mix
    ASSERT_TRUE(player.click("description", "b_tmAnJin"));
    ASSERT_TRUE(player.click("description", "b_jingle(2)"));
    ASSERT_TRUE(waitFor(10000, [&] { return player.text("b_tmAnJin").startsWith("jingle"); }));

    for (const char* bed : {"b_jingle(0)", "b_jingle(1)"}) {
        ASSERT_TRUE(player.click("description", bed));
        QDateTime target;
        ASSERT_TRUE(typeTimeAhead(player, target))
            << player.text("ckTmAnn").toStdString() << " (or typing took longer than the lead three times)";
        // Past the announcement, the fade and the jingle after it.
        ASSERT_TRUE(waitFor(60000, [&] { return QDateTime::currentDateTime() > target.addSecs(9); }));
    }
    ASSERT_TRUE(player.click("description", "btExit"));
    ASSERT_TRUE(player.app().waitForFinished(20000));
    const QStringList wavs = QDir(folder + "/cap").entryList({"*.wav"}, QDir::Files);
    ASSERT_FALSE(wavs.isEmpty());
    const QString wav = folder + "/cap/" + wavs.front();
    const std::vector<double> announce = toneBlocks(wav, 100, 440), bed = toneBlocks(wav, 100, 300);
    std::vector<std::size_t> starts;
    for (std::size_t i = 1; i < announce.size(); ++i)
        if (announce[i] >= 0.2 && announce[i - 1] < 0.2)
            starts.push_back(i);
    ASSERT_EQ(starts.size(), 2u) << "expected two announcements";
    const char* names[] = {"the 60 s bed", "the 150 s bed"};
    for (std::size_t n = 0; n < 2; ++n) {
        const std::size_t at = starts[n];
        ASSERT_GE(at, 10u);
        EXPECT_GT(bed[at - 5], 0.3) << names[n] << " was not playing before the announcement";
        // From the end of the 1.5 s fade to past the jingle after the announcement: nothing of the bed (the
        // announcement's and the jingle's own tones leak about -40 dB into its band over 100 ms).
        double loudest = 0;
        for (std::size_t i = at + 17; i < std::min(bed.size(), at + 70); ++i)
            loudest = std::max(loudest, bed[i]);
        EXPECT_LT(loudest, 0.03) << names[n] << " still sounds at " << 20 * std::log10(loudest)
                                 << " dB after the announcement's Auto mix";
    }
}

// Without its sound file the announcement cannot be armed, and its toggle says so from the start in red
// text, the theme's painting notwithstanding.
TEST_F(TimeAnnounceEndToEnd, WithoutItsSoundFileTheToggleIsDrawnInRed) {
    ASSERT_TRUE(
        writeFiles(folder, {{"sr.ini", "[Settings]\r\nConfirmExit=0\r\nCheckUpdate=0\r\nActiveTab=1\r\n"
                                       "TimeAnnouncer=missing.wav\r\n"}}));
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(player.click("description", "ckTab(1)"));
    ASSERT_TRUE(waitFor(10000, [&] { return player.showing("ckTmAnn"); }));
    const QRect toggle = player.controlsWith({"ckTmAnn"}).value("ckTmAnn").screen;
    int red = 0;
    const bool drawn = waitFor(10000, [&] {
        const QImage shot = screenshot(player.display());
        red = 0;
        for (int x = toggle.left(); x <= toggle.right(); ++x)
            for (int y = toggle.top(); y <= toggle.bottom(); ++y) {
                const QRgb p = shot.pixel(x, y);
                red += qRed(p) > 180 && qGreen(p) < 80 && qBlue(p) < 80 ? 1 : 0;
            }
        return red >= 20;
    });
    saveScreenshot(player.display(), artefact("time_announce_e2e_missing_file.png"));
    EXPECT_TRUE(drawn) << red << " red pixels in the toggle at " << toggle.x() << "," << toggle.y() << " "
                       << toggle.width() << "x" << toggle.height();
    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(20000));
}

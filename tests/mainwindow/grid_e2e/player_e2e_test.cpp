// The assembled player under Xvfb and openbox: a first start under a French locale names the tabs, STOP ALL
// and Exit in French, and so does one whose new sr.ini names French under another locale; with Dispspeed=115
// the countdown still moves while a jingle plays; Alt+X opens the console and a press prints its " clPlay "
// line there; a press held back by No overlap is said on the display; auto mix stops a long bed that
// ducking would bring back.
#include "tests/support/e2e/e2e_harness.h"

#include <QTemporaryDir>

using namespace sr::e2e;

namespace {

bool exitPlayer(Player& p) {
    return p.click("description", "btExit") && p.app().waitForFinished(20000);
}

// A stereo sine of `hz` at half scale, `seconds` long, in `folder`.
void tone(const QString& folder, const char* file, int seconds, int hz) {
    run("/usr/bin/sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", folder + "/" + file, "synth",
                         QString::number(seconds), "sine", QString::number(hz), "vol", "0.5"});
}

} // namespace

TEST(PlayerEndToEnd, AFrenchFirstStartNamesTabsStopAllAndExitInFrench) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    ASSERT_TRUE(writeFiles(folder, {{"sr.ini", "[Settings]\r\nConfirmExit=0\r\nCheckUpdate=0\r\n"}}));
    Player player;
    for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        player.setEnv(name, "fr_FR.UTF-8");
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    EXPECT_EQ(player.text("btStop").toStdString(), "TOUT ARRÊTER");
    EXPECT_EQ(player.text("btExit").toStdString(), "Quitter");
    EXPECT_EQ(player.text("ckTab(1)").toStdString(), "Annonce horaire");
    saveScreenshot(player.display(), artefact("player_e2e_french.png"));
    EXPECT_TRUE(exitPlayer(player));
}

// The user wrote the language into a new sr.ini: the first start under another locale speaks it, and the
// exit keeps it.
TEST(PlayerEndToEnd, ALanguageWrittenIntoANewSrIniIsTheFirstStartsAndStays) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    ASSERT_TRUE(writeFiles(
        folder, {{"sr.ini", "[Settings]\r\nLanguage=Français\r\nConfirmExit=0\r\nCheckUpdate=0\r\n"}}));
    Player player;
    for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        player.setEnv(name, "C.UTF-8");
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    EXPECT_EQ(player.text("btExit").toStdString(), "Quitter");
    EXPECT_EQ(player.text("ckTab(1)").toStdString(), "Annonce horaire");
    saveScreenshot(player.display(), artefact("player_e2e_written_language.png"));
    ASSERT_TRUE(exitPlayer(player));
    EXPECT_EQ(savedValue(folder + "/sr.ini", "Language").toStdString(), "Français");
}

TEST(PlayerEndToEnd, TheCountdownMovesAtDispspeed115AndTheConsoleShowsAPress) {
    if (!Player::available() || !tool("/usr/bin/sox") || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool, sox and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    ASSERT_TRUE(writeFiles(folder, {{"palette.ini", "[Morning]\r\nPath_0=tone.wav\r\nPath_1=other.wav\r\n"},
                                    {"sr.ini", "[Settings]\r\nPaletteIndex=Morning\r\nConfirmExit=0\r\n"
                                               "CheckUpdate=0\r\nDispspeed=115\r\nLanguage=English\r\n"}}));
    for (const char* file : {"tone.wav", "other.wav"})
        run("/usr/bin/sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", folder + "/" + file, "synth", "20",
                             "sine", "440", "vol", "0.5"});
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(waitFor(20000, [&] { return player.text("b_jingle(1)").startsWith("other"); }))
        << "the palette never showed its jingles";

    ASSERT_TRUE(player.click("description", "b_jingle(0)"));
    // The remaining time as a screen reader reads it.
    QString first;
    ASSERT_TRUE(waitFor(5000,
                        [&] {
                            first = player.textBy("namepart", "Remaining time");
                            return first.contains(QRegularExpression("[1-9]"));
                        }))
        << "no countdown: " << first.toStdString();
    QString now;
    EXPECT_TRUE(waitFor(4000, [&] { return (now = player.textBy("namepart", "Remaining time")) != first; }))
        << "the countdown stayed at " << first.toStdString();
    saveScreenshot(player.display(), artefact("player_e2e_countdown.png"));

    // Alt held until the modifier poll has seen it, then X.
    ASSERT_TRUE(player.holdKey("alt")) << "Alt showed no hint";
    player.key("x");
    ASSERT_TRUE(waitFor(5000, [&] { return player.showing("lstConsole"); })) << "Alt+X opened no console";
    player.xdotool({"keyup", "alt"});
    ASSERT_TRUE(player.click("description", "b_jingle(1)"));
    QStringList lines;
    EXPECT_TRUE(waitFor(5000, [&] {
        lines = player.children("lstConsole");
        return !lines.filter(" clPlay ").isEmpty();
    })) << lines.join("\n").toStdString();
    saveScreenshot(player.display(), artefact("player_e2e_console.png"));
    player.key("Escape");
    EXPECT_TRUE(exitPlayer(player));
}

// With auto mix in its No overlap mode, a press on another jingle while one plays starts nothing, and the
// display's message line says why in place of the date; the line gives the date back a few seconds later.
TEST(PlayerEndToEnd, APressThatNoOverlapHoldsBackIsShownOnTheDisplay) {
    if (!Player::available() || !tool("/usr/bin/sox") || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool, sox and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    ASSERT_TRUE(writeFiles(folder, {{"palette.ini", "[Morning]\r\nPath_0=long.wav\r\nPath_1=other.wav\r\n"},
                                    {"sr.ini", "[Settings]\r\nPaletteIndex=Morning\r\nConfirmExit=0\r\n"
                                               "CheckUpdate=0\r\nAutoMix=2\r\n"}}));
    tone(folder, "long.wav", 8, 440);
    tone(folder, "other.wav", 3, 660);
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(waitFor(20000, [&] { return player.text("b_jingle(1)").startsWith("other"); }));
    ASSERT_TRUE(player.click("description", "b_jingle(0)"));
    ASSERT_TRUE(waitFor(15000, [&] { return capturedSound(folder).soundingMs >= 1000; })) << "nothing played";
    ASSERT_TRUE(player.click("description", "b_jingle(1)"));
    // The notice stands for 3 s: one look at the bus per try (the text of a shown control only), as a
    // busy machine makes each look slow.
    EXPECT_TRUE(waitFor(
        5000,
        [&] { return player.text("lblDispMessage") == "Not started: No overlap while a jingle plays"; }))
        << "the display shows '" << player.text("lblDispMessage").toStdString() << "'";
    saveScreenshot(player.display(), artefact("player_e2e_no_overlap.png"));
    EXPECT_TRUE(waitFor(10000, [&] {
        return !player.showing("lblDispMessage") && player.showing("lblDate");
    })) << "the date never came back";
    ASSERT_TRUE(waitFor(20000, [&] { return capturedSound(folder).silentTailMs >= 1000; }));
    EXPECT_TRUE(exitPlayer(player));
    const QStringList wavs = QDir(folder + "/cap").entryList({"*.wav"}, QDir::Files);
    ASSERT_FALSE(wavs.isEmpty());
    const std::vector<double> other = toneBlocks(folder + "/cap/" + wavs.front(), 100, 660);
    EXPECT_LT(*std::max_element(other.begin(), other.end()), 0.05) << "the held-back jingle sounded";
}

// With auto mix on, a press on a jingle fades every other playing jingle out and stops it over the
// auto-mix time: a 150 s bed too, which ducking treats as a background and would otherwise duck under the
// new jingle and bring back after it. Heard in the captured output: nothing of the bed from the end of the
// fade on, through the jingle and after it.
TEST(PlayerEndToEnd, AutoMixFadesOutAndStopsALongBedThatDuckingWouldBringBack) {
    if (!Player::available() || !tool("/usr/bin/sox") || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool, sox and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    ASSERT_TRUE(writeFiles(folder, {{"palette.ini", "[Morning]\r\nPath_0=bed.wav\r\nPath_1=jingle.wav\r\n"},
                                    {"sr.ini", "[Settings]\r\nPaletteIndex=Morning\r\nConfirmExit=0\r\n"
                                               "CheckUpdate=0\r\nAutoMix=1\r\nAutoMixTime=1500\r\n"}}));
    tone(folder, "bed.wav", 150, 300);
    tone(folder, "jingle.wav", 3, 660);
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(waitFor(20000, [&] { return player.text("b_jingle(1)").startsWith("jingle"); }));
    ASSERT_TRUE(player.click("description", "b_jingle(0)"));
    ASSERT_TRUE(waitFor(15000, [&] { return capturedSound(folder).soundingMs >= 1000; }))
        << "the bed never played";
    ASSERT_TRUE(player.click("description", "b_jingle(1)"));
    // The jingle heard whole, then three seconds more of the output.
    auto jingleEnd = [&]() -> qsizetype {
        const std::vector<double> jingle = toneBlocks(capturedFile(folder), 100, 660);
        for (qsizetype i = qsizetype(jingle.size()) - 1; i >= 0; --i)
            if (jingle[std::size_t(i)] >= 0.2)
                return i;
        return -1;
    };
    EXPECT_TRUE(waitFor(30000, [&] {
        const qsizetype end = jingleEnd();
        return end >= 0 && qsizetype(toneBlocks(capturedFile(folder), 100, 660).size()) >= end + 30;
    })) << "the jingle never played to its end";
    EXPECT_TRUE(exitPlayer(player));
    const QString wav = capturedFile(folder);
    const std::vector<double> bed = toneBlocks(wav, 100, 300), jingle = toneBlocks(wav, 100, 660);
    std::size_t start = 0;
    while (start < jingle.size() && jingle[start] < 0.2)
        ++start;
    ASSERT_LT(start, jingle.size()) << "the jingle never sounded";
    ASSERT_GE(start, 5u);
    EXPECT_GT(bed[start - 5], 0.3) << "the bed was not playing before the jingle";
    double loudest = 0;
    for (std::size_t i = start + 17; i < bed.size(); ++i)
        loudest = std::max(loudest, bed[i]);
    EXPECT_LT(loudest, 0.03) << "the bed still sounds at " << 20 * std::log10(loudest)
                             << " dB after auto mix faded it out";
}

// The real player under Xvfb: the level meters, found by their program names, move while a jingle plays
// and fall back when it stops. A jingle sounding on the left only moves the left meter alone; a jingle on
// both sides moves both. Judged from screenshots of each meter's place, idle against playing.
#include "tests/support/e2e/e2e_harness.h"

#include <QTemporaryDir>

using namespace sr::e2e;

namespace {

// How far each meter's place has moved away from its idle picture.
struct Moved {
    double left = 0, right = 0;
};

} // namespace

TEST(MetersEndToEnd, TheMetersFollowWhatPlaysOnEachSide) {
    if (!Player::available() || !tool("/usr/bin/sox") || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool, sox and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    ASSERT_TRUE(writeFiles(folder, {{"palette.ini", "[Morning]\r\nPath_0=left.wav\r\nPath_1=both.wav\r\n"},
                                    {"sr.ini", "[Settings]\r\nPaletteIndex=Morning\r\nConfirmExit=0\r\n"
                                               "CheckUpdate=0\r\nVUPos=r\r\n"}}));
    // "remix 1 0" keeps the first channel and silences the second.
    run("/usr/bin/sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", folder + "/left.wav", "synth", "30",
                         "sine", "440", "vol", "0.8", "remix", "1", "0"});
    run("/usr/bin/sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", folder + "/both.wav", "synth", "30",
                         "sine", "440", "vol", "0.8"});

    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(waitFor(20000, [&] { return player.text("b_jingle(1)").startsWith("both"); }))
        << "the palette never showed its jingles";
    const QMap<QString, Control> c = player.controlsWith({"VuL", "VuR"});
    ASSERT_FALSE(c.isEmpty());
    const QRect vuL = c["VuL"].screen, vuR = c["VuR"].screen;
    ASSERT_TRUE(c["VuL"].showing && c["VuR"].showing) << "the meters are not shown";
    ASSERT_GT(vuL.height(), 50);
    ASSERT_FALSE(vuL.intersects(vuR));

    // The meters at rest: two looks in a row that agree.
    QImage idle = screenshot(player.display());
    EXPECT_TRUE(waitFor(10000, [&] {
        const QImage now = screenshot(player.display());
        const bool still = changed(idle, now, vuL) == 0 && changed(idle, now, vuR) == 0;
        idle = now;
        return still;
    })) << "the idle meters never came to rest";
    auto moved = [&] {
        const QImage now = screenshot(player.display());
        return Moved{changed(idle, now, vuL), changed(idle, now, vuR)};
    };
    Moved m;
    auto report = [&] { return std::to_string(m.left * 100) + "% / " + std::to_string(m.right * 100) + "%"; };

    // Left only: the left meter rises, the right one stays as it was.
    ASSERT_TRUE(player.click("description", "b_jingle(0)"));
    EXPECT_TRUE(waitFor(5000, [&] { return (m = moved()).left > 0.2; })) << "left meter idle: " << report();
    saveScreenshot(player.display(), artefact("meters_e2e_left.png"));
    EXPECT_TRUE(holds(1000, [&] { return (m = moved()).right < 0.02; }))
        << "right meter moved with a left-only jingle: " << report();
    player.key("Escape");
    EXPECT_TRUE(waitFor(8000, [&] { return (m = moved()).left < 0.02; }))
        << "left meter stayed up: " << report();

    // Both sides: both meters rise, then fall back once it stops.
    ASSERT_TRUE(player.click("description", "b_jingle(1)"));
    EXPECT_TRUE(waitFor(5000,
                        [&] {
                            m = moved();
                            return m.left > 0.2 && m.right > 0.2;
                        }))
        << "meters idle with a jingle on both sides: " << report();
    saveScreenshot(player.display(), artefact("meters_e2e_both.png"));
    player.key("Escape");
    EXPECT_TRUE(waitFor(8000,
                        [&] {
                            m = moved();
                            return m.left < 0.02 && m.right < 0.02;
                        }))
        << "meters stayed up after the stop: " << report();

    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(20000)) << "Exit did not close the program";
}

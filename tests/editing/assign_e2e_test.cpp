// The real player under Xvfb, used as a presenter would: "Load a jingle" arms the assign tool (its face
// takes the tool's colour), a click on an empty button asks for the file in the open dialog, the chosen
// file shows on the button, the tool disarms, the button plays the file and the autosave keeps it.
#include "tests/support/e2e/e2e_harness.h"

#include <QTemporaryDir>

#include "tests/support/wav_file.h"

using namespace sr::e2e;

namespace {

// The colour of the button's face a few pixels inside its left edge, clear of the centred caption.
QRgb faceOf(const Player& player, const Control& c) {
    const QImage shot = screenshot(player.display());
    const QPoint p(c.screen.left() + 6, c.screen.center().y());
    return shot.isNull() || !shot.rect().contains(p) ? 0 : shot.pixel(p);
}

} // namespace

TEST(AssignEndToEnd, LoadAJingleThenAClickOnAButtonAssignsTheChosenFile) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    writeFiles(folder, {{"palette.ini", "[Morning]\r\n"},
                        {"sr.ini", "[Settings]\r\nPaletteIndex=Morning\r\nConfirmExit=0\r\nCheckUpdate=0\r\n"
                                   "AutoSave=1\r\n"}});
    QTemporaryDir elsewhere;
    const QString tone = elsewhere.path() + "/station ident.wav";
    sr::test::WriteToneWav(tone.toStdString(), 2, 523, 0.5);
    ASSERT_TRUE(QFileInfo::exists(tone));

    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    QMap<QString, Control> c = player.controlsWith({"ckAssign", "b_jingle(0)", "btExit"});
    ASSERT_FALSE(c.isEmpty());
    // An empty button is named by its number alone.
    ASSERT_TRUE(c["b_jingle(0)"].name.endsWith(" 0")) << c["b_jingle(0)"].name.toStdString();
    const QRgb off = faceOf(player, c["ckAssign"]);

    player.click(c["ckAssign"]);
    EXPECT_TRUE(waitFor(5000, [&] { return faceOf(player, c["ckAssign"]) != off; }))
        << "the tool's face never took its armed colour";
    EXPECT_TRUE(saveScreenshot(player.display(), artefact("assign_e2e_armed.png")));

    player.click(c["b_jingle(0)"]);
    ASSERT_TRUE(answerFileDialog(player, "Choose the jingle for this button", tone))
        << "the open dialog never showed or never closed";
    ASSERT_TRUE(waitFor(15000, [&] {
        c = player.controls();
        return c.contains("b_jingle(0)") && c["b_jingle(0)"].name.startsWith("station ident");
    })) << "the chosen file never showed on the button";
    EXPECT_TRUE(waitFor(5000, [&] { return faceOf(player, c["ckAssign"]) == off; }))
        << "one assignment must disarm the tool";
    EXPECT_TRUE(saveScreenshot(player.display(), artefact("assign_e2e_assigned.png")));

    player.click(c["b_jingle(0)"]);
    EXPECT_TRUE(waitFor(10000, [&] { return capturedSound(folder).soundingMs >= 1000; }))
        << "the assigned file never sounded";
    EXPECT_TRUE(saveScreenshot(player.display(), artefact("assign_e2e_playing.png")));

    player.click(c["btExit"]);
    ASSERT_TRUE(player.app().waitForFinished(20000)) << "Exit did not close the program";
    const QString path0 = savedValue(folder + "/palette.ini", "Path_0");
    EXPECT_TRUE(path0.endsWith("station ident.wav")) << path0.toStdString();
}

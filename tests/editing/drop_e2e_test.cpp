// The real player under Xvfb: a file dragged from another program (a Qt drag source offering move and
// copy) onto an empty button is assigned to it, the source is told "copy" and keeps its file, the button
// plays the file when pressed, and the palette saved by the autosave holds the file's Path_ key.
#include "tests/support/e2e/e2e_harness.h"

#include <QTemporaryDir>

using namespace sr::e2e;

TEST(DropEndToEnd, AFileDroppedOnAnEmptyButtonPlaysAndIsSaved) {
    if (!Player::available() || !tool("/usr/bin/sox") || !tool("/usr/bin/wmctrl") ||
        !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, wmctrl, xdotool, sox and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    writeFiles(folder, {{"palette.ini", "[Morning]\r\nPath_1=other.wav\r\n"},
                        {"sr.ini", "[Settings]\r\nPaletteIndex=Morning\r\nConfirmExit=0\r\nCheckUpdate=0\r\n"
                                   "AutoSave=1\r\n"}});
    // The dropped file lies outside the program folder, as a file manager's would.
    QTemporaryDir elsewhere;
    const QString tone = elsewhere.path() + "/drop me.wav";
    run("/usr/bin/sox",
        {"-n", "-r", "44100", "-c", "2", "-b", "16", tone, "synth", "3", "sine", "440", "vol", "0.5"});
    run("/usr/bin/sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", folder + "/other.wav", "synth", "1",
                         "sine", "220", "vol", "0.1"});
    ASSERT_TRUE(QFileInfo::exists(tone));

    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    QMap<QString, Control> c;
    ASSERT_TRUE(waitFor(20000,
                        [&] {
                            c = player.controls();
                            return c.contains("b_jingle(0)") && c.contains("b_jingle(1)") &&
                                   c["b_jingle(1)"].name.startsWith("other");
                        }))
        << "the palette never opened: " << player.treeOutput();
    // An empty button is named by its number alone.
    ASSERT_TRUE(c["b_jingle(0)"].name.endsWith(" 0")) << c["b_jingle(0)"].name.toStdString();

    // The source offers move as well as copy; the button must answer copy.
    QProcess source;
    source.setProcessEnvironment(player.env());
    source.start(QString::fromLatin1(SR_DRAG_SOURCE), {tone, "move,copy"});
    ASSERT_TRUE(source.waitForStarted());
    QString sourceWindow;
    ASSERT_TRUE(waitFor(10000, [&] {
        sourceWindow =
            run("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "^drag source$"}, player.env())
                .trimmed();
        return !sourceWindow.isEmpty();
    })) << "the drag source never showed";
    sourceWindow = sourceWindow.section('\n', 0, 0);
    // Away from the target button, so that the drop lands on the player and not on the source.
    const QPoint target = c["b_jingle(0)"].screen.center();
    const QPoint from(target.x() + 500, target.y() + 300);
    player.xdotool(
        {"windowmove", sourceWindow, QString::number(from.x() - 80), QString::number(from.y() - 80)});
    player.xdotool({"windowraise", sourceWindow});
    QThread::msleep(500);

    player.xdotool({"mousemove", "--window", sourceWindow, "80", "80"});
    QThread::msleep(200);
    player.xdotool({"mousedown", "1"});
    QThread::msleep(300);
    // Small steps: the drag follows the pointer's motion.
    for (int i = 1; i <= 20; ++i) {
        const QPoint p = from + (target - from) * i / 20;
        player.xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
        QThread::msleep(50);
    }
    QThread::msleep(300);
    player.xdotool({"mouseup", "1"});
    ASSERT_TRUE(waitFor(10000, [&] {
        return source.canReadLine() || (source.waitForReadyRead(100) && source.canReadLine());
    })) << "the drag never ended";
    EXPECT_EQ(QString::fromUtf8(source.readLine()).trimmed(), "copy");
    EXPECT_TRUE(QFileInfo::exists(tone)) << "the source's file must stay where it was";

    ASSERT_TRUE(waitFor(10000, [&] {
        c = player.controls();
        return c.contains("b_jingle(0)") && c["b_jingle(0)"].name.startsWith("drop me");
    })) << "the dropped file never showed on the button";
    stillScreen(player);
    EXPECT_TRUE(saveScreenshot(player.display(), artefact("drop_e2e_assigned.png")));
    EXPECT_TRUE(player.clickHeard(folder, "b_jingle(0)")) << "the dropped jingle played nothing";
    EXPECT_TRUE(saveScreenshot(player.display(), artefact("drop_e2e_playing.png")));

    source.waitForFinished(10000);
    ASSERT_TRUE(c.contains("btExit"));
    player.click(c["btExit"]);
    ASSERT_TRUE(player.app().waitForFinished(20000)) << "Exit did not close the program";

    // The palette keeps the file (a file from outside the program folder may be imported into it).
    const QString path0 = savedValue(folder + "/palette.ini", "Path_0");
    EXPECT_TRUE(path0.endsWith("drop me.wav")) << path0.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path0.startsWith('/') ? path0 : folder + "/" + path0))
        << path0.toStdString();
    EXPECT_EQ(savedValue(folder + "/palette.ini", "Path_1"), "other.wav");

    // The capture holds the dropped tone at its level.
    const QStringList wavs = QDir(folder + "/cap").entryList({"*.wav"}, QDir::Files);
    ASSERT_FALSE(wavs.isEmpty());
    const std::vector<double> peaks = blockPeaks(folder + "/cap/" + wavs.front(), 100);
    double loudest = 0;
    for (double p : peaks)
        loudest = std::max(loudest, p);
    EXPECT_NEAR(loudest, 0.5, 0.03);
}

// The real program under Xvfb: start it with the output captured, press a jingle button with xdotool,
// keep a screenshot of the window, close it with Exit, and measure the captured jingle with sox. The
// buttons are found by their program names in the accessibility tree.
#include "tests/support/e2e/e2e_harness.h"

#include <QTemporaryDir>
#include <csignal>
#include <sys/inotify.h>

using namespace sr::e2e;

TEST(GridEndToEnd, APressUnderXvfbPlaysTheJingleAtItsLevel) {
    if (!Player::available() || !tool("/usr/bin/sox") || !tool("/usr/bin/wmctrl") ||
        !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, wmctrl, xdotool, sox and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    writeFiles(folder,
               {{"palette.ini", "[Morning]\r\nPath_0=ten.wav\r\n"},
                {"sr.ini", "[Settings]\r\nPaletteIndex=Morning\r\nConfirmExit=0\r\nCheckUpdate=0\r\n"}});
    Player player;
    run("/usr/bin/sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", folder + "/ten.wav", "synth", "10",
                         "sine", "440", "vol", "0.5"});
    ASSERT_TRUE(QFileInfo::exists(folder + "/ten.wav"));
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";

    // The palette opens after the window shows: wait for the first button's caption.
    QMap<QString, Control> c;
    ASSERT_TRUE(waitFor(20000,
                        [&] {
                            c = player.controls();
                            return c.contains("b_jingle(0)") && c["b_jingle(0)"].name.startsWith("ten");
                        }))
        << "button 0 never showed its jingle: " << player.treeOutput();
    player.click(c["b_jingle(0)"]);
    // More than the second the level is measured over reaches the capture before Exit.
    EXPECT_TRUE(waitFor(20000, [&] { return capturedSound(folder).soundingMs >= 1500; }))
        << "the press played nothing";
    EXPECT_TRUE(saveScreenshot(player.display(), artefact("grid_e2e_window.png")));

    ASSERT_TRUE(c.contains("btExit"));
    EXPECT_EQ(c["btExit"].name, "Exit");
    player.click(c["btExit"]);
    const bool ended = player.app().waitForFinished(20000);
    ASSERT_TRUE(ended) << "Exit did not close the program";
    EXPECT_EQ(player.app().exitCode(), 0);

    // The settings were saved at the close (the whole file, sorted under its header).
    QFile sr(folder + "/sr.ini");
    ASSERT_TRUE(sr.open(QIODevice::ReadOnly));
    EXPECT_TRUE(sr.readAll().contains("PaletteIndex=Morning"));

    // The null output's WAV holds the jingle at its level: a 0.5 sine, RMS 0.354.
    const QStringList wavs = QDir(folder + "/cap").entryList({"*.wav"}, QDir::Files);
    ASSERT_FALSE(wavs.isEmpty());
    const QString wav = folder + "/cap/" + wavs.front();
    const QString stat =
        run("/usr/bin/sox", {wav, "-n", "silence", "1", "0.05", "1%", "trim", "0", "1", "stat"});
    auto value = [&](const QString& label) {
        for (const QString& line : stat.split('\n'))
            if (line.startsWith(label))
                return line.section(':', 1).trimmed().toDouble();
        return -1.0;
    };
    EXPECT_NEAR(value("Maximum amplitude"), 0.5, 0.02) << stat.toStdString();
    EXPECT_NEAR(value("RMS     amplitude"), 0.354, 0.02) << stat.toStdString();
}

// SIGTERM (a session ending) closes the player as its Exit does, without the quit question: the settings
// are saved, the capture is finished and the exit is logged. A second copy on the same folder only says so.
TEST(GridEndToEnd, SessionEndSavesTheSettingsAndASecondCopyOnlySaysItIsRunning) {
    if (!Player::available() || !tool("/usr/bin/sox") || !tool("/usr/bin/wmctrl") ||
        !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, wmctrl, xdotool, sox and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    writeFiles(folder,
               {{"sr.ini", "[Settings]\r\nConfirmExit=1\r\nCheckUpdate=0\r\nErrorLog=1\r\nActiveTab=0\r\n"}});
    auto file = [&](const QString& name) {
        QFile f(folder + "/" + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    Player p;
    ASSERT_TRUE(p.start(folder)) << "the main window never showed";
    QMap<QString, Control> c;
    ASSERT_TRUE(waitFor(20000,
                        [&] {
                            c = p.controls();
                            return c.contains("ckTab(3)") && c["ckTab(3)"].showing;
                        }))
        << "the tabs never showed: " << p.treeOutput();

    // The second copy: its message, and it ends without touching the files.
    const QByteArray srBefore = file("sr.ini");
    QProcess second;
    second.setProcessEnvironment(p.env());
    second.setWorkingDirectory(folder);
    second.start(folder + "/Stingrack", {});
    ASSERT_TRUE(second.waitForStarted());
    QString box;
    ASSERT_TRUE(waitFor(15000, [&] {
        box = run("/usr/bin/xdotool",
                  {"search", "--onlyvisible", "--pid", QString::number(second.processId())}, p.env())
                  .trimmed();
        return !box.isEmpty();
    })) << "the second copy showed no message";
    stillScreen(p);
    EXPECT_TRUE(saveScreenshot(p.display(), artefact("second_copy_message.png")));
    run("/usr/bin/xdotool", {"key", "--window", box.section('\n', 0, 0), "Return"}, p.env());
    ASSERT_TRUE(second.waitForFinished(10000)) << "the second copy did not end";
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_EQ(file("sr.ini"), srBefore);

    // A setting changed while running: the Options tab is opened.
    p.click(c["ckTab(3)"]);
    ASSERT_TRUE(waitFor(10000, [&] { return p.showing("btSettings"); })) << "the Options tab never showed";
    ::kill(pid_t(p.app().processId()), SIGTERM);
    ASSERT_TRUE(p.app().waitForFinished(20000)) << "SIGTERM did not end the program (a question is waiting?)";
    EXPECT_EQ(p.app().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.app().exitCode(), 0);

    const QByteArray sr = file("sr.ini");
    EXPECT_TRUE(sr.startsWith("[Settings]\r\n")) << sr.left(200).toStdString();
    EXPECT_TRUE(sr.contains("ActiveTab=3\r\n")) << "the open tab was not saved\n" << sr.toStdString();
    EXPECT_TRUE(sr.contains("ErrorLog=1\r\n"));
    EXPECT_TRUE(file("Error.log").contains("Program normal exit"));
    EXPECT_FALSE(QDir(folder + "/cap").entryList({"*.part"}, QDir::Files).size() > 0) << "capture unfinished";
    EXPECT_FALSE(QDir(folder + "/cap").entryList({"*.wav"}, QDir::Files).isEmpty());
}

// A first start in an empty folder puts sr.ini in place once: every key the load gives a default goes in
// with that one write.
TEST(GridEndToEnd, AFirstStartWritesTheSettingsFileOnce) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, folder.toLocal8Bit().constData(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
    int writes = 0;
    const auto count = [&] {
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(at);
                if (e->len > 0 && QByteArray(e->name) == "sr.ini")
                    ++writes;
                at += sizeof(inotify_event) + e->len;
            }
    };
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    // The start is over once the window has been idle for a while; a second write ends the wait.
    holds(3000, [&] {
        count();
        return writes <= 1;
    });
    close(watch);
    ASSERT_TRUE(QFileInfo::exists(folder + "/sr.ini"));
    EXPECT_TRUE(fileText(folder + "/sr.ini").contains("Sealed=0"));
    EXPECT_EQ(writes, 1) << "sr.ini was written " << writes << " times during the first start";
    player.stop();
}

// The harness's display takes every connection while short-lived clients come and go, as the harness's own
// xdotool and xprop calls do beside a starting player: none may be refused, as a server reset refused them.
TEST(HarnessDisplay, TakesEveryConnectionWhileShortClientsComeAndGo) {
    if (!tool("/usr/bin/Xvfb") || !tool("/usr/bin/xdpyinfo"))
        GTEST_SKIP() << "Xvfb and xdpyinfo are needed";
    QTemporaryDir dir;
    Player display;
    ASSERT_TRUE(display.startDisplay(dir.path()));
    int refused = 0;
    for (int round = 0; round < 100; ++round) {
        QProcess clients[4];
        for (QProcess& c : clients)
            c.start("/usr/bin/xdpyinfo", {"-display", display.display()});
        for (QProcess& c : clients)
            refused +=
                !c.waitForFinished(30000) || c.exitStatus() != QProcess::NormalExit || c.exitCode() != 0;
    }
    EXPECT_EQ(refused, 0) << "of 400 connections to " << display.display().toStdString();
}

// The real program under Xvfb: start it with the output captured, press a jingle button with xdotool,
// keep a screenshot of the window, close it with Exit, and measure the captured jingle with sox.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <csignal>
#include <unistd.h>

#include "tests/mainwindow/grid_e2e/e2e_harness.h"

namespace {

using sr::e2e::run;
using sr::e2e::saveScreenshot;
using sr::e2e::tool;
using sr::e2e::waitFor;

TEST(GridEndToEnd, APressUnderXvfbPlaysTheJingleAtItsLevel)
{
    if (!tool("/usr/bin/Xvfb") || !tool("/usr/bin/xdotool") || !tool("/usr/bin/sox") || !tool("/usr/bin/xwd"))
        GTEST_SKIP() << "Xvfb, xdotool, sox and xwd are needed (scripts/packages.txt)";
    QTemporaryDir dir;
    const QString folder = dir.path();
    // The program folder: the player and what lies beside it.
    QDir bin(QString::fromLatin1(SR_BIN_DIR));
    for (const QFileInfo& f : bin.entryInfoList(QDir::Files))
        ASSERT_TRUE(QFile::copy(f.filePath(), folder + "/" + f.fileName())) << f.fileName().toStdString();
    QDir().mkpath(folder + "/Fonts");
    for (const QFileInfo& f : QDir(bin.filePath("Fonts")).entryInfoList(QDir::Files))
        QFile::copy(f.filePath(), folder + "/Fonts/" + f.fileName());
    QFile::setPermissions(folder + "/Stingrack", QFile::permissions(folder + "/Stingrack") | QFileDevice::ExeOwner);
    run("/usr/bin/sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", folder + "/ten.wav", "synth", "10", "sine",
                         "440", "vol", "0.5"});
    ASSERT_TRUE(QFileInfo::exists(folder + "/ten.wav"));
    {
        QFile p(folder + "/palette.ini");
        ASSERT_TRUE(p.open(QIODevice::WriteOnly));
        p.write("[Morning]\r\nPath_0=ten.wav\r\n");
        QFile s(folder + "/sr.ini");
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        s.write("[Settings]\r\nPaletteIndex=Morning\r\nConfirmExit=0\r\nCheckUpdate=0\r\n");
    }
    QDir().mkpath(folder + "/cap");

    const QString display = ":" + QString::number(200 + getpid() % 500);
    QProcess xvfb;
    xvfb.start("/usr/bin/Xvfb", {display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    ASSERT_TRUE(xvfb.waitForStarted());
    ASSERT_TRUE(waitFor(10000, [&] { return QFileInfo::exists("/tmp/.X11-unix/X" + display.mid(1)); }));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("STINGRACK_AUDIO_CAPTURE", folder + "/cap");
    env.insert("JACK_NO_START_SERVER", "1");
    QProcess app;
    app.setProcessEnvironment(env);
    app.setWorkingDirectory(folder);
    app.start(folder + "/Stingrack", {});
    ASSERT_TRUE(app.waitForStarted());

    QString window;
    ASSERT_TRUE(waitFor(20000, [&] {
        window = run("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "^Stingrack$"}, env).trimmed();
        return !window.isEmpty() && !window.contains("Error");
    })) << "the main window never showed";
    QThread::msleep(1500); // the palette opens after the window shows

    // Button 0 is the grid's top-left button; press and release it.
    run("/usr/bin/xdotool", {"mousemove", "60", "35", "click", "1"}, env);
    QThread::msleep(2000);
    const QString shot = QString::fromLatin1(SR_BIN_DIR) + "/../tests/grid_e2e_window.png";
    EXPECT_TRUE(saveScreenshot(display, shot));

    // Exit, below STOP ALL beside the display (the operation controls' place in the panel).
    run("/usr/bin/xdotool", {"mousemove", "510", "472", "click", "1"}, env);
    const bool ended = app.waitForFinished(20000);
    if (!ended)
        app.kill();
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    ASSERT_TRUE(ended) << "Exit did not close the program";
    EXPECT_EQ(app.exitCode(), 0);

    // The settings were saved at the close (the whole file, sorted under its header).
    QFile sr(folder + "/sr.ini");
    ASSERT_TRUE(sr.open(QIODevice::ReadOnly));
    EXPECT_TRUE(sr.readAll().contains("PaletteIndex=Morning"));

    // The null output's WAV holds the jingle at its level: a 0.5 sine, RMS 0.354.
    const QStringList wavs = QDir(folder + "/cap").entryList({"*.wav"}, QDir::Files);
    ASSERT_FALSE(wavs.isEmpty());
    const QString wav = folder + "/cap/" + wavs.front();
    const QString stat = run("/usr/bin/sox", {wav, "-n", "silence", "1", "0.05", "1%", "trim", "0", "1", "stat"});
    auto value = [&](const QString& label) {
        for (const QString& line : stat.split('\n'))
            if (line.startsWith(label))
                return line.section(':', 1).trimmed().toDouble();
        return -1.0;
    };
    EXPECT_NEAR(value("Maximum amplitude"), 0.5, 0.02) << stat.toStdString();
    EXPECT_NEAR(value("RMS     amplitude"), 0.354, 0.02) << stat.toStdString();
}

// A program folder with the player and what lies beside it, and a display with the player started on it.
class RunningPlayer {
public:
    bool ready = false;
    QTemporaryDir dir;
    QString folder = dir.path();
    QString display = ":" + QString::number(200 + (getpid() + 7) % 500);
    QProcess xvfb, app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    explicit RunningPlayer(const QByteArray& srIni)
    {
        QDir bin(QString::fromLatin1(SR_BIN_DIR));
        for (const QFileInfo& f : bin.entryInfoList(QDir::Files))
            if (!QFile::copy(f.filePath(), folder + "/" + f.fileName()))
                return;
        QFile::setPermissions(folder + "/Stingrack", QFile::permissions(folder + "/Stingrack") | QFileDevice::ExeOwner);
        QDir().mkpath(folder + "/Fonts");
        for (const QFileInfo& f : QDir(bin.filePath("Fonts")).entryInfoList(QDir::Files))
            QFile::copy(f.filePath(), folder + "/Fonts/" + f.fileName());
        QFile s(folder + "/sr.ini");
        if (!s.open(QIODevice::WriteOnly))
            return;
        s.write(srIni);
        s.close();
        QDir().mkpath(folder + "/cap");
        xvfb.start("/usr/bin/Xvfb", {display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
        if (!xvfb.waitForStarted() ||
            !waitFor(10000, [&] { return QFileInfo::exists("/tmp/.X11-unix/X" + display.mid(1)); }))
            return;
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("STINGRACK_AUDIO_CAPTURE", folder + "/cap");
        env.insert("JACK_NO_START_SERVER", "1");
        app.setProcessEnvironment(env);
        app.setWorkingDirectory(folder);
        app.start(folder + "/Stingrack", {});
        ready = app.waitForStarted() && !mainWindow().isEmpty();
    }
    ~RunningPlayer()
    {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(5000);
        }
        xvfb.terminate();
        xvfb.waitForFinished(5000);
    }
    QString mainWindow()
    {
        QString window;
        waitFor(20000, [&] {
            window = run("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "^Stingrack$"}, env).trimmed();
            return !window.isEmpty() && !window.contains("Error");
        });
        return window.section('\n', 0, 0);
    }
    QByteArray file(const QString& name)
    {
        QFile f(folder + "/" + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// SIGTERM (a session ending) closes the player as its Exit does, without the quit question: the settings
// are saved, the capture is finished and the exit is logged. A second copy on the same folder only says so.
TEST(GridEndToEnd, SessionEndSavesTheSettingsAndASecondCopyOnlySaysItIsRunning)
{
    if (!tool("/usr/bin/Xvfb") || !tool("/usr/bin/xdotool") || !tool("/usr/bin/xwd"))
        GTEST_SKIP() << "Xvfb, xdotool and xwd are needed (scripts/packages.txt)";
    RunningPlayer p("[Settings]\r\nConfirmExit=1\r\nCheckUpdate=0\r\nErrorLog=1\r\nActiveTab=0\r\n");
    ASSERT_TRUE(p.ready) << "the main window never showed";
    QThread::msleep(1000);

    // The second copy: its message, and it ends without touching the files.
    const QByteArray srBefore = p.file("sr.ini");
    QProcess second;
    second.setProcessEnvironment(p.env);
    second.setWorkingDirectory(p.folder);
    second.start(p.folder + "/Stingrack", {});
    ASSERT_TRUE(second.waitForStarted());
    QString box;
    ASSERT_TRUE(waitFor(15000, [&] {
        box = run("/usr/bin/xdotool", {"search", "--onlyvisible", "--pid", QString::number(second.processId())},
                  p.env).trimmed();
        return !box.isEmpty();
    })) << "the second copy showed no message";
    QThread::msleep(500);
    EXPECT_TRUE(saveScreenshot(p.display, QString::fromLatin1(SR_BIN_DIR) + "/../tests/second_copy_message.png"));
    run("/usr/bin/xdotool", {"key", "--window", box.section('\n', 0, 0), "Return"}, p.env);
    ASSERT_TRUE(second.waitForFinished(10000)) << "the second copy did not end";
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_EQ(p.file("sr.ini"), srBefore);

    // A setting changed while running: the Options tab (the fourth below the display) is opened.
    run("/usr/bin/xdotool", {"mousemove", "293", "484", "click", "1"}, p.env);
    QThread::msleep(1000);
    ::kill(pid_t(p.app.processId()), SIGTERM);
    ASSERT_TRUE(p.app.waitForFinished(20000)) << "SIGTERM did not end the program (a question is waiting?)";
    EXPECT_EQ(p.app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.app.exitCode(), 0);

    const QByteArray sr = p.file("sr.ini");
    EXPECT_TRUE(sr.startsWith("[Settings]\r\n")) << sr.left(200).toStdString();
    EXPECT_TRUE(sr.contains("ActiveTab=3\r\n")) << "the open tab was not saved\n" << sr.toStdString();
    EXPECT_TRUE(sr.contains("ErrorLog=1\r\n"));
    EXPECT_TRUE(p.file("Error.log").contains("Program normal exit"));
    EXPECT_FALSE(QDir(p.folder + "/cap").entryList({"*.part"}, QDir::Files).size() > 0) << "capture unfinished";
    EXPECT_FALSE(QDir(p.folder + "/cap").entryList({"*.wav"}, QDir::Files).isEmpty());
}

} // namespace

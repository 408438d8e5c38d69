// The real player under Xvfb plays a local radio stream into its captured output: the status line names
// it, urls.txt gains it once, a press fades it out; a closed port and a server that never answers end in
// an error while the window keeps answering; the recording input (the audio layer's capture device when
// there is no sound card) plays as a source too.
#include "tests/support/e2e/cpu_load.h"
#include "tests/support/e2e/e2e_harness.h"

#include <QTemporaryDir>

using namespace sr::e2e;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// The local stream server; its ports once it listens.
class StreamServer {
public:
    bool start() {
        m_proc.start("/usr/bin/python3", {QString::fromLatin1(SR_SOURCE_DIR "/tests/live/stream_server.py")});
        if (!m_proc.waitForStarted() || !m_proc.waitForReadyRead(10000))
            return false;
        const QStringList f = QString::fromLatin1(m_proc.readLine()).trimmed().split(' ');
        if (f.size() != 4 || f[0] != "PORTS")
            return false;
        stream = f[1].toInt();
        silent = f[2].toInt();
        closed = f[3].toInt();
        return true;
    }
    ~StreamServer() {
        m_proc.kill();
        m_proc.waitForFinished(3000);
    }
    int stream = 0, silent = 0, closed = 0;

private:
    QProcess m_proc;
};

class LiveEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Player::available() || !tool("/usr/bin/openbox"))
            GTEST_SKIP() << "Xvfb, openbox, xdotool, xwd and the accessibility bus are needed";
        ASSERT_TRUE(server.start()) << "the stream server did not start";
        folder = dir.path();
        ASSERT_TRUE(Player::prepare(folder));
        url = QString("http://127.0.0.1:%1/tone.wav").arg(server.stream);
        writeFile(folder + "/urls.txt", "http://localhost:8000/stream.mp3\r\n");
        writeFile(folder + "/sr.ini",
                  QString("[Settings]\r\nConfirmExit=0\r\nCheckUpdate=0\r\nActiveTab=2\r\n"
                          "VolLive=100\r\nCoefVolLive=1\r\nFadeOutSpeed=300\r\n"
                          "StreamPoint=%1\r\n")
                      .arg(url)
                      .toUtf8());
    }

    QString status() { return player.text("txtConDisp"); }
    bool statusBecomes(int ms, const std::function<bool(const QString&)>& ok, QString* last = nullptr) {
        QString s;
        const bool done = waitFor(ms, [&] { return ok(s = status()); });
        if (last)
            *last = s;
        return done;
    }
    // Puts `text` into the source selector as a user types it.
    void typeSource(const QString& text) {
        ASSERT_TRUE(player.click("description", "cmbStream"));
        typeIntoFocus(text);
    }
    // Replaces the text of the focused source selector as a user types it.
    void typeIntoFocus(const QString& text) {
        player.key("ctrl+a");
        QStringList keys = {"key", "--delay", "20"};
        for (const QChar c : text)
            keys << (c == ':'   ? QString("colon")
                     : c == '/' ? QString("slash")
                     : c == '.' ? QString("period")
                     : c == ' ' ? QString("space")
                                : QString(c));
        player.xdotool(keys);
        // A loaded machine may still be delivering the keys.
        waitFor(10000, [&] { return player.text("cmbStream") == text; });
        EXPECT_EQ(player.text("cmbStream").toStdString(), text.toStdString());
    }
    void press() { ASSERT_TRUE(player.click("description", "ckPlayStream")); }
    // Exit, then the captured output's peaks in blocks of 100 ms.
    std::vector<double> exitAndListen() {
        EXPECT_TRUE(player.click("description", "btExit"));
        EXPECT_TRUE(player.app().waitForFinished(20000));
        const QStringList wavs = QDir(folder + "/cap").entryList({"*.wav"}, QDir::Files);
        EXPECT_FALSE(wavs.isEmpty());
        return wavs.isEmpty() ? std::vector<double>() : blockPeaks(folder + "/cap/" + wavs.front(), 100);
    }

    StreamServer server;
    QTemporaryDir dir;
    QString folder, url;
    Player player;
};

} // namespace

TEST_F(LiveEndToEnd, AStreamPlaysIsListedOnceAndAPressFadesItOut) {
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(player.click("description", "ckTab(2)"));
    QString last;
    ASSERT_TRUE(statusBecomes(
        10000, [](const QString& s) { return s == "Not connected"; }, &last))
        << last.toStdString();

    typeSource(url);
    press();
    ASSERT_TRUE(statusBecomes(
        20000, [&](const QString& s) { return s.contains(url); }, &last))
        << last.toStdString();
    EXPECT_EQ(last, "Playing (" + url + ")");
    EXPECT_TRUE(waitFor(20000, [&] { return capturedSound(folder).soundingMs >= 2000; }))
        << "the stream never sounded";
    EXPECT_TRUE(saveScreenshot(player.display(), artefact("live_e2e_playing.png")));
    const QByteArray listed = readAll(folder + "/urls.txt");
    EXPECT_EQ(listed.toStdString(), ("http://localhost:8000/stream.mp3\r\n" + url + "\r\n").toStdString());

    press(); // fades out, then the tab is back in Stopped
    ASSERT_TRUE(statusBecomes(
        10000, [](const QString& s) { return s == "Not connected"; }, &last))
        << last.toStdString();
    EXPECT_EQ(player.text("ckPlayStream"), "Play ext. source");

    // A second start of the same address writes nothing.
    press();
    ASSERT_TRUE(statusBecomes(
        20000, [&](const QString& s) { return s.contains(url); }, &last))
        << last.toStdString();
    EXPECT_EQ(readAll(folder + "/urls.txt").toStdString(), listed.toStdString());
    const int heard = capturedSound(folder).soundingMs;
    EXPECT_TRUE(waitFor(20000, [&] {
        const Sound s = capturedSound(folder);
        return s.soundingMs >= heard + 1000 && s.silentTailMs == 0;
    })) << "the second start never sounded";
    press();
    ASSERT_TRUE(statusBecomes(10000, [](const QString& s) { return s == "Not connected"; }));

    // The stream's 0.5 sine reached the output at full level, in two stretches, and stopped.
    const std::vector<double> peaks = exitAndListen();
    ASSERT_FALSE(peaks.empty());
    const std::vector<double> stretches = soundingStretches(peaks);
    ASSERT_GE(stretches.size(), 2u);
    for (double p : stretches)
        EXPECT_NEAR(p, 0.5, 0.03);
    EXPECT_LT(peaks.back(), 0.02);
}

// By keyboard alone: Tab walks on from the grid and the hot buttons into the shown tab, the address is
// typed into its box, Return on Play starts the stream and Esc still stops all.
TEST_F(LiveEndToEnd, TheKeyboardAloneTypesAnAddressAndStartsAndStopsTheStream) {
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    activate(player, "^Stingrack$");
    player.key("F5");
    player.key("F7");
    ASSERT_TRUE(waitFor(10000, [&] { return player.showing("fraTab(2)"); })) << "F7 showed no source tab";
    QStringList stops;
    for (int i = 0; i < 30 && player.focused() != "ckPlayStream"; ++i) {
        const QString before = player.focused();
        player.key("Tab");
        ASSERT_TRUE(waitFor(5000, [&] { return player.focused() != before; }))
            << "Tab stayed on " << before.toStdString() << " after " << stops.join(", ").toStdString();
        stops << player.focused();
        if (stops.back() == "cmbStream")
            typeIntoFocus(url);
        if (stops.back() == "SlideVolLive") {
            // The arrows move the focused volume; they are no shortcut of the window.
            player.key("Left");
            player.key("Left");
            EXPECT_TRUE(waitFor(5000, [&] { return player.text("lblVolLive") == "98 %"; }))
                << player.text("lblVolLive").toStdString();
            player.key("Right");
            EXPECT_TRUE(waitFor(5000, [&] { return player.text("lblVolLive") == "99 %"; }))
                << player.text("lblVolLive").toStdString();
        }
    }
    ASSERT_EQ(player.focused(), "ckPlayStream") << "Tab went " << stops.join(", ").toStdString();
    EXPECT_TRUE(stops.contains("cmbStream")) << stops.join(", ").toStdString();
    EXPECT_EQ(stops.join(", ").toStdString(),
              "b_jingle(0), b_jingle(96), cmbStream, btCoefVolLive, SlideVolLive, "
              "ckAutoDuckLive, ckNoAutomixLive, ckPlayStream");

    player.key("Return");
    QString last;
    ASSERT_TRUE(statusBecomes(
        20000, [&](const QString& s) { return s.contains(url); }, &last))
        << "Return on Play: " << last.toStdString();
    EXPECT_TRUE(waitFor(20000, [&] { return capturedSound(folder).soundingMs >= 1000; }))
        << "the stream never sounded";
    player.key("Escape");
    EXPECT_TRUE(statusBecomes(
        10000, [](const QString& s) { return s == "Not connected"; }, &last))
        << "Esc: " << last.toStdString();
    EXPECT_TRUE(waitFor(10000, [&] { return capturedSound(folder).silentTailMs >= 600; }))
        << "Esc stopped nothing";

    // Shift+Tab walks back through the tab the same way.
    player.key("shift+Tab");
    EXPECT_TRUE(waitFor(5000, [&] { return player.focused() == "ckNoAutomixLive"; }))
        << player.focused().toStdString();
}

// A start with the source tab shown leaves the focus out of the address box: a shortcut letter acts (f arms
// the effects tool and shows its tab) and types nothing into the address.
TEST_F(LiveEndToEnd, AStartOnTheSourceTabKeepsTheShortcutLettersLive) {
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    activate(player, "^Stingrack$");
    ASSERT_TRUE(player.showing("fraTab(2)"));
    player.key("f");
    EXPECT_TRUE(waitFor(10000, [&] { return player.showing("fraTab(3)"); })) << "f armed no effects tool";
    EXPECT_FALSE(player.text("cmbStream").contains('f')) << player.text("cmbStream").toStdString();
    EXPECT_NE(player.focused(), "cmbStream");
}

// With every core kept busy by other work, a local stream plays for a minute without a dropout: no block
// of 10 ms between its first and last sound falls silent.
TEST_F(LiveEndToEnd, AStreamPlaysAMinuteWithoutADropoutWhileEveryCoreIsBusy) {
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(player.click("description", "ckTab(2)"));
    typeSource(url);
    {
        CpuLoad load;
        press();
        ASSERT_TRUE(statusBecomes(60000, [&](const QString& s) { return s.contains(url); }));
        ASSERT_TRUE(waitFor(180000, [&] { return capturedSound(folder).soundingMs >= 60000; }))
            << "the stream never played a minute";
    }
    press();
    ASSERT_TRUE(statusBecomes(20000, [](const QString& s) { return s == "Not connected"; }));
    EXPECT_TRUE(player.click("description", "btExit"));
    ASSERT_TRUE(player.app().waitForFinished(20000));
    const QStringList wavs = QDir(folder + "/cap").entryList({"*.wav"}, QDir::Files);
    ASSERT_FALSE(wavs.isEmpty());
    const std::vector<double> peaks = blockPeaks(folder + "/cap/" + wavs.front(), 10);
    const auto first = std::find_if(peaks.begin(), peaks.end(), [](double p) { return p >= 0.02; });
    const auto last = std::find_if(peaks.rbegin(), peaks.rend(), [](double p) { return p >= 0.02; }).base();
    ASSERT_LT(first, last);
    EXPECT_GE(double(last - first) / 100, 60.0);
    for (auto it = first; it < last; ++it)
        if (*it < 0.02)
            ADD_FAILURE() << "a dropout at " << double(it - peaks.begin()) / 100 << " s";
}

TEST_F(LiveEndToEnd, AClosedPortAndASilentServerEndInAnErrorWhileTheWindowAnswers) {
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(player.click("description", "ckTab(2)"));
    QString last;

    typeSource(QString("http://127.0.0.1:%1/none").arg(server.closed));
    press();
    ASSERT_TRUE(statusBecomes(
        15000, [](const QString& s) { return s.startsWith("Error: "); }, &last))
        << last.toStdString();
    EXPECT_EQ(player.text("ckPlayStream"), "Play ext. source");

    typeSource(QString("http://127.0.0.1:%1/hang").arg(server.silent));
    QElapsedTimer clock;
    clock.start();
    press();
    // While the server keeps quiet the window answers at once and shows that it is connecting.
    ASSERT_TRUE(statusBecomes(
        5000, [](const QString& s) { return s == "Connecting..."; }, &last))
        << last.toStdString();
    QElapsedTimer answer;
    answer.start();
    EXPECT_TRUE(player.showing("btExit"));
    EXPECT_LT(answer.elapsed(), 5000);
    EXPECT_TRUE(saveScreenshot(player.display(), artefact("live_e2e_connecting.png")));
    ASSERT_TRUE(statusBecomes(
        30000, [](const QString& s) { return s.startsWith("Error: "); }, &last))
        << last.toStdString();
    EXPECT_LT(clock.elapsed(), 25000);
    EXPECT_EQ(last.toStdString(), "Error: Connection timed out");
    EXPECT_EQ(readAll(folder + "/urls.txt").toStdString(), "http://localhost:8000/stream.mp3\r\n");
}

TEST_F(LiveEndToEnd, TheRecordingInputPlaysAndAnUnknownNameSaysSo) {
    ASSERT_TRUE(player.start(folder, {{"STINGRACK_AUDIO_NO_HARDWARE", "1"}}))
        << "the main window never showed";
    ASSERT_TRUE(player.click("description", "ckTab(2)"));
    QString last;

    typeSource("No such input");
    press();
    ASSERT_TRUE(statusBecomes(
        5000, [](const QString& s) { return s == "Not a stream address or recording device"; }, &last))
        << last.toStdString();
    press(); // the next press returns to Stopped
    ASSERT_TRUE(statusBecomes(
        5000, [](const QString& s) { return s == "Not connected"; }, &last))
        << last.toStdString();

    typeSource("Fake capture");
    press();
    ASSERT_TRUE(statusBecomes(
        5000, [](const QString& s) { return s == "Playing (Fake capture)"; }, &last))
        << last.toStdString();
    EXPECT_TRUE(waitFor(20000, [&] { return capturedSound(folder).soundingMs >= 1500; }))
        << "the capture device never sounded";
    press();
    ASSERT_TRUE(statusBecomes(10000, [](const QString& s) { return s == "Not connected"; }));
    // The capture device's 0.5 sine played into the output.
    const std::vector<double> stretches = soundingStretches(exitAndListen());
    ASSERT_EQ(stretches.size(), 1u);
    EXPECT_NEAR(stretches.front(), 0.5, 0.03);
    EXPECT_EQ(readAll(folder + "/urls.txt").toStdString(), "http://localhost:8000/stream.mp3\r\n");
}

namespace {

// The finite streams' server (file_stream_server.py) on the files of `folder`; its port once it listens.
class FileStreamServer {
public:
    bool start(const QString& folder) {
        m_proc.start("/usr/bin/python3",
                     {QString::fromLatin1(SR_SOURCE_DIR "/tests/live/file_stream_server.py"), folder});
        if (!m_proc.waitForStarted() || !m_proc.waitForReadyRead(10000))
            return false;
        const QStringList f = QString::fromLatin1(m_proc.readLine()).trimmed().split(' ');
        port = f.size() == 2 && f[0] == "PORT" ? f[1].toInt() : 0;
        return port > 0;
    }
    ~FileStreamServer() {
        m_proc.kill();
        m_proc.waitForFinished(3000);
    }
    int port = 0;

private:
    QProcess m_proc;
};

} // namespace

// A finite stream plays until its data ends, sent with a length or without: a 6 s OGG (20 KB, whose
// header names 112 kb/s, so that size and bitrate would make it 1.4 s), MP3 and FLAC, and the tab then
// shows the source stopped; the endless stream plays on until it is stopped.
TEST_F(LiveEndToEnd, FiniteStreamsPlayToTheEndOfTheirDataAndAnEndlessOnePlaysOn) {
    if (!tool("/usr/bin/ffmpeg"))
        GTEST_SKIP() << "the ffmpeg program is needed to make the files";
    const QString files = folder + "/streams";
    QDir().mkpath(files);
    const struct {
        const char* name;
        QStringList codec;
    } formats[] = {{"six.ogg", {"-c:a", "libvorbis", "-q:a", "3"}},
                   {"six.mp3", {"-c:a", "libmp3lame", "-q:a", "4"}},
                   {"six.flac", {}}};
    for (const auto& f : formats) {
        run("/usr/bin/ffmpeg",
            QStringList{"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=6", "-af",
                        "volume=4", "-ac", "2"} +
                f.codec + QStringList{"-y", files + "/" + f.name});
        ASSERT_TRUE(QFileInfo::exists(files + "/" + f.name)) << f.name;
    }
    FileStreamServer finite;
    ASSERT_TRUE(finite.start(files)) << "the file server did not start";
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(player.click("description", "ckTab(2)"));
    QString last;
    auto startSource = [&](const QString& source) {
        typeSource(source);
        press();
        ASSERT_TRUE(statusBecomes(
            30000, [&](const QString& s) { return s.contains(source); }, &last))
            << last.toStdString();
    };
    auto stopSource = [&] {
        press();
        ASSERT_TRUE(statusBecomes(
            10000, [](const QString& s) { return s == "Not connected"; }, &last))
            << last.toStdString();
    };
    for (const auto& f : formats)
        for (const char* how : {"with", "without"}) {
            const QString source = QString("http://127.0.0.1:%1/%2/%3").arg(finite.port).arg(how, f.name);
            const int before = capturedSound(folder).soundingMs;
            startSource(source);
            // Played, then silent for a while: the stream has ended.
            Sound s;
            EXPECT_TRUE(waitFor(40000,
                                [&] {
                                    s = capturedSound(folder);
                                    return s.soundingMs > before && s.silentTailMs >= 1500;
                                }))
                << f.name << " " << how << " a length never ended";
            EXPECT_NEAR(double(s.soundingMs - before) / 1000, 6.0, 0.3)
                << f.name << " " << how << " a length";
            // The tab says so by itself: stopped, its button ready to play again.
            EXPECT_TRUE(statusBecomes(
                5000, [](const QString& t) { return t == "Not connected"; }, &last))
                << f.name << " " << how << " a length ended, the status says " << last.toStdString();
            EXPECT_TRUE(waitFor(5000, [&] { return player.text("ckPlayStream") == "Play ext. source"; }))
                << player.text("ckPlayStream").toStdString();
            if (player.text("ckPlayStream") != "Play ext. source")
                stopSource();
        }
    // The endless stream still sounds after longer than any of them, until the press stops it.
    const int before = capturedSound(folder).soundingMs;
    startSource(url);
    EXPECT_TRUE(waitFor(60000, [&] {
        const Sound s = capturedSound(folder);
        return s.soundingMs >= before + 12000 && s.silentTailMs == 0;
    })) << "the endless stream stopped";
    stopSource();
}

namespace {

// Where the volume handle is drawn along its track, 0 at the start and 1 at the end: the columns of the
// slider that show the handle's blue face; -1 while none is drawn.
double handleAt(const QImage& shot, const QRect& track) {
    int left = -1, right = -1;
    for (int x = track.left(); x <= track.right(); ++x)
        for (int y = track.top(); y <= track.bottom(); ++y)
            if ((shot.pixel(x, y) & 0xffffff) == 0x286edc) {
                left = left < 0 ? x : left;
                right = x;
                break;
            }
    return left < 0 ? -1 : double(left - track.left()) / std::max(1, track.width() - (right - left + 1));
}

} // namespace

// With the stream volume at 0 % its handle is drawn at the left end of the track from the tab's first
// showing, and a press of Play is silent from its first moment (the source's fade-in starts from
// silence); a double-click on the slider brings the full level.
TEST_F(LiveEndToEnd, TheVolumeHandleShowsItsValueFromTheFirstPaint) {
    writeFile(folder + "/sr.ini",
              QString("[Settings]\r\nConfirmExit=0\r\nCheckUpdate=0\r\nActiveTab=2\r\nVolLive=0\r\n"
                      "CoefVolLive=1\r\nFadeOutSpeed=300\r\nStreamPoint=%1\r\n")
                  .arg(url)
                  .toUtf8());
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(player.click("description", "ckTab(2)"));
    ASSERT_TRUE(waitFor(10000, [&] { return player.showing("SlideVolLive"); }));
    const QRect track = player.controlsWith({"SlideVolLive"}).value("SlideVolLive").screen;
    double at = -1;
    const bool drawn =
        waitFor(10000, [&] { return (at = handleAt(screenshot(player.display()), track)) >= 0; });
    saveScreenshot(player.display(), artefact("live_e2e_volume_first_paint.png"));
    ASSERT_TRUE(drawn) << "no handle found in " << track.x() << "," << track.y() << " " << track.width()
                       << "x" << track.height();
    EXPECT_LT(at, 0.03) << "the handle stands at " << at * 100 << " % of its track at 0 %";
    EXPECT_EQ(player.text("lblVolLive"), "0 %");

    typeSource(url);
    press();
    ASSERT_TRUE(statusBecomes(20000, [&](const QString& s) { return s.contains(url); }));
    // Two seconds of the stream rendered, counted in the capture rather than the clock.
    const int silent = capturedSound(folder).silentTailMs;
    waitFor(30000, [&] {
        const Sound s = capturedSound(folder);
        return s.soundingMs > 0 || s.silentTailMs >= silent + 2000;
    });
    EXPECT_EQ(capturedSound(folder).soundingMs, 0) << "the stream sounded at 0 %";
    const QPoint middle = track.center();
    player.xdotool({"mousemove", QString::number(middle.x()), QString::number(middle.y()), "click",
                    "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(waitFor(10000, [&] { return player.text("lblVolLive") == "100 %"; }))
        << player.text("lblVolLive").toStdString();
    ASSERT_TRUE(waitFor(20000, [&] { return capturedSound(folder).soundingMs >= 1000; }))
        << "the stream never sounded after the double-click";
    press();
    ASSERT_TRUE(statusBecomes(10000, [](const QString& s) { return s == "Not connected"; }));
    const std::vector<double> stretches = soundingStretches(exitAndListen());
    ASSERT_EQ(stretches.size(), 1u);
    EXPECT_NEAR(stretches.front(), 0.5, 0.03);
}

// In a small window or a middling one the handle is a large part of its short track (at 0 % its middle stands
// an eighth of the way along the slider), and it is still drawn at the track's start from the tab's first
// showing, reached by the keyboard.
TEST_F(LiveEndToEnd, InSmallerWindowsTheVolumeHandleStandsAtTheStartOfItsTrackFromTheFirstPaint) {
    for (const char* size : {"WinWidth=9000\r\nWinHeight=7000", "WinWidth=15000\r\nWinHeight=9000"}) {
        writeFile(folder + "/sr.ini",
                  QString("[Settings]\r\nConfirmExit=0\r\nCheckUpdate=0\r\nActiveTab=0\r\n"
                          "VolLive=0\r\nCoefVolLive=1\r\nWinState=0\r\n%1\r\n")
                      .arg(size)
                      .toUtf8());
        ASSERT_TRUE(player.start(folder)) << "the main window never showed";
        player.key("F7");
        ASSERT_TRUE(waitFor(10000, [&] { return player.showing("SlideVolLive"); })) << size;
        const QRect track = player.controlsWith({"SlideVolLive"}).value("SlideVolLive").screen;
        double at = -1;
        EXPECT_TRUE(waitFor(10000, [&] { return (at = handleAt(screenshot(player.display()), track)) >= 0; }))
            << size << ": no handle found";
        EXPECT_LT(at, 0.03) << size << ": the handle stands at " << at * 100 << " % of its track at 0 %";
        EXPECT_EQ(player.text("lblVolLive"), "0 %");
        ASSERT_TRUE(player.click("description", "btExit"));
        ASSERT_TRUE(player.app().waitForFinished(20000));
        player.stop(); // the next size on a display of its own
    }
}

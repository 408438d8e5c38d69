#pragma once
// jackd with its dummy driver as the player's sound server: its output device and its MIDI ports open on
// it. A test can take the server away while the player runs.
#include "tests/support/e2e/e2e_harness.h"
#include "tests/support/wav_file.h"

#include <unistd.h>

namespace sr::e2e {

class JackServer {
public:
    ~JackServer() { stop(); }
    // Empty when the server runs at `rate`; otherwise why it could not start (a reason to skip). With
    // `realtime` the server and its clients' cycles run at a real-time priority where the system allows it
    // (elsewhere as without): a cycle that a busy machine makes late loses the MIDI events in it.
    QString start(int rate = 44100, bool realtime = false) {
        if (!tool("/usr/bin/jackd") || !tool("/usr/bin/jack_wait"))
            return "jackd is needed";
        m_name = "sre2e" + QString::number(getpid());
        m_jack.setProcessEnvironment(environment());
        m_jack.setProcessChannelMode(QProcess::MergedChannels);
        // A client busy on a loaded machine is given time before the server gives up on it.
        sr::test::EndWithTest(m_jack);
        m_jack.start("/usr/bin/jackd", {"-n", m_name, realtime ? "--realtime" : "--no-realtime", "-t",
                                        "10000", "-d", "dummy", "-r", QString::number(rate)});
        if (!m_jack.waitForStarted(5000))
            return "jackd did not start";
        run("/usr/bin/jack_wait", {"-s", m_name, "-w", "-t", "20"}, environment());
        if (m_jack.state() != QProcess::Running)
            return "the JACK server could not start here: " + QString::fromLocal8Bit(m_jack.readAll());
        return {};
    }
    // Ends the server as a crash or an unplugged interface would end it for its clients.
    void stop() {
        if (m_jack.state() == QProcess::NotRunning)
            return;
        m_jack.terminate();
        if (!m_jack.waitForFinished(5000))
            m_jack.kill();
        m_jack.waitForFinished(3000);
    }
    QString log() { return QString::fromLocal8Bit(m_jack.readAll()); }
    // The server's `jack_lsp -c` listing: each port, its connections indented below it.
    QStringList connections() const { return run("/usr/bin/jack_lsp", {"-c"}, environment()).split('\n'); }
    // The ports joined to the server's playback ports other than the server's own: the player's output.
    QStringList playerOutputs() const {
        const QStringList lines = connections();
        QStringList out;
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            if (!lines[i].startsWith(" ") && !lines[i].startsWith("system:") &&
                lines[i + 1].trimmed().startsWith("system:playback_"))
                out << lines[i].trimmed();
        return out;
    }
    const QString& name() const { return m_name; }
    // Points the player at this server; before Player::start.
    void attach(Player& player) const { player.setEnv("JACK_DEFAULT_SERVER", m_name); }
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("JACK_DEFAULT_SERVER", m_name);
        env.insert("JACK_NO_START_SERVER", "1");
        return env;
    }

private:
    QString m_name;
    QProcess m_jack;
};

// A program folder with a two-second 440 Hz tone on button 0 and `settings` in sr.ini, and the player
// started in it on `server` until the button shows the tone. Empty when so; otherwise what failed.
inline QString startWithTone(Player& player, const JackServer& server, const QString& folder,
                             const QByteArray& settings) {
    if (!Player::prepare(folder) ||
        !writeFiles(folder, {{"palette.ini", "[Morning]\r\nPath_0=tone.wav\r\n"},
                             {"sr.ini", "[Settings]\r\nPaletteIndex=Morning\r\nConfirmExit=0\r\n"
                                        "CheckUpdate=0\r\n" +
                                            settings}}))
        return "the program folder could not be made";
    sr::test::WriteToneWav((folder + "/tone.wav").toStdString(), 2, 440, 0.5);
    server.attach(player);
    if (!player.start(folder))
        return "the main window never showed";
    if (!waitFor(30000, [&] { return player.text("b_jingle(0)").startsWith("tone"); }))
        return "button 0 never showed its jingle";
    return {};
}

} // namespace sr::e2e

#pragma once
// jackd with its dummy driver as the player's sound server: its output device and its MIDI ports open on
// it. A test can take the server away while the player runs.
#include "tests/mainwindow/grid_e2e/e2e_harness.h"

#include <unistd.h>

namespace sr::e2e {

class JackServer {
public:
    ~JackServer() { stop(); }
    // Empty when the server runs; otherwise why it could not start (a reason to skip).
    QString start() {
        if (!tool("/usr/bin/jackd") || !tool("/usr/bin/jack_wait"))
            return "jackd is needed";
        m_name = "sre2e" + QString::number(getpid());
        m_jack.setProcessEnvironment(environment());
        m_jack.setProcessChannelMode(QProcess::MergedChannels);
        // At the player's own rate: its output then opens on the server (and is captured there). A
        // client busy on a loaded machine is given time before the server gives up on it.
        m_jack.start("/usr/bin/jackd",
                     {"-n", m_name, "--no-realtime", "-t", "10000", "-d", "dummy", "-r", "44100"});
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

} // namespace sr::e2e

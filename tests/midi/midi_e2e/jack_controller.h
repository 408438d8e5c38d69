#pragma once
// A real MIDI peer for the player under Xvfb: jackd's dummy driver and a python3-mido controller with a
// pad port "srpad:ctl" (sends what the test asks for) and an LED port "srleds:leds" (every message it gets,
// printed in hex).
#include "tests/mainwindow/grid_e2e/jack_server.h"

namespace sr::e2e {

// "send 903C7F 803C00" sends the messages 50 ms apart and answers "sent"; "quit" ends.
inline const char kController[] = R"PY(
import sys, time
import mido
backend = mido.Backend('mido.backends.rtmidi/UNIX_JACK')
try:
    pad = backend.open_output('ctl', virtual=True, client_name='srpad')
    leds = backend.open_input('leds', virtual=True, client_name='srleds')
except Exception as e:
    print('no server', e, flush=True)
    sys.exit(1)
def show(msg):
    print(''.join('%02X' % b for b in msg.bytes()), flush=True)
leds.callback = show
print('ready', flush=True)
for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    if words[0] == 'quit':
        break
    if words[0] == 'send':
        for i, m in enumerate(words[1:]):
            if i:
                time.sleep(0.05)
            pad.send(mido.Message.from_bytes(bytes.fromhex(m)))
        print('sent', flush=True)
)PY";

// Why the peer cannot run here (empty when it can): the desktop tools, sox, jackd and python3-mido.
inline QString MissingForPeer() {
    if (!Player::available() || !tool("/usr/bin/sox") || !tool("/usr/bin/jackd") ||
        !tool("/usr/bin/jack_lsp"))
        return "Xvfb, xdotool, sox, jackd and the accessibility bus are needed";
    if (!run("/usr/bin/python3", {"-c", "import mido, rtmidi"}).isEmpty())
        return "python3-mido and python3-rtmidi are needed for the controller";
    return {};
}

class Peer {
public:
    ~Peer() {
        if (m_script.state() != QProcess::NotRunning) {
            m_script.write("quit\n");
            m_script.closeWriteChannel();
            if (!m_script.waitForFinished(3000))
                m_script.kill();
        }
    }
    // Empty when it runs; otherwise why it could not start (a reason to skip).
    QString start(const QString& folder) {
        if (const QString why = MissingForPeer(); !why.isEmpty())
            return why;
        if (const QString why = m_jack.start(); !why.isEmpty())
            return why;
        const QProcessEnvironment env = environment();
        QFile py(folder + "/controller.py");
        if (!py.open(QIODevice::WriteOnly) || py.write(kController) < 0)
            return "cannot write the controller script";
        py.close();
        m_script.setProcessEnvironment(env);
        // The server takes a moment to come up: the script retries until its ports open.
        for (int tries = 0; tries < 20; ++tries) {
            m_script.start("/usr/bin/python3", {folder + "/controller.py"});
            if (waitForLine("ready", 20000)) {
                m_got.clear();
                return {};
            }
            m_script.kill();
            m_script.waitForFinished(2000);
            m_partial.clear();
            QThread::msleep(300);
        }
        return "the JACK server could not start here: " + m_jack.log();
    }
    const QString& server() const { return m_jack.name(); }
    // Points the player at this server with RtMidi's JACK backend; before Player::start.
    void attach(Player& player) const {
        m_jack.attach(player);
        player.setEnv("STINGRACK_MIDI_BACKEND", "jack");
    }
    // Messages from the pad port, in hex ("903C7F"), sent 50 ms apart; returns once the controller has sent
    // them (false when it never says so).
    bool send(const QStringList& messages) {
        m_script.write(("send " + messages.join(' ') + "\n").toLatin1());
        m_script.waitForBytesWritten(5000);
        return waitForLine("sent", 20000);
    }
    // Every message the LED port has had so far; a line is taken only once it is complete.
    QStringList received() {
        read(100);
        return m_got;
    }
    // Whether the player has joined both of the controller's ports.
    bool joined() const {
        const QStringList lines = run("/usr/bin/jack_lsp", {"-c"}, environment()).split('\n');
        auto connected = [&](const QString& port) {
            const qsizetype i = lines.indexOf(port);
            return i >= 0 && i + 1 < lines.size() && lines[i + 1].startsWith("   ");
        };
        return connected("srpad:ctl") && connected("srleds:leds");
    }

private:
    QProcessEnvironment environment() const { return m_jack.environment(); }
    void read(int ms) {
        m_script.waitForReadyRead(ms);
        m_partial += QString::fromLatin1(m_script.readAllStandardOutput());
        const qsizetype end = m_partial.lastIndexOf('\n');
        if (end < 0)
            return;
        m_got += m_partial.left(end).split('\n', Qt::SkipEmptyParts);
        m_partial.remove(0, end + 1);
    }
    // Waits for the controller's answer `line` and takes it out of what the LED port got.
    bool waitForLine(const QString& line, int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && m_script.state() != QProcess::NotRunning) {
            read(200);
            if (m_got.removeOne(line))
                return true;
        }
        return false;
    }

    JackServer m_jack;
    QString m_partial;
    QProcess m_script;
    QStringList m_got;
};

} // namespace sr::e2e

#pragma once
// A real MIDI peer for the player under Xvfb: jackd's dummy driver and a python3-mido controller with a
// pad port "srpad:ctl" (sends what the test asks for), the pad's own LED input (on a second client the
// server numbers "srpad-01", so listed under the pad's name) and a port "srleds:leds" that the tests make
// the fixed port; every message the two inputs get is printed in hex, the LED input's as "led 903C01".
#include <QTemporaryDir>

#include "tests/support/e2e/jack_server.h"

namespace sr::e2e {

// "send 903C7F 803C00" sends the messages 50 ms apart and answers "sent"; "burst ..." sends them back to
// back; "unplug" takes the pad's two ports away and "plug" brings them back under the same names (each
// answered "unplugged", "plugged"); "quit" ends.
inline const char kController[] = R"PY(
import sys, time, threading
import mido, rtmidi
backend = mido.Backend('mido.backends.rtmidi/UNIX_JACK')
out = threading.Lock()
ports = threading.Lock()
def say(text):
    with out:
        print(text, flush=True)
# The inputs are RtMidi's own, read from its queue: no Python runs in the server's thread, so a peer
# waiting for the interpreter on a busy machine never makes the server's cycle late (a late client
# loses or repeats what it is sent).
def listener(client, name):
    port = rtmidi.MidiIn(rtmidi.API_UNIX_JACK, client, 4096)
    port.ignore_types(False, False, False)
    port.open_virtual_port(name)
    return port
inputs = []
def plug():
    global pad
    with ports:
        pad = backend.open_output('ctl', virtual=True, client_name='srpad')
        inputs.insert(0, ('led ', listener('srpad', 'ctl')))
def unplug():
    with ports:
        port = inputs.pop(0)[1]
        port.close_port()
        port.delete()
        pad.close()
def listen():
    while True:
        with ports:
            for prefix, port in inputs:
                while (got := port.get_message()) is not None:
                    say(prefix + bytes(got[0]).hex().upper())
        time.sleep(0.002)
try:
    plug()
    inputs.append(('', listener('srleds', 'leds')))
except Exception as e:
    print('no server', e, flush=True)
    sys.exit(1)
threading.Thread(target=listen, daemon=True).start()
say('ready')
for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    if words[0] == 'quit':
        break
    if words[0] in ('send', 'burst'):
        for i, m in enumerate(words[1:]):
            if i and words[0] == 'send':
                time.sleep(0.05)
            with ports:
                pad.send(mido.Message.from_bytes(bytes.fromhex(m)))
        say('sent')
    if words[0] == 'unplug':
        unplug()
        say('unplugged')
    if words[0] == 'plug':
        plug()
        say('plugged')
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
        if (const QString why = m_jack.start(44100, true); !why.isEmpty())
            return why;
        const QProcessEnvironment env = environment();
        QFile py(folder + "/controller.py");
        if (!py.open(QIODevice::WriteOnly) || py.write(kController) < 0)
            return "cannot write the controller script";
        py.close();
        m_script.setProcessEnvironment(env);
        // The server takes a moment to come up: the script retries until its ports open.
        for (int tries = 0; tries < 20; ++tries) {
            sr::test::EndWithTest(m_script);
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
    // Points the player at this server and leaves the MIDI system to the player; before Player::start.
    void attachServerOnly(Player& player) const { m_jack.attach(player); }
    // Messages from the pad port, in hex ("903C7F"), sent 50 ms apart; returns once the controller has sent
    // them (false when it never says so).
    bool send(const QStringList& messages) { return command("send " + messages.join(' '), "sent"); }
    // The same, back to back, so that they reach the player together.
    bool burst(const QStringList& messages) { return command("burst " + messages.join(' '), "sent"); }
    // Takes the pad's ports away, or brings them back under the same names.
    bool unplug() { return command("unplug", "unplugged"); }
    bool plug() { return command("plug", "plugged"); }
    // Every message the fixed port has had so far; a line is taken only once it is complete.
    QStringList received() {
        read(100);
        QStringList fixed;
        for (const QString& line : m_got)
            if (!line.startsWith("led "))
                fixed += line;
        return fixed;
    }
    // Every message the pad's LED input has had so far.
    QStringList leds() {
        read(100);
        QStringList got;
        for (const QString& line : m_got)
            if (line.startsWith("led "))
                got += line.mid(4);
        return got;
    }
    // Whether the player has joined both of the controller's ports, and with `leds` the pad's LED input.
    bool joined(bool leds = false) const {
        const QStringList lines = run("/usr/bin/jack_lsp", {"-c"}, environment()).split('\n');
        auto connected = [&](const QString& port) {
            const qsizetype i = lines.indexOf(port);
            return i >= 0 && i + 1 < lines.size() && lines[i + 1].startsWith("   ");
        };
        return connected("srpad:ctl") && connected("srleds:leds") && (!leds || connected("srpad-01:ctl"));
    }

    // The port that the fixed port's input "srleds:leds" is joined to and its id on the server ("name id"):
    // a port closed and opened again under its name has a new id. Empty when nothing is joined or the
    // server's listing gives no port ids.
    QString fixedPortPeer() const {
        const QStringList lines = run("/usr/bin/jack_lsp", {"-c", "-U"}, environment()).split('\n');
        auto below = [&](const QString& port, const QString& prefix) {
            // The lines indented below the port: its id, then what it is joined to.
            for (qsizetype i = lines.indexOf(port) + 1;
                 i > 0 && i < lines.size() && (lines[i].startsWith(' ') || lines[i].startsWith('\t')); ++i)
                if (lines[i].startsWith(prefix))
                    return lines[i].mid(prefix.size()).trimmed();
            return QString();
        };
        const QString joined = below("srleds:leds", "   ");
        const QString id = joined.isEmpty() ? QString() : below(joined, "\tuuid: ");
        return id.isEmpty() ? QString() : joined + " " + id;
    }

private:
    QProcessEnvironment environment() const { return m_jack.environment(); }
    bool command(const QString& line, const QString& answer) {
        m_script.write((line + "\n").toLatin1());
        m_script.waitForBytesWritten(5000);
        return waitForLine(answer, 20000);
    }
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

// A test with the controller running and a program folder ready for the player; skipped where the peer
// cannot run. The folder's sr.ini makes the controller the MIDI input and srleds:leds the fixed port.
class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = m_dir.path();
        if (const QString why = peer.start(m_folder); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(Player::prepare(m_folder));
    }
    // palette.ini, the controller's section of MIDI.ini, and sr.ini with `settings` added.
    bool writeFolder(const QByteArray& palette, const QByteArray& bindings,
                     const QByteArray& settings) const {
        return writeFiles(m_folder,
                          {{"palette.ini", palette},
                           {"MIDI.ini", "[srpad:ctl]\r\n" + bindings},
                           {"sr.ini", "[Settings]\r\nConfirmExit=0\r\nCheckUpdate=0\r\nMIDIEnabled=1\r\n"
                                      "MIDIDevice=srpad:ctl\r\nMIDIOutFixedEnabled=1\r\n"
                                      "MIDIOutFixedDevice=srleds:leds\r\n" +
                                          settings}});
    }
    // A stereo sine of `hz` at half scale in the folder.
    void tone(const QString& file, int seconds, int hz) const {
        run("/usr/bin/sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", m_folder + "/" + file, "synth",
                             QString::number(seconds), "sine", QString::number(hz), "vol", "0.5"});
    }
    const QString& folder() const { return m_folder; }

private:
    QTemporaryDir m_dir;
    QString m_folder;

protected:
    Peer peer;
};

// Opens the learn dialog of `control` through the one item of its right-press menu, clicked at the menu's
// middle (a menu is no part of the accessibility tree); false when the dialog does not show within `ms`.
inline bool openLearnDialog(Player& player, const QString& control, int ms = 30000) {
    return waitFor(ms, [&] {
        if (player.showing("description", "lblBtnDownCode"))
            return true;
        if (!player.otherWindow()) {
            player.click("description", control, 3);
            waitFor(5000, [&] { return player.otherWindow().has_value(); });
        }
        if (const std::optional<QRect> menu = player.otherWindow())
            player.xdotool({"mousemove", QString::number(menu->center().x()),
                            QString::number(menu->center().y()), "click", "1"});
        return waitFor(5000, [&] { return player.showing("description", "lblBtnDownCode"); });
    });
}

} // namespace sr::e2e

// The real player with a real MIDI peer: jackd's dummy driver and a python3-mido controller whose pad port
// drives the player and whose LED port is the player's fixed output. A mouse press on a jingle sends the
// slot's note there; the controller's STOP ALL stops the jingle and lights STOP ALL.
#include "tests/mainwindow/grid_e2e/e2e_harness.h"

#include <QTemporaryDir>

using namespace sr::e2e;

namespace {

// The controller: "srpad:ctl" sends what stdin asks for, "srleds:leds" prints every message it gets in hex.
const char kController[] = R"PY(
import sys, threading, time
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
    if line.strip() == 'stop':
        pad.send(mido.Message('note_on', channel=0, note=0x15, velocity=127))
        time.sleep(0.05)
        pad.send(mido.Message('note_off', channel=0, note=0x15, velocity=0))
    elif line.strip() == 'quit':
        break
)PY";

class Peer {
public:
    ~Peer() {
        if (m_script.state() != QProcess::NotRunning) {
            m_script.write("quit\n");
            m_script.closeWriteChannel();
            if (!m_script.waitForFinished(3000))
                m_script.kill();
        }
        if (m_jack.state() != QProcess::NotRunning) {
            m_jack.terminate();
            if (!m_jack.waitForFinished(3000))
                m_jack.kill();
        }
    }
    // Empty when it runs; otherwise why it could not start.
    QString start(const QString& folder) {
        m_server = "sre2e" + QString::number(getpid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("JACK_DEFAULT_SERVER", m_server);
        env.insert("JACK_NO_START_SERVER", "1");
        m_jack.setProcessEnvironment(env);
        m_jack.setProcessChannelMode(QProcess::MergedChannels);
        // At the player's own rate: its output then opens on the server (and is captured there).
        m_jack.start("/usr/bin/jackd", {"-n", m_server, "--no-realtime", "-d", "dummy", "-r", "44100"});
        if (!m_jack.waitForStarted(5000))
            return "jackd did not start";
        QFile py(folder + "/controller.py");
        if (!py.open(QIODevice::WriteOnly) || py.write(kController) < 0)
            return "cannot write the controller script";
        py.close();
        m_script.setProcessEnvironment(env);
        // The server takes a moment to come up: the script retries until its ports open.
        for (int tries = 0; tries < 20; ++tries) {
            m_script.start("/usr/bin/python3", {folder + "/controller.py"});
            if (m_script.waitForReadyRead(10000) && m_script.readLine().startsWith("ready"))
                return {};
            m_script.waitForFinished(2000);
            QThread::msleep(300);
        }
        return "the JACK server could not start here: " + QString::fromLocal8Bit(m_jack.readAll());
    }
    const QString& server() const { return m_server; }
    void send(const char* command) { m_script.write(QByteArray(command) + "\n"); }
    // Every message the LED port has had so far.
    QStringList received() {
        m_script.waitForReadyRead(100);
        m_got += QString::fromLatin1(m_script.readAll()).split('\n', Qt::SkipEmptyParts);
        return m_got;
    }
    // Whether the player has joined both of the controller's ports.
    bool joined() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("JACK_DEFAULT_SERVER", m_server);
        env.insert("JACK_NO_START_SERVER", "1");
        const QStringList lines = run("/usr/bin/jack_lsp", {"-c"}, env).split('\n');
        auto connected = [&](const QString& port) {
            const qsizetype i = lines.indexOf(port);
            return i >= 0 && i + 1 < lines.size() && lines[i + 1].startsWith("   ");
        };
        return connected("srpad:ctl") && connected("srleds:leds");
    }

private:
    QString m_server;
    QProcess m_jack, m_script;
    QStringList m_got;
};

// The length in ms of the sounding stretch of a captured output, and how long the silence after it lasts.
struct Sound {
    int stretches = 0, soundingMs = 0, silentTailMs = 0;
};
Sound soundOf(const QString& wav) {
    const std::vector<double> peaks = blockPeaks(wav, 50);
    Sound s;
    s.stretches = int(soundingStretches(peaks).size());
    for (double p : peaks)
        s.soundingMs += p >= 0.02 ? 50 : 0;
    for (auto it = peaks.rbegin(); it != peaks.rend() && *it < 0.02; ++it)
        s.silentTailMs += 50;
    return s;
}

} // namespace

TEST(MidiEndToEnd, AMousePressLightsTheFixedPortAndTheControllersStopAllStopsTheJingle) {
    if (!Player::available() || !tool("/usr/bin/sox") || !tool("/usr/bin/jackd") ||
        !tool("/usr/bin/jack_lsp"))
        GTEST_SKIP() << "Xvfb, xdotool, sox, jackd and the accessibility bus are needed";
    if (!run("/usr/bin/python3", {"-c", "import mido, rtmidi"}).isEmpty())
        GTEST_SKIP() << "python3-mido and python3-rtmidi are needed for the controller";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    Peer peer;
    if (const QString why = peer.start(folder); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();

    ASSERT_TRUE(writeFiles(
        folder, {{"palette.ini", "[Morning]\r\nPath_0=long.wav\r\n"},
                 {"MIDI.ini", "[srpad:ctl]\r\nStopAll=9015,801500\r\n"},
                 {"sr.ini",
                  "[Settings]\r\nPaletteIndex=Morning\r\nConfirmExit=0\r\nCheckUpdate=0\r\nMIDIEnabled=1\r\n"
                  "MIDIDevice=srpad:ctl\r\nMIDIOutFixedEnabled=1\r\nMIDIOutFixedDevice=srleds:leds\r\n"}}));
    run("/usr/bin/sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", folder + "/long.wav", "synth", "60",
                         "sine", "440", "vol", "0.5"});

    Player player;
    player.setEnv("JACK_DEFAULT_SERVER", peer.server());
    player.setEnv("STINGRACK_MIDI_BACKEND", "jack");
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(waitFor(20000, [&] { return player.text("b_jingle(0)").startsWith("long"); }))
        << "button 0 never showed its jingle";
    // The device timer looks for the ports every 2 s.
    ASSERT_TRUE(waitFor(20000, [&] { return peer.joined(); })) << "the player never joined the controller";

    // A mouse press: the slot's note on the fixed port (channel 1, note 0, velocity 127).
    ASSERT_TRUE(player.click("description", "b_jingle(0)"));
    EXPECT_TRUE(waitFor(5000, [&] { return peer.received().contains("90007F"); }))
        << "fixed port got: " << peer.received().join(' ').toStdString();
    QThread::msleep(1500);

    // STOP ALL from the controller; sent again should the JACK cycle drop it on a loaded machine.
    const bool stopped = waitFor(15000, [&] {
        if (peer.received().contains("907F7F"))
            return true;
        peer.send("stop");
        QThread::msleep(1000);
        return false;
    });
    EXPECT_TRUE(stopped) << "STOP ALL never lit on the fixed port: "
                         << peer.received().join(' ').toStdString();
    QThread::msleep(2500); // silence before Exit, which would stop the jingle too

    ASSERT_TRUE(player.click("description", "btExit"));
    ASSERT_TRUE(player.app().waitForFinished(20000)) << "Exit did not close the program";
    const QStringList wavs = QDir(folder + "/cap").entryList({"*.wav"}, QDir::Files);
    ASSERT_FALSE(wavs.isEmpty());
    const Sound s = soundOf(folder + "/cap/" + wavs.front());
    EXPECT_EQ(s.stretches, 1);
    EXPECT_GE(s.soundingMs, 1000) << "the jingle never sounded";
    EXPECT_LT(s.soundingMs, 30000) << "the jingle played on";
    EXPECT_GE(s.silentTailMs, 2000) << "the jingle sounded until Exit: STOP ALL did not stop it";
}

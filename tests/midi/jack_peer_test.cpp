// A real MIDI peer: the JACK backend against `jackd -d dummy`, with a python3-mido script as the
// controller. The pad press it sends reaches the dispatcher and plays the bound slot. Skipped, with the
// reason, where jackd or python3-mido is missing or the server cannot start.
#include <QProcess>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <unistd.h>

#include "tests/midi/midi_fixture.h"

namespace sr::testing {
namespace {

const char kController[] = R"PY(
import sys, time
import mido
backend = mido.Backend('mido.backends.rtmidi/UNIX_JACK')
port = None
for _ in range(100):
    try:
        port = backend.open_output('SR pad', virtual=True)
        break
    except Exception:
        time.sleep(0.1)
if port is None:
    print('no server', flush=True)
    sys.exit(1)
print('ready', flush=True)
for line in sys.stdin:
    if line.strip() == 'press':
        port.send(mido.Message('note_on', channel=0, note=0x30, velocity=127))
        print('sent', flush=True)
    elif line.strip() == 'quit':
        break
)PY";

class JackPeerTest : public MidiFixture {
protected:
    void TearDown() override {
        ShutMidi(mc);
        if (m_script.state() != QProcess::NotRunning) {
            m_script.write("quit\n");
            m_script.closeWriteChannel();
            if (!m_script.waitForFinished(3000))
                m_script.kill();
        }
        if (m_jack.state() != QProcess::NotRunning) {
            m_jack.terminate();
            if (!m_jack.waitForFinished(10000))
                m_jack.kill();
            m_jack.waitForFinished(3000);
        }
        midiplat::testing::UseLoopbackBackend(true);
        unsetenv("STINGRACK_MIDI_BACKEND");
        MidiFixture::TearDown();
    }

    QProcess m_jack, m_script;
};

TEST_F(JackPeerTest, PadPressFromAJackControllerPlaysItsJingle) {
    if (access("/usr/bin/jackd", X_OK) != 0)
        GTEST_SKIP() << "jackd is not installed: no real MIDI peer on this machine";
    if (QProcess::execute("/usr/bin/python3", {"-c", "import mido, rtmidi"}) != 0)
        GTEST_SKIP() << "python3-mido or python3-rtmidi is not installed: no controller script";

    const std::string server = "srtest" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    setenv("STINGRACK_MIDI_BACKEND", "jack", 1);
    m_jack.setProcessChannelMode(QProcess::MergedChannels);
    m_jack.start("/usr/bin/jackd", {"-n", QString::fromStdString(server), "--no-realtime", "-d", "dummy"});
    if (!m_jack.waitForStarted(5000))
        GTEST_SKIP() << "jackd did not start";

    WriteBytes(dir.file("pad.py"), kController);
    m_script.start("/usr/bin/python3", {QString::fromStdString(dir.file("pad.py"))});
    if (!m_script.waitForStarted(5000) || !m_script.waitForReadyRead(15000) ||
        !m_script.readLine().startsWith("ready"))
        GTEST_SKIP() << "the JACK server could not start here: " << m_jack.readAll().toStdString();

    midiplat::testing::UseLoopbackBackend(false); // the environment's backend: the JACK server's ports
    std::string device;
    for (const auto& d : midi::ListMidiInDevices())
        if (d.name.find("SR pad") != std::string::npos)
            device = d.name;
    if (device.empty())
        GTEST_SKIP() << "no JACK backend here (the controller port is not listed among "
                     << midi::ListMidiInDevices().size() << " inputs)";

    config::settings().MIDIDevice = device;
    WriteMidiIni("[" + device + "]\r\nJingle0=9030,803000,255\r\n");
    midi::TimerMIDIDevices_Timer(mc);
    ASSERT_NE(mc.control.ports.MidiInHandle, 0);
    ASSERT_TRUE(midi::TimerMIDI().Enabled());
    EXPECT_EQ(actions.midiDeviceLabel().rfind(device, 0), 0u);

    // The message crosses the JACK server on its threads; a loaded machine may lose a cycle, so the
    // controller presses again until one arrives, within a deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (mc.ring.empty() && std::chrono::steady_clock::now() < deadline) {
        m_script.write("press\n");
        m_script.waitForReadyRead(2000);
        m_script.readAll();
        const auto next = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (mc.ring.empty() && std::chrono::steady_clock::now() < next)
            QThread::yieldCurrentThread();
    }
    midi::TimerMIDI_Timer(mc);
    const auto calls = actions.Take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "clPlay 0 127");
}

} // namespace
} // namespace sr::testing

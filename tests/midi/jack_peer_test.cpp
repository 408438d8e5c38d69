// A real MIDI peer: the JACK backend against `jackd -d dummy`, with a python3-mido script as the
// controller. The pad press it sends reaches the dispatcher and plays the bound slot, and the ports the
// program opens share one client while one of them closes and opens again. Skipped, with the reason,
// where jackd or python3-mido is missing or the server cannot start.
#include <QProcess>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <set>
#include <unistd.h>

#include "platform/midi/midi_api.h"

#include "tests/midi/midi_fixture.h"
#include "tests/support/end_with_test.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshSettingsAndPaths>();
} // namespace

namespace sr::testing {
namespace {

// A controller with LEDs: its pad sends on "press", and what its LED port receives is printed.
const char kController[] = R"PY(
import sys, time
import mido
backend = mido.Backend('mido.backends.rtmidi/UNIX_JACK')
def lit(message):
    print('lit ' + message.hex(), flush=True)
pad = leds = None
for _ in range(100):
    try:
        pad = pad or backend.open_output('SR pad', virtual=True)
        leds = leds or backend.open_input('SR leds', virtual=True, callback=lit)
        break
    except Exception:
        time.sleep(0.1)
if leds is None:
    print('no server', flush=True)
    sys.exit(1)
print('ready', flush=True)
for line in sys.stdin:
    if line.strip() == 'press':
        pad.send(mido.Message('note_on', channel=0, note=0x30, velocity=127))
        print('sent', flush=True)
    elif line.strip() == 'quit':
        break
)PY";

std::atomic<int> g_received{0};

void countData(midiplat::HMIDIIN, std::uint32_t msg, midiplat::DWORD_PTR, midiplat::DWORD_PTR,
               midiplat::DWORD_PTR) {
    if (msg == midiplat::MIM_DATA)
        ++g_received;
}

class JackPeerTest : public MidiFixture {
protected:
    // Starts the server and the controller `script`; the reason to skip, or empty.
    std::string startPeer(const char* script) {
        if (access("/usr/bin/jackd", X_OK) != 0)
            return "jackd is not installed: no real MIDI peer on this machine";
        if (QProcess::execute("/usr/bin/python3", {"-c", "import mido, rtmidi"}) != 0)
            return "python3-mido or python3-rtmidi is not installed: no controller script";
        setenv("JACK_DEFAULT_SERVER", ("srtest" + std::to_string(getpid())).c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        setenv("STINGRACK_MIDI_BACKEND", "jack", 1);
        if (std::string why = startServer(script); !why.empty())
            return why;
        midiplat::testing::UseLoopbackBackend(false); // the environment's backend: the JACK server's ports
        return {};
    }
    // The server and the controller `script` on it, as startPeer leaves them; again after stopServer.
    std::string startServer(const char* script) {
        const std::string server = "srtest" + std::to_string(getpid());
        m_jack.setProcessChannelMode(QProcess::MergedChannels);
        sr::test::EndWithTest(m_jack);
        m_jack.start("/usr/bin/jackd",
                     {"-n", QString::fromStdString(server), "--no-realtime", "-d", "dummy"});
        if (!m_jack.waitForStarted(5000))
            return "jackd did not start";
        WriteBytes(dir.file("pad.py"), script);
        sr::test::EndWithTest(m_script);
        m_script.start("/usr/bin/python3", {QString::fromStdString(dir.file("pad.py"))});
        if (!m_script.waitForStarted(5000) || !m_script.waitForReadyRead(15000) ||
            !m_script.readLine().startsWith("ready"))
            return "the JACK server could not start here: " + m_jack.readAll().toStdString();
        return {};
    }
    // Ends the server as a crash would end it for its clients, and the controller with it.
    void stopServer() {
        m_jack.terminate();
        if (!m_jack.waitForFinished(10000))
            m_jack.kill();
        m_jack.waitForFinished(3000);
        m_script.kill();
        m_script.waitForFinished(3000);
    }
    // Presses the pad until the press reaches the input ring, within a deadline: the message crosses the
    // JACK server on its threads, and a loaded machine may lose a cycle.
    bool pressUntilHeard() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (mc.ring.empty() && std::chrono::steady_clock::now() < deadline) {
            m_script.write("press\n");
            m_script.waitForReadyRead(2000);
            m_script.readAll();
            const auto next = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            while (mc.ring.empty() && std::chrono::steady_clock::now() < next)
                QThread::yieldCurrentThread();
        }
        return !mc.ring.empty();
    }
    // The controller's device name as the program lists it; empty when it is not listed.
    static std::string padDevice() {
        for (const auto& d : midi::ListMidiInDevices())
            if (d.name.find("SR pad") != std::string::npos)
                return d.name;
        return {};
    }

    void TearDown() override {
        ShutMidi(mc);
        // The program's clients close while their server is up and no other client comes or goes: libjack
        // closing a client amid the server's notifications (a controller quitting, the server ending) can
        // wait for good on a lock its notification thread held when it was stopped.
        midiplat::testing::UseLoopbackBackend(true);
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
        unsetenv("STINGRACK_MIDI_BACKEND");
        MidiFixture::TearDown();
    }

    // The server's ports with their connections and what the server logged: whether the program's client
    // is still there (the server shutting it down takes its ports away) and joined.
    std::string serverState() {
        QProcess lsp;
        lsp.start("/usr/bin/jack_lsp", {"-c"});
        lsp.waitForFinished(10000);
        return "\nports:\n" + lsp.readAll().toStdString() + "server log:\n" + m_jack.readAll().toStdString();
    }

    QProcess m_jack, m_script;
};

TEST_F(JackPeerTest, PadPressFromAJackControllerPlaysItsJingle) {
    if (const std::string why = startPeer(kController); !why.empty())
        GTEST_SKIP() << why;
    const std::string device = padDevice();
    if (device.empty())
        GTEST_SKIP() << "no JACK backend here (the controller port is not listed among "
                     << midi::ListMidiInDevices().size() << " inputs)";

    sr::testing::TestSettings().MIDIDevice = device;
    WriteMidiIni("[" + device + "]\r\nJingle0=9030,803000,255\r\n");
    midi::TimerMIDIDevices_Timer(mc);
    ASSERT_NE(mc.control.ports.MidiInHandle, 0);
    ASSERT_TRUE(midi::TimerMIDI().Enabled());
    EXPECT_EQ(actions.midiDeviceLabel().rfind(device, 0), 0u);

    pressUntilHeard();
    midi::TimerMIDI_Timer(mc);
    const auto calls = actions.Take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "clPlay 0 127");
}

// A server that goes away takes the program's clients with it. The supervision's looks after that return
// (closing a client the server shut down can wait for good in libjack), the controller is shown missed, and
// once the server and the controller are back the controller is opened again and its pad plays; each time.
TEST_F(JackPeerTest, AServerThatGoesAwayShowsTheControllerMissedAndOnceBackItPlaysAgain) {
    if (const std::string why = startPeer(kController); !why.empty())
        GTEST_SKIP() << why;
    const std::string device = padDevice();
    if (device.empty())
        GTEST_SKIP() << "no JACK backend here (the controller port is not listed)";
    sr::testing::TestSettings().MIDIDevice = device;
    WriteMidiIni("[" + device + "]\r\nJingle0=9030,803000,255\r\n");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        midi::TimerMIDIDevices_Timer(mc);
        ASSERT_NE(mc.control.ports.MidiInHandle, 0);
        ASSERT_TRUE(pressUntilHeard()) << serverState();
        midi::TimerMIDI_Timer(mc);
        const std::vector<std::string> calls = actions.Take(); // a press sent again may arrive too
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front(), "clPlay 0 127");

        stopServer();
        // The server's word that it went reaches the program a moment later: looked until it is missed.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (mc.control.supervision.MIDIInLost == 0 && std::chrono::steady_clock::now() < deadline) {
            midi::TimerMIDIDevices_Timer(mc);
            QThread::msleep(50);
        }
        EXPECT_EQ(mc.control.supervision.MIDIInLost, 1);
        EXPECT_EQ(mc.control.ports.MidiInHandle, 0);
        EXPECT_EQ(actions.midiDeviceLabel().rfind(device, 0), std::string::npos) << actions.midiDeviceLabel();

        ASSERT_EQ(startServer(kController), "");
        const auto back = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (mc.control.supervision.MIDIInLost == 1 && std::chrono::steady_clock::now() < back) {
            midi::TimerMIDIDevices_Timer(mc);
            QThread::msleep(50);
        }
        EXPECT_EQ(mc.control.supervision.MIDIInLost, 0);
        EXPECT_EQ(actions.midiDeviceLabel().rfind(device, 0), 0u) << actions.midiDeviceLabel();
    }
}

// The server wakes every client with ports once a period, so the input and the two outputs of a
// controller with LEDs ride on one client of the program's; and an output closed and opened again while
// the cycles run leaves the input and the other output working.
TEST_F(JackPeerTest, TheOpenPortsShareOneClientAndOneReopenedWhileTheCyclesRunLeavesTheOthersWorking) {
    if (const std::string why = startPeer(kController); !why.empty())
        GTEST_SKIP() << why;
    auto find = [](std::uint32_t count, auto caps) -> std::uint32_t {
        for (std::uint32_t id = 0; id < count; ++id)
            if (std::string(caps(id)).find("SR ") != std::string::npos)
                return id;
        return count;
    };
    const std::uint32_t inId = find(midiplat::midiInGetNumDevs(), [](std::uint32_t id) {
        static midiplat::MIDIINCAPSA c;
        midiplat::midiInGetDevCapsA(id, &c, sizeof c);
        return c.szPname;
    });
    const std::uint32_t outId = find(midiplat::midiOutGetNumDevs(), [](std::uint32_t id) {
        static midiplat::MIDIOUTCAPSA c;
        midiplat::midiOutGetDevCapsA(id, &c, sizeof c);
        return c.szPname;
    });
    if (inId == midiplat::midiInGetNumDevs() || outId == midiplat::midiOutGetNumDevs())
        GTEST_SKIP() << "no JACK backend here (the controller's ports are not listed)";

    midiplat::HMIDIIN in = 0;
    midiplat::HMIDIOUT leds = 0, fixed = 0;
    g_received = 0;
    ASSERT_EQ(midiplat::midiInOpen(&in, inId, &countData, 0, midiplat::CALLBACK_FUNCTION), 0u);
    ASSERT_EQ(midiplat::midiInStart(in), 0u);
    ASSERT_EQ(midiplat::midiOutOpen(&leds, outId, 0, 0, midiplat::CALLBACK_NULL), 0u);
    ASSERT_EQ(midiplat::midiOutOpen(&fixed, outId, 0, 0, midiplat::CALLBACK_NULL), 0u);

    QProcess lsp;
    lsp.start("/usr/bin/jack_lsp", {});
    ASSERT_TRUE(lsp.waitForFinished(10000));
    std::set<std::string> clients;
    int ours = 0;
    for (const QString& line : QString::fromUtf8(lsp.readAll()).split('\n'))
        if (line.contains(":Stingrack ")) {
            ++ours;
            clients.insert(line.section(':', 0, 0).toStdString());
        }
    EXPECT_EQ(ours, 3);
    EXPECT_EQ(clients.size(), 1u) << "the program's ports are on " << clients.size() << " clients";

    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(midiplat::midiOutClose(fixed), 0u);
        ASSERT_EQ(midiplat::midiOutOpen(&fixed, outId, 0, 0, midiplat::CALLBACK_NULL), 0u);
        m_script.write("press\n");
    }
    // Presses and LED messages cross the server on its threads; a loaded machine may lose a cycle, so
    // both are sent again until they arrive, within a deadline.
    QString lit;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((g_received == 0 || !lit.contains("LIT 90 7F 7F")) &&
           std::chrono::steady_clock::now() < deadline) {
        m_script.write("press\n");
        midiplat::midiOutShortMsg(leds, 0x7F7F90);
        m_script.waitForReadyRead(1000);
        lit += QString::fromUtf8(m_script.readAll()).toUpper();
    }
    EXPECT_GT(g_received.load(), 0) << "no press reached the input";
    EXPECT_TRUE(lit.contains("LIT 90 7F 7F")) << "the LED port sent nothing: " << lit.toStdString();
    if (HasFailure())
        ADD_FAILURE() << serverState();
    midiplat::midiOutClose(fixed);
    midiplat::midiOutClose(leds);
    midiplat::midiInStop(in);
    midiplat::midiInClose(in);
}

} // namespace
} // namespace sr::testing

// The hardware output path on a JACK server with its dummy driver (no sound card): the device's own
// callback drives the graph in real time; after the server went away a play fails and freeing the output
// and the recording returns; a new server of the same name gets the output back by itself. Skipped where no
// JACK server is installed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "audio_fixture.h"
#include "platform/audio/audio_extensions.h"
#include "platform/audio/jack_output.h"
#include "platform/jack/jack_clients.h"
#include "tests/support/jack_listener.h"
#include "tests/support/spawn.h"

using namespace srtest;

namespace {

// jackd with its dummy driver under a name of the test's own, which this process's clients use.
class Jackd {
public:
    Jackd() : m_name("srtest" + std::to_string(::getpid())) {
        ::setenv("JACK_DEFAULT_SERVER", m_name.c_str(), 1);
    }
    ~Jackd() { stop(); }
    bool installed() const {
        return ::access("/usr/bin/jackd", X_OK) == 0 && ::access("/usr/bin/jack_wait", X_OK) == 0;
    }
    // Whether the server answers.
    bool start() {
        m_pid = sr::test::SpawnQuiet(
            {"/usr/bin/jackd", "--no-realtime", "-n", m_name, "-d", "dummy", "-r", "48000", "-p", "256"});
        return m_pid > 0 && sr::test::WaitExit(sr::test::SpawnQuiet(
                                {"/usr/bin/jack_wait", "-s", m_name, "-w", "-t", "10"})) == 0;
    }
    void stop() {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    const std::string& name() const { return m_name; }

private:
    std::string m_name;
    pid_t m_pid = -1;
};

// The output device on the JACK server, -1 when PortAudio lists none.
int jackDevice() {
    BASS_DEVICEINFO info{};
    int device = -1;
    for (DWORD i = 1; BASS_GetDeviceInfo(i, &info); ++i)
        if (std::string(info.driver).find("JACK") != std::string::npos)
            device = int(i);
    return device;
}

template <class F> bool waitFor(std::chrono::milliseconds limit, F done) {
    for (const auto start = std::chrono::steady_clock::now();
         std::chrono::steady_clock::now() - start < limit;) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

} // namespace

TEST(AudioHardware, DeviceCallbackDrivesTheGraphInRealTime) {
    Jackd jackd;
    if (!jackd.installed())
        GTEST_SKIP() << "no JACK server installed";
    ASSERT_TRUE(jackd.start());

    TempDir dir;
    const std::string wav = dir.file("tone.wav");
    writeWav16(wav, 48000, 2, 3 * 48000, sine(1000, 0.5, 48000));
    const int device = jackDevice();
    if (device < 0)
        GTEST_SKIP() << "PortAudio was built without JACK";
    ASSERT_TRUE(BASS_Init(device, 48000, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
    const HSTREAM h = BASS_StreamCreateFile(FALSE, wav.c_str(), 0, 0, 0);
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(h, FALSE));
    // Wait (bounded) for the device to consume a quarter second; it is the device's clock that runs.
    const auto start = std::chrono::steady_clock::now();
    double pos = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        pos = BASS_ChannelBytes2Seconds(h, BASS_ChannelGetPosition(h, BASS_POS_BYTE));
        if (pos >= 0.25)
            break;
        std::this_thread::yield();
    }
    EXPECT_GE(pos, 0.25);
    float lv[2] = {0, 0};
    ASSERT_TRUE(BASS_ChannelGetLevelEx(h, lv, 0.02f, BASS_LEVEL_STEREO));
    EXPECT_NEAR(lv[0], 0.5, 0.02);

    // Recording from the server too.
    BASS_DEVICEINFO info{};
    int input = -1;
    for (DWORD i = 0; BASS_RecordGetDeviceInfo(i, &info); ++i)
        if (std::string(info.driver).find("JACK") != std::string::npos)
            input = int(i);
    ASSERT_GE(input, 0);
    ASSERT_TRUE(BASS_RecordInit(input)) << BASS_ErrorGetCode();
    ASSERT_NE(BASS_RecordStart(48000, 2, 0, nullptr, nullptr), 0u) << BASS_ErrorGetCode();

    // The server goes away: the device's stream ends on its own, and the next play says so.
    jackd.stop();
    const HSTREAM next = BASS_StreamCreateFile(FALSE, wav.c_str(), 0, 0, 0);
    ASSERT_NE(next, 0u);
    bool refused = false;
    for (auto t = std::chrono::steady_clock::now();
         !refused && std::chrono::steady_clock::now() - t < std::chrono::seconds(10);) {
        refused = !BASS_ChannelPlay(next, FALSE);
        if (!refused)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(refused) << "a play on the lost device still succeeded";
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_START);
    // Letting go of the lost devices returns at once.
    EXPECT_TRUE(BASS_RecordFree());
    EXPECT_TRUE(BASS_Free());
}

// The output lost with its server opens again on a new server of the same name by itself, joined to the
// playback ports it had, and what plays is heard there; not while a close of one of the program's JACK
// clients is under way (the count the MIDI functions share, kept by the program, not by this library).
TEST(AudioHardware, AJackOutputOpensAgainOnANewServerOfTheSameNameOnceNoCloseIsUnderWay) {
    Jackd jackd;
    if (!jackd.installed())
        GTEST_SKIP() << "no JACK server installed";
    ASSERT_TRUE(jackd.start());
    const int device = jackDevice();
    if (device < 0)
        GTEST_SKIP() << "PortAudio was built without JACK";
    ASSERT_TRUE(BASS_Init(device, 48000, 0, nullptr, nullptr)) << BASS_ErrorGetCode();
    TempDir dir;
    const std::string wav = dir.file("tone.wav");
    writeWav16(wav, 48000, 2, 48000, sine(1000, 0.5, 48000));
    const HSTREAM tone = BASS_StreamCreateFile(FALSE, wav.c_str(), 0, 0, BASS_SAMPLE_LOOP);
    ASSERT_NE(tone, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(tone, FALSE));
    unsigned losses = 0;
    EXPECT_FALSE(sr::audioplat::outputLost(unsigned(device), &losses));
    EXPECT_EQ(losses, 0u);

    // What the server gets, and from which of the program's ports: both are looked at on each server.
    const auto heard = [&](const char* when) {
        sr::test::JackListener ear;
        std::vector<std::string> ports;
        ASSERT_TRUE(ear.start(jackd.name(), {}).empty());
        ASSERT_TRUE(waitFor(std::chrono::seconds(10),
                            [&] {
                                ports = ear.feeding("system:playback_1");
                                const std::vector<std::string> right = ear.feeding("system:playback_2");
                                if (ports.size() != 1 || right.size() != 1)
                                    return false;
                                ports.push_back(right[0]);
                                return true;
                            }))
            << when << ": the output is not joined to the two playback ports";
        EXPECT_NE(ports[0], ports[1]);
        ear.stop();
        sr::test::JackListener joined;
        ASSERT_TRUE(joined.start(jackd.name(), ports).empty());
        EXPECT_TRUE(waitFor(std::chrono::seconds(10), [&] { return joined.soundingMs() >= 500; }))
            << when << ": " << joined.soundingMs() << " ms heard";
    };
    heard("on the first server");

    jackd.stop();
    ASSERT_TRUE(waitFor(std::chrono::seconds(10),
                        [&] { return sr::audioplat::outputLost(unsigned(device), &losses); }));
    EXPECT_EQ(losses, 1u);
    // Its close runs on a thread of its own: held off by a close under way elsewhere, as long as that lasts.
    // On a loaded machine that close once took longer than 10 s.
    const auto closing = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitFor(std::chrono::seconds(30), [] { return sr::jackplat::closesUnderWay.load() == 0; }))
        << "the close of the client the server shut down still runs after 30 s";
    const auto closedAfter = std::chrono::steady_clock::now() - closing;
    if (closedAfter > std::chrono::seconds(5))
        std::cout << "the close took "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(closedAfter).count() << " ms\n";
    ++sr::jackplat::closesUnderWay;
    ASSERT_TRUE(jackd.start());
    const auto heldUntil =
        std::chrono::steady_clock::now() + 3 * std::chrono::milliseconds(sr::audioplat::JackOutput::kRetryMs);
    bool stayedLost = true;
    while (stayedLost && std::chrono::steady_clock::now() < heldUntil) {
        stayedLost = sr::audioplat::outputLost(unsigned(device), nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    --sr::jackplat::closesUnderWay;
    EXPECT_TRUE(stayedLost) << "opened again while a close was under way";
    EXPECT_FALSE(
        BASS_ChannelPlay(BASS_StreamCreateFile(FALSE, wav.c_str(), 0, 0, BASS_STREAM_AUTOFREE), FALSE));

    ASSERT_TRUE(waitFor(std::chrono::seconds(15), [&] {
        return !sr::audioplat::outputLost(unsigned(device), &losses);
    })) << "the output never came back";
    EXPECT_EQ(losses, 1u);
    heard("on the new server");
    EXPECT_TRUE(
        BASS_ChannelPlay(BASS_StreamCreateFile(FALSE, wav.c_str(), 0, 0, BASS_STREAM_AUTOFREE), FALSE))
        << BASS_ErrorGetCode();
    EXPECT_TRUE(BASS_Free());
}

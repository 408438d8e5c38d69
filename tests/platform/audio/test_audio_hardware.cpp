// The hardware output path on a JACK server with its dummy driver (no sound card): the device's own
// callback drives the graph in real time; after the server went away a play fails and freeing the output
// and the recording returns. Skipped where no JACK server is installed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "audio_fixture.h"
#include "tests/support/spawn.h"

using namespace srtest;

TEST(AudioHardware, DeviceCallbackDrivesTheGraphInRealTime) {
    if (::access("/usr/bin/jackd", X_OK) != 0 || ::access("/usr/bin/jack_wait", X_OK) != 0)
        GTEST_SKIP() << "no JACK server installed";
    const std::string server = "srtest" + std::to_string(::getpid());
    ::setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    const pid_t jackd = sr::test::SpawnQuiet(
        {"/usr/bin/jackd", "--no-realtime", "-n", server, "-d", "dummy", "-r", "48000", "-p", "256"});
    ASSERT_GT(jackd, 0);
    struct Stop {
        pid_t pid;
        void now() {
            if (pid <= 0)
                return;
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
        }
        ~Stop() { now(); }
    } stop{jackd};
    ASSERT_EQ(
        sr::test::WaitExit(sr::test::SpawnQuiet({"/usr/bin/jack_wait", "-s", server, "-w", "-t", "10"})), 0);

    TempDir dir;
    const std::string wav = dir.file("tone.wav");
    writeWav16(wav, 48000, 2, 3 * 48000, sine(1000, 0.5, 48000));
    int device = -1;
    BASS_DEVICEINFO info{};
    for (DWORD i = 1; BASS_GetDeviceInfo(i, &info); ++i)
        if (std::string(info.driver).find("JACK") != std::string::npos)
            device = int(i);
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
    int input = -1;
    for (DWORD i = 0; BASS_RecordGetDeviceInfo(i, &info); ++i)
        if (std::string(info.driver).find("JACK") != std::string::npos)
            input = int(i);
    ASSERT_GE(input, 0);
    ASSERT_TRUE(BASS_RecordInit(input)) << BASS_ErrorGetCode();
    ASSERT_NE(BASS_RecordStart(48000, 2, 0, nullptr, nullptr), 0u) << BASS_ErrorGetCode();

    // The server goes away: the device's stream ends on its own, and the next play says so.
    stop.now();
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

#pragma once
// What the idle benchmarks share: a display of their own, a program's share of one core over the
// measuring time read from /proc/PID/task/*/schedstat, and the player's program folder with a full palette.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/spawn.h"
#include "tests/support/wav_file.h"

namespace sr::bench {

namespace fs = std::filesystem;

constexpr int kMeasureSeconds = 30;
constexpr int kSettleSeconds = 10; // start-up, the palette's first decodes, the clock's rest
// Ends a process, killing it when it has not ended within `seconds` of the polite request.
inline void end(pid_t pid, int seconds = 5) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < seconds * 20; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The time each thread of a process has run, in nanoseconds (the scheduler's own count, far finer than
// the clock ticks of /proc/PID/stat, which at 100 Hz make an idle program's 30 s a handful of ticks); empty
// once the process is gone.
inline std::map<std::string, long long> threadNanos(pid_t pid) {
    std::map<std::string, long long> out;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream f(task.path() / "schedstat");
        long long ns = 0;
        if (f >> ns)
            out[task.path().filename().string()] = ns;
    }
    return out;
}

// Whether the process has ended (a zombie not yet waited for).
inline bool ended(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    const std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const auto close = s.rfind(')');
    return close == std::string::npos || s.compare(close + 2, 1, "Z") == 0;
}

// The time a process ran between two readings of threadNanos: a thread started meanwhile counts from
// naught, one ended meanwhile is lost (an idle program starts and ends none).
inline long long ranNanos(const std::map<std::string, long long>& before,
                          const std::map<std::string, long long>& after) {
    long long sum = 0;
    for (const auto& [tid, ns] : after) {
        const auto it = before.find(tid);
        sum += ns - (it == before.end() ? 0 : it->second);
    }
    return sum;
}

// Whether X display `n` is held by the server with this pid: the lock file the server writes names its pid.
inline bool holdsDisplay(pid_t server, int n) {
    std::ifstream lock("/tmp/.X" + std::to_string(n) + "-lock");
    long pid = 0;
    return lock >> pid && pid == server && fs::exists("/tmp/.X11-unix/X" + std::to_string(n));
}

// A display of its own (Xvfb with no window manager), or the offscreen platform without Xvfb. Found as the
// tests find theirs: a number that looks free is tried, and a server that finds it taken after all ends at
// once, so the next is tried; the display counts as ours only once its lock names our server.
struct Display {
    pid_t server = -1;
    std::vector<std::string> env;

    Display() {
        for (const char* keep : {"PATH", "HOME", "LANG", "XDG_RUNTIME_DIR"})
            if (const char* v = std::getenv(keep))
                env.push_back(std::string(keep) + "=" + v);
        env.push_back("JACK_NO_START_SERVER=1");
        if (access("/usr/bin/Xvfb", X_OK) == 0) {
            for (int n = 200 + getpid() % 500, tries = 0; tries < 20; ++n, ++tries) {
                if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock") ||
                    fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
                    continue;
                const std::string name = ":" + std::to_string(n);
                server = sr::test::SpawnQuiet(
                    {"/usr/bin/Xvfb", name, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"}, &env);
                for (int i = 0; i < 100 && !ended(server) && !holdsDisplay(server, n); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (!ended(server) && holdsDisplay(server, n)) {
                    env.push_back("DISPLAY=" + name);
                    env.push_back("QT_QPA_PLATFORM=xcb");
                    return;
                }
                end(server);
                server = -1;
            }
        }
        env.push_back("QT_QPA_PLATFORM=offscreen");
    }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    ~Display() { end(server); }
};

// The share of one core a process started by `start` uses over the measuring time, after it settled
// (also the counter cpu_percent_of_one_core) on `display`; 0 when it could not be measured. `start` is given
// the display's environment.
template <class Start> double measure(benchmark::State& state, const Display& display, Start start) {
    double share = 0;
    for (auto _ : state) {
        const pid_t pid = start(display.env);
        if (pid <= 0) {
            state.SkipWithError("could not start the program");
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));
        const auto before = threadNanos(pid);
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(kMeasureSeconds));
        const auto after = threadNanos(pid);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const bool gone = ended(pid);
        end(pid);
        if (before.empty() || after.empty() || gone) {
            state.SkipWithError("the program ended while it was measured");
            return 0;
        }
        share = double(ranNanos(before, after)) / 1e9 / seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["cpu_percent_of_one_core"] = share * 100;
    return share;
}
template <class Start> double measure(benchmark::State& state, Start start) {
    const Display display;
    return measure(state, display, start);
}

// A program folder of its own holding the player (from `bin`) with a full palette (96 buttons and 24
// hot jingles) and these sr.ini settings lines after the palette's own.
inline fs::path FullPaletteFolder(const fs::path& bin, const std::string& name, const std::string& settings) {
    const fs::path folder = fs::temp_directory_path() / (name + "-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(bin, folder, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    std::ofstream palette(folder / "palette.ini", std::ios::binary),
        hot(folder / "HotJingles.ini", std::ios::binary);
    palette << "[Idle]\r\n";
    hot << "[HotJingles]\r\n";
    for (int slot = 0; slot < 120; ++slot) {
        const std::string file = "jingle " + std::to_string(slot) + ".wav";
        sr::test::WriteToneWav((folder / file).string(), 3, 220 + slot, 0.25);
        (slot < 96 ? palette : hot) << "Path_" << (slot < 96 ? slot : slot - 96) << "=" << file << "\r\n";
    }
    std::ofstream(folder / "sr.ini", std::ios::binary)
        << "[Settings]\r\nPaletteIndex=Idle\r\nConfirmExit=0\r\nCheckUpdate=0\r\nJinglesRows="
           "8\r\nJinglesCols=12\r\n"
        << settings;
    return folder;
}

} // namespace sr::bench

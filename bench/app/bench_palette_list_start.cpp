// The player's start with thousands of palettes: the real Stingrack on Qt's offscreen platform and the
// silent device, its palette list filled from a palette.ini of 2,500, 10,000 and 20,000 sections. The time
// is until the start has finished (the start-up trace written, with the window shown); the counters give
// the trace's own step up to the window's showing and how long a SIGTERM sent halfway through the start
// takes to end the program (aims: the window in under 2 s at 20,000 palettes, the SIGTERM within 1 s).
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/spawn.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string g_self;

fs::path paletteFolder(int palettes) {
    fs::path folder = fs::temp_directory_path() / ("sr-palettes-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(fs::path(g_self).parent_path().parent_path() / "bin", folder,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    std::ofstream palette(folder / "palette.ini", std::ios::binary);
    for (int i = palettes; i > 0; --i) // the file's order is not the list's
        palette << "[Palette " << i << "]\r\nPath_0=\r\n";
    std::ofstream(folder / "sr.ini", std::ios::binary)
        << "[Settings]\r\nPaletteIndex=Palette 1\r\nConfirmExit=0\r\nCheckUpdate=0\r\nMIDIEnabled=0\r\n";
    return folder;
}

std::vector<std::string> environment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.emplace_back("QT_QPA_PLATFORM=offscreen");
    env.emplace_back("STINGRACK_AUDIO_NO_HARDWARE=1");
    env.emplace_back("JACK_NO_START_SERVER=1");
    return env;
}

// Seconds until `done` or the process ends; -1 when neither within `limit` seconds.
template <class Done> double secondsUntil(pid_t pid, Clock::time_point from, double limit, Done done) {
    while (std::chrono::duration<double>(Clock::now() - from).count() < limit) {
        if (done() || waitpid(pid, nullptr, WNOHANG) == pid)
            return std::chrono::duration<double>(Clock::now() - from).count();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

// The trace's line for `step` ("0.650 : frmMain.Show") as seconds; -1 when it is not there.
double traceStep(const fs::path& trace, const std::string& step) {
    std::ifstream f(trace);
    std::string line;
    while (std::getline(f, line))
        if (line.find(" : " + step) != std::string::npos) {
            std::string number = line.substr(0, line.find(" : "));
            std::string plain;
            for (char c : number)
                if (c == ',' || c == '.')
                    plain += '.';
                else if (c >= '0' && c <= '9')
                    plain += c;
            return std::stod(plain);
        }
    return -1;
}

void end(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

void BM_StartWithPalettes(benchmark::State& state) {
    const int palettes = int(state.range(0));
    const fs::path folder = paletteFolder(palettes);
    const fs::path trace = folder / "Trace_start.log";
    const std::vector<std::string> env = environment();
    double started = -1, show = -1, sigterm = -1;
    for (auto _ : state) {
        fs::remove(trace);
        const Clock::time_point t0 = Clock::now();
        const pid_t pid =
            sr::test::SpawnQuiet({(folder / "Stingrack").string(), "-t"}, &env, folder.string());
        started = secondsUntil(pid, t0, 120, [&] { return fs::exists(trace); });
        state.SetIterationTime(started);
        show = traceStep(trace, "frmMain.Show");
        end(pid);

        // Again, with a SIGTERM halfway through the start.
        fs::remove(trace);
        const pid_t again =
            sr::test::SpawnQuiet({(folder / "Stingrack").string(), "-t"}, &env, folder.string());
        std::this_thread::sleep_for(std::chrono::duration<double>(started > 0 ? started / 2 : 0.5));
        kill(again, SIGTERM);
        const Clock::time_point sent = Clock::now();
        sigterm = secondsUntil(again, sent, 60, [] { return false; });
        if (sigterm < 0)
            end(again);
    }
    state.counters["start_s"] = started;
    state.counters["frmMain.Show_s"] = show;
    state.counters["sigterm_exit_s"] = sigterm;
    std::error_code ec;
    fs::remove_all(folder, ec);
}

BENCHMARK(BM_StartWithPalettes)
    ->Arg(2500)
    ->Arg(10000)
    ->Arg(20000)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    g_self = fs::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The idle player: the real Stingrack with a full palette (96 buttons and 24 hot jingles), its window
// shown and nothing playing, measured from /proc/PID/stat over 30 s (target: below 1 % of one core),
// beside the reference: a plain Qt Widgets window of 120 buttons with a clock label that changes every
// second, started by this program on the same display in the same run.
// Runs under Xvfb when it is installed (a display of its own), otherwise on Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/spawn.h"
#include "tests/support/wav_file.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMeasureSeconds = 30;
constexpr int kSettleSeconds = 10; // start-up, the palette's first decodes, the clock's rest
std::string g_self;

void end(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// User plus system time of a process, in clock ticks; -1 once it is gone.
long long cpuTicks(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const auto close = s.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream rest(s.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; rest >> field; ++i) {
        if (i == 3 && field == "Z")
            return -1;
        if (i == 14)
            utime = std::stoll(field);
        if (i == 15) {
            stime = std::stoll(field);
            break;
        }
    }
    return utime + stime;
}

// A display of its own (Xvfb with no window manager), or the offscreen platform without Xvfb.
struct Display {
    pid_t server = -1;
    std::vector<std::string> env;

    Display() {
        for (const char* keep : {"PATH", "HOME", "LANG", "XDG_RUNTIME_DIR"})
            if (const char* v = std::getenv(keep))
                env.push_back(std::string(keep) + "=" + v);
        env.push_back("JACK_NO_START_SERVER=1");
        if (access("/usr/bin/Xvfb", X_OK) == 0) {
            for (int n = 600 + getpid() % 300, tries = 0; tries < 20; ++n, ++tries) {
                if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock") ||
                    fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
                    continue;
                const std::string name = ":" + std::to_string(n);
                server = sr::test::SpawnQuiet(
                    {"/usr/bin/Xvfb", name, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"}, &env);
                for (int i = 0; i < 100 && !fs::exists("/tmp/.X11-unix/X" + std::to_string(n)); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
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
    ~Display() { end(server); }
};

// The share of one core a process started by `start` uses over the measuring time, after it settled.
template <class Start> void measure(benchmark::State& state, Start start) {
    Display display;
    double share = 0;
    for (auto _ : state) {
        const pid_t pid = start(display.env);
        if (pid <= 0) {
            state.SkipWithError("could not start the program");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));
        const long long before = cpuTicks(pid);
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(kMeasureSeconds));
        const long long after = cpuTicks(pid);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        end(pid);
        if (before < 0 || after < 0) {
            state.SkipWithError("the program ended while it was measured");
            return;
        }
        share = double(after - before) / double(sysconf(_SC_CLK_TCK)) / seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["cpu_percent_of_one_core"] = share * 100;
}

void BM_IdlePlayerFullPalette(benchmark::State& state) {
    // The player and what lies beside it, in a program folder of its own with a full palette.
    const fs::path bin = fs::path(g_self).parent_path().parent_path() / "bin";
    const fs::path folder = fs::temp_directory_path() / ("sr-idle-" + std::to_string(getpid()));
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
    palette.close();
    hot.close();
    std::ofstream(folder / "sr.ini", std::ios::binary)
        << "[Settings]\r\nPaletteIndex=Idle\r\nConfirmExit=0\r\nCheckUpdate=0\r\nJinglesRows="
           "8\r\nJinglesCols=12\r\n";
    measure(state, [&](std::vector<std::string> env) {
        env.push_back("STINGRACK_AUDIO_NO_HARDWARE=1");
        return sr::test::SpawnQuiet({(folder / "Stingrack").string()}, &env, folder.string());
    });
    std::error_code ec;
    fs::remove_all(folder, ec);
}

void BM_IdleQtWindowReference(benchmark::State& state) {
    measure(state, [](const std::vector<std::string>& env) {
        return sr::test::SpawnQuiet({g_self, "--reference"}, &env);
    });
}

BENCHMARK(BM_IdlePlayerFullPalette)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_IdleQtWindowReference)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// The reference program: 120 buttons and a clock label that changes once a second.
int runReference(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    auto* grid = new QGridLayout(&window);
    for (int i = 0; i < 120; ++i)
        grid->addWidget(new QPushButton(QString("jingle %1\n3.0").arg(i)), i / 12, i % 12);
    auto* clock = new QLabel;
    grid->addWidget(clock, 10, 0, 1, 12);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout,
                     [clock] { clock->setText(QDateTime::currentDateTime().toString("hh:mm:ss")); });
    tick.start(1000);
    window.resize(1389, 868);
    window.show();
    return app.exec();
}

} // namespace

int main(int argc, char** argv) {
    g_self = fs::canonical("/proc/self/exe").string();
    if (argc > 1 && std::string(argv[1]) == "--reference")
        return runReference(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

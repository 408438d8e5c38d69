// The idle player: the real Stingrack with a full palette (96 buttons and 24 hot jingles), its window
// shown and nothing playing, measured from the scheduler's per-thread times over 30 s (target: below 1 % of
// one core), beside the reference: a plain Qt Widgets window of 120 buttons with a clock label that changes
// every second, started by this program on the same display in the same run. Runs under Xvfb when it is
// installed (a display of its own), otherwise on Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "bench/app/idle_measure.h"

namespace {

using namespace sr::bench;

std::string g_self;

void BM_IdlePlayerFullPalette(benchmark::State& state) {
    // The player and what lies beside it, in a program folder of its own with a full palette.
    const fs::path bin = fs::path(g_self).parent_path().parent_path() / "bin";
    const fs::path folder = FullPaletteFolder(bin, "sr-idle", "");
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

// The level-meter timer sets both meters every 40 ms and every set redraws the whole bar.
#include "peakbar/glowbar.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

// The first call builds the one QApplication, which must exist before any widget does. The
// arguments are static because Qt keeps references to them for the application's whole life.
QApplication& app() {
    static int argc = 1;
    static char name[] = "bench_peakbar";
    static char* argv[] = {name, nullptr};
    static QApplication a(argc, argv);
    return a;
}

void meterOf(peakbar::Glowbar& g, bool solid, bool gradient) {
    g.resize(14, 219); // the main window's meters
    g.InitProperties();
    g.setBorder(false);
    g.setMaxLevel(300);
    g.setHiLevel(270);
    g.setMidLevel(210);
    g.setSolid(solid);
    g.setGradient(gradient);
}

void BM_LevelSetTwoMeters(benchmark::State& state) {
    app();
    peakbar::Glowbar left, right;
    meterOf(left, state.range(0) != 0, state.range(1) != 0);
    meterOf(right, state.range(0) != 0, state.range(1) != 0);
    int level = 0;
    for (auto _ : state) {
        // 37 and 301 share no factor, so the level takes every value from 0 to 300 before
        // repeating and always changes: 0, 37, up to 296, then 333 % 301 = 32.
        level = (level + 37) % 301;
        left.setLevel(level);
        right.setLevel(300 - level);
        benchmark::DoNotOptimize(left.backBuffer().constBits());
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_LevelSetTwoMeters)->ArgNames({"solid", "gradient"})->Args({0, 1})->Args({1, 1})->Args({0, 0});

void BM_PeakTick(benchmark::State& state) {
    app();
    peakbar::Glowbar g;
    meterOf(g, false, true);
    g.setPeakDelay(0);
    for (auto _ : state) {
        // Once the peak timer has stopped, the level jumps to 300 and back to 0 to set it going
        // again, with the clock paused so that only ticks are measured.
        if (!g.peakTimerRunning()) {
            state.PauseTiming();
            g.setLevel(300);
            g.setLevel(0);
            state.ResumeTiming();
        }
        g.tickPeakTimer();
    }
}
BENCHMARK(BM_PeakTick);

} // namespace

BENCHMARK_MAIN();

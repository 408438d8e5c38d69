// The long show: all 120 slots pressed and pressed again as they end, for 10 minutes of wall-clock time
// (STINGRACK_SOAK_MINUTES sets another length), the engine rendered at the device's pace beside one
// spinning thread per core. Reports the resident memory and the heap in use once every slot has played
// (the level after the presses) and how much each grew after that (target: at most 20 MB).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "audio/slot_play.h"
#include "bench/audio/bench_studio.h"
#include "platform/audio/audio_testing.h"
#include "tests/support/fresh_engine_state.h"

namespace {

double residentMiB() {
    std::ifstream f("/proc/self/statm");
    long pages = 0, resident = 0;
    f >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double heapMiB() {
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

void pressEnded() {
    for (int slot = 0; slot < sr::audio::kSlotCount; ++slot)
        if (BASS_ChannelIsActive(sr::testing::TestEngine().slotTable.jingles[std::size_t(slot)].play()) ==
            BASS_ACTIVE_STOPPED) {
            std::int16_t velocity = -1;
            sr::audio::clPlay(sr::testing::TestEngine(), std::int16_t(slot), velocity);
        }
}

void BM_LongShowMemory(benchmark::State& state) {
    const char* minutes = std::getenv("STINGRACK_SOAK_MINUTES");
    const double runSeconds = 60.0 * (minutes ? std::atof(minutes) : 10.0);
    for (auto _ : state) {
        sr::bench::Studio studio;
        studio.openAll();
        std::atomic<bool> stop{false};
        std::vector<std::thread> load;
        for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
            load.emplace_back([&stop] {
                volatile unsigned long spin = 0;
                while (!stop.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
        using clock = std::chrono::steady_clock;
        const auto start = clock::now();
        const auto period = std::chrono::microseconds(1000000LL * sr::bench::kPeriod / sr::bench::kRate);
        auto next = start;
        auto nextPress = start;
        double rssBase = -1, heapBase = 0, rssPeak = 0, heapPeak = 0;
        // The level is taken once every slot has played through once (the files are 3 s long).
        const auto settled =
            start + std::chrono::milliseconds(std::int64_t(1000 * std::min(30.0, runSeconds / 4)));
        while (clock::now() - start < std::chrono::duration<double>(runSeconds)) {
            sr::audioplat::testing::step(sr::bench::kPeriod);
            if (clock::now() >= nextPress) {
                pressEnded();
                nextPress += std::chrono::milliseconds(250);
                if (clock::now() >= settled) {
                    const double rss = residentMiB(), heap = heapMiB();
                    if (rssBase < 0) {
                        rssBase = rss;
                        heapBase = heap;
                    }
                    rssPeak = std::max(rssPeak, rss);
                    heapPeak = std::max(heapPeak, heap);
                }
            }
            next += period;
            std::this_thread::sleep_until(next);
        }
        stop = true;
        for (auto& t : load)
            t.join();
        state.counters["rss_MiB_after_presses"] = rssBase;
        state.counters["rss_growth_MiB"] = rssPeak - rssBase;
        state.counters["heap_MiB_after_presses"] = heapBase;
        state.counters["heap_growth_MiB"] = heapPeak - heapBase;
        state.counters["target_growth_MiB"] = 20;
    }
}
BENCHMARK(BM_LongShowMemory)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    sr::audioplat::testing::useManualClock(true);
    sr::audioplat::testing::setHardwareEnabled(false);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

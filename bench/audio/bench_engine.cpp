// The audio engine's press latency and palette opening, on the silent device's manual clock:
//  - frames from clPlay to the first non-silent frame of the main output, rendered one 256-frame device
//    period at a time (target: within one period plus 5 ms, 256 + 221 frames at 44.1 kHz);
//  - the time to open all 120 slots (96 buttons and 24 hot jingles) from local files, and the heap a full
//    palette of plain buttons holds per slot once its decoders have filled their buffers (target: at
//    most 0.35 MiB).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/slot_play.h"
#include "bench/audio/bench_studio.h"
#include "platform/audio/audio_testing.h"
#include "tests/support/fresh_engine_state.h"

namespace {

using sr::bench::kPeriod;
using sr::bench::kRate;
using sr::bench::Studio;

void BM_PressToFirstSoundFrames(benchmark::State& state) {
    Studio studio;
    studio.openAll();
    sr::audioplat::testing::captureOutput(1, true);
    sr::audioplat::testing::step(4096);
    sr::audioplat::testing::takeOutput(1);
    auto& j = sr::testing::TestEngine().slotTable.jingles[0];
    double worst = 0, total = 0;
    int presses = 0;
    for (auto _ : state) {
        BASS_ChannelStop(j.play());
        j.setState(sr::audio::kPlayIdle);
        sr::audioplat::testing::step(kPeriod);
        sr::audioplat::testing::takeOutput(1);
        std::int16_t velocity = -1;
        sr::audio::clPlay(sr::testing::TestEngine(), 0, velocity);
        int frames = 0;
        for (int period = 0; period < 64; ++period) {
            sr::audioplat::testing::step(kPeriod);
            const auto out = sr::audioplat::testing::takeOutput(1);
            int first = -1;
            for (std::size_t i = 0; i < out.size() / 2; ++i)
                if (std::fabs(out[2 * i]) > 1e-6f || std::fabs(out[2 * i + 1]) > 1e-6f) {
                    first = int(i);
                    break;
                }
            if (first >= 0) {
                frames += first;
                break;
            }
            frames += int(out.size() / 2);
        }
        worst = std::max(worst, double(frames));
        total += frames;
        ++presses;
    }
    state.counters["frames_to_output_worst"] = worst;
    state.counters["frames_to_output_mean"] = presses ? total / presses : 0;
    state.counters["target_frames"] = kPeriod + 0.005 * kRate;
}
BENCHMARK(BM_PressToFirstSoundFrames)->Iterations(50);

void BM_Open120Slots(benchmark::State& state) {
    Studio studio;
    for (auto _ : state)
        studio.openAll();
    int opened = 0;
    for (const auto& j : sr::testing::TestEngine().slotTable.jingles)
        opened += j.SlotType == 1 ? 1 : 0;
    state.counters["slots_opened"] = opened;
}

// Heap in use (freed blocks the allocator keeps do not count).
double heapMiB() {
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

void BM_HeapPerPlainSlot(benchmark::State& state) {
    Studio studio;
    double perSlot = 0;
    for (auto _ : state) {
        const double before = heapMiB();
        studio.openAll();
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the decoders fill their buffers
        sr::audioplat::testing::step(256);
        perSlot = (heapMiB() - before) / sr::audio::kSlotCount;
        state.ResumeTiming();
    }
    state.counters["heap_MiB_per_slot"] = perSlot;
}
BENCHMARK(BM_HeapPerPlainSlot)->Unit(benchmark::kMillisecond)->Iterations(1);

// The process's resident memory in MiB.
double residentMiB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Waits until every opened slot can sound, its own stretcher warm; false after 20 s.
bool waitEverySlotReady() {
    for (int i = 0; i < 40000; ++i) {
        bool all = true;
        for (const auto& j : sr::testing::TestEngine().slotTable.jingles)
            all = all && (j.SlotType != 1 || sr::audioplat::testing::readyToSound(j.play(), true));
        if (all)
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
}

double g_plainResidentPerSlot = 0;

// The resident memory per slot of a full palette once every slot can sound: plain slots (range(0) 0),
// the reference, then slots with effects set (1: equaliser, reverb, tempo and pitch), with
// times_a_plain_slot beside it. Each measure starts with the memory the allocator kept from before
// handed back, so that the second palette does not reuse what the first one left.
void BM_ResidentPerSlot(benchmark::State& state) {
    const bool effects = state.range(0) != 0;
    Studio studio(effects ? "1,2,3,-1,-2,-3,0,20,5,44100,1" : "");
    double perSlot = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const double before = residentMiB();
        studio.openAll();
        state.PauseTiming();
        if (!waitEverySlotReady()) {
            state.SkipWithError("the slots never became ready to sound");
            return;
        }
        sr::audioplat::testing::step(256);
        perSlot = (residentMiB() - before) / sr::audio::kSlotCount;
        state.ResumeTiming();
    }
    state.counters["resident_MiB_per_slot"] = perSlot;
    if (!effects)
        g_plainResidentPerSlot = perSlot;
    else if (g_plainResidentPerSlot > 0)
        state.counters["times_a_plain_slot"] = perSlot / g_plainResidentPerSlot;
}
BENCHMARK(BM_ResidentPerSlot)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Open120Slots)->Unit(benchmark::kMillisecond)->Iterations(5);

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

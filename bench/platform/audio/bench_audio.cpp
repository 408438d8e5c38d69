// Audio layer benchmarks on the silent device's manual clock: press-to-output latency in frames, the
// cost of mixing 24 playing jingles, and opening a palette's worth of file streams.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/audio_testing.h"
#include "platform/audio/bass_api.h"
#include "tests/support/spawn.h"
#include "tests/support/wav_file.h"

namespace {

constexpr int kRate = 44100;

void writeTone(const std::string& path, double seconds, double freq) {
    sr::test::WriteToneWav(path, seconds, freq, 8000.0 / 32767, kRate);
}

struct Graph {
    std::string dir;
    HSTREAM mixer = 0;
    HSTREAM output = 0;

    Graph() {
        dir = (std::filesystem::temp_directory_path() / "sraudio-bench").string();
        std::filesystem::create_directories(dir);
        sr::audioplat::testing::useManualClock(true);
        sr::audioplat::testing::setHardwareEnabled(false);
        BASS_Init(0, kRate, 0, nullptr, nullptr);
        BASS_Init(1, kRate, 0, nullptr, nullptr);
        BASS_SetDevice(0);
        mixer =
            BASS_Mixer_StreamCreate(kRate, 2, BASS_STREAM_DECODE | BASS_MIXER_NONSTOP | BASS_SAMPLE_FLOAT);
        BASS_SetDevice(1);
        output = BASS_Split_StreamCreate(mixer, 0, nullptr);
        BASS_ChannelSetAttribute(output, BASS_ATTRIB_BUFFER, 0);
        BASS_ChannelStart(output);
        BASS_SetDevice(0);
    }
    ~Graph() {
        BASS_SetDevice(1);
        BASS_Free();
        BASS_SetDevice(0);
        BASS_Free();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string tone(int i, double seconds) {
        std::string path = dir + "/tone" + std::to_string(i) + ".wav";
        if (!std::filesystem::exists(path))
            writeTone(path, seconds, 220.0 + 37.0 * i);
        return path;
    }
    HSTREAM slot(const std::string& path) {
        const HSTREAM src = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, BASS_STREAM_DECODE);
        const HSTREAM tempo = BASS_FX_TempoCreate(src, BASS_FX_FREESOURCE | BASS_STREAM_DECODE);
        BASS_ChannelSetAttribute(tempo, BASS_ATTRIB_BUFFER, 0);
        BASS_Mixer_StreamAddChannel(mixer, tempo, BASS_MIXER_CHAN_BUFFER);
        BASS_ChannelStop(tempo);
        return tempo;
    }
};

// Heap bytes in use (freed blocks that the allocator keeps do not count).
long heapKiB() {
    return long(mallinfo2().uordblks / 1024);
}

// The effect chain the player gives a slot: 7-band equaliser, reverb, tempo and pitch; with
// stretchOnly, tempo and pitch alone.
void addEffects(HSTREAM s, bool stretchOnly = false) {
    BASS_ChannelSetAttribute(s, BASS_ATTRIB_TEMPO, 5);
    BASS_ChannelSetAttribute(s, BASS_ATTRIB_TEMPO_PITCH, 1);
    if (stretchOnly)
        return;
    const HFX eq = BASS_ChannelSetFX(s, BASS_FX_BFX_PEAKEQ, 5);
    const float centres[7] = {60, 150, 400, 1000, 2400, 6000, 15000};
    for (int b = 0; b < 7; ++b) {
        BASS_BFX_PEAKEQ p{b, 2.5f, 0.0f, centres[b], float(b % 3) * 2.0f - 2.0f, BASS_BFX_CHANALL};
        BASS_FXSetParameters(eq, &p);
    }
    const HFX reverb = BASS_ChannelSetFX(s, BASS_FX_DX8_REVERB, 10);
    BASS_DX8_REVERB r{0, -12, 300, 0.001f};
    BASS_FXSetParameters(reverb, &r);
    const HFX vol = BASS_ChannelSetFX(s, BASS_FX_BFX_VOLUME, 20);
    BASS_BFX_VOLUME v{0, 0.8f};
    BASS_FXSetParameters(vol, &v);
}

// Frames between BASS_ChannelPlay and the first non-silent output frame, rendering one 256-frame
// period at a time as a device would; with range(0) = 1 the slot is a tempo stream with tempo and pitch
// changed (primed when it is repositioned).
void BM_PressToOutputFrames(benchmark::State& state) {
    Graph g;
    const HSTREAM s = g.slot(g.tone(0, 5));
    if (state.range(0)) {
        BASS_ChannelSetAttribute(s, BASS_ATTRIB_TEMPO, 10);
        BASS_ChannelSetAttribute(s, BASS_ATTRIB_TEMPO_PITCH, -2);
    }
    sr::audioplat::testing::captureOutput(1, true);
    sr::audioplat::testing::step(4096);
    double worst = 0;
    for (auto _ : state) {
        BASS_ChannelStop(s);
        BASS_ChannelSetPosition(s, 4000, BASS_POS_BYTE);
        sr::audioplat::testing::step(256);
        sr::audioplat::testing::takeOutput(1);
        BASS_ChannelSetAttribute(s, BASS_ATTRIB_VOL, 1);
        BASS_ChannelPlay(s, FALSE);
        int frames = 0;
        for (int period = 0; period < 64; ++period) {
            sr::audioplat::testing::step(256);
            const auto out = sr::audioplat::testing::takeOutput(1);
            int first = -1;
            for (std::size_t i = 0; i < out.size() / 2; ++i)
                if (out[2 * i] != 0.0f || out[2 * i + 1] != 0.0f) {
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
    }
    state.counters["frames_to_output"] = worst;
}
BENCHMARK(BM_PressToOutputFrames)->Arg(0)->Arg(1)->Iterations(50);

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + t.tv_nsec * 1e-9;
}
double threadCpuSeconds() {
    return cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}
// Every thread of the process: the render thread with the decode and stretch workers.
double processCpuSeconds() {
    return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

// The share of one core sox takes for one jingle of the full chain, measured by BM_SoxSameChain24, which
// runs before the mixing benchmarks; 0 until then or without sox.
double g_soxSharePerJingle = 0;

// The reference: the same chain (7-band equaliser with the same gains, reverb, tempo +5 %, pitch +1
// semitone) applied by sox to each of the 24 jingles; the share of one core that 24 at once would take
// is their CPU time over the audio's duration. Registered first, so that the mixing benchmarks give their
// process's share beside it.
void BM_SoxSameChain24(benchmark::State& state) {
    Graph g;
    constexpr double kSeconds = 10;
    std::vector<std::string> files;
    files.reserve(24);
    for (int i = 0; i < 24; ++i)
        files.push_back(g.tone(100 + i, kSeconds));
    const float centres[7] = {60, 150, 400, 1000, 2400, 6000, 15000};
    double share = 0;
    for (auto _ : state) {
        rusage before{}, after{};
        getrusage(RUSAGE_CHILDREN, &before);
        for (const auto& f : files) {
            std::vector<std::string> args{"/usr/bin/sox", "-q", f, "-t", "f32", "/dev/null"};
            for (int b = 0; b < 7; ++b) {
                args.insert(args.end(), {"equalizer", std::to_string(int(centres[b])), "2.5o",
                                         std::to_string(int(float(b % 3) * 2.0f - 2.0f))});
            }
            args.insert(args.end(),
                        {"reverb", "50", "50", "100", "100", "0", "-10", "tempo", "1.05", "pitch", "100"});
            const pid_t pid = sr::test::SpawnQuiet(args);
            if (pid < 0) {
                state.SkipWithError("sox is not installed");
                return;
            }
            sr::test::WaitExit(pid);
        }
        getrusage(RUSAGE_CHILDREN, &after);
        auto secs = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec * 1e-6; };
        const double cpu =
            secs(after.ru_utime) - secs(before.ru_utime) + secs(after.ru_stime) - secs(before.ru_stime);
        share = cpu / kSeconds;
    }
    g_soxSharePerJingle = share / 24;
    state.counters["cpu_share_of_one_core"] = share;
}
BENCHMARK(BM_SoxSameChain24)->Unit(benchmark::kMillisecond)->Iterations(3);

// Mixing range(2) playing jingles (24 unless said): items processed are output frames, so
// items_per_second / 44100 is how many times faster than real time the graph renders;
// render_thread_share is the share of one core the rendering thread (here the manual clock's) spends,
// process_share that of the whole process (the decode and stretch workers with it), and on the full chain
// process_to_sox the latter over sox's share for as many jingles.
// range(0): 0 plain jingles, 1 the full effect chain, 2 tempo and pitch alone (what the stretcher costs
// by itself). With range(1) = 1 the cycles come at the real-time clock's pace (220 frames every 5 ms,
// the thread asleep between them) instead of back to back, so that what the other threads and
// processes do meanwhile to the caches counts as it does in the player; period_p50_us and
// period_p99_us are then the median and 99th-percentile period's render time (thread CPU time),
// period_p99_share the latter's share of the period, and late_periods the periods whose rendering took
// longer than the period on the wall clock.
void BM_Mix24Channels(benchmark::State& state) {
    Graph g;
    std::vector<HSTREAM> slots;
    const int jingles = state.range(2) > 0 ? int(state.range(2)) : 24;
    for (int i = 0; i < jingles; ++i) {
        slots.push_back(g.slot(g.tone(i, 30)));
        if (state.range(0))
            addEffects(slots.back(), state.range(0) == 2);
        BASS_ChannelPlay(slots.back(), FALSE);
    }
    sr::audioplat::testing::step(4410);
    // Paced, the thread renders at the real-time clock's priority, as the player's render thread does
    // (where the system allows it: realtime_priority says whether it did).
    sched_param normal{};
    int normalPolicy = SCHED_OTHER;
    pthread_getschedparam(pthread_self(), &normalPolicy, &normal);
    sched_param realtime{};
    realtime.sched_priority = 10;
    const bool rt = state.range(1) && pthread_setschedparam(pthread_self(), SCHED_FIFO, &realtime) == 0;
    std::int64_t frames = 0;
    double renderCpu = 0, processCpu = 0;
    std::vector<double> periods;
    int late = 0;
    for (auto _ : state) {
        const double t0 = threadCpuSeconds();
        const double all0 = processCpuSeconds();
        if (state.range(1)) {
            for (int period = 0; period < 10; ++period) {
                if (period > 0) {
                    const timespec pause{0, 5'000'000};
                    nanosleep(&pause, nullptr);
                }
                const double p0 = threadCpuSeconds();
                const auto w0 = std::chrono::steady_clock::now();
                const int periodFrames = period < 9 ? 220 : 225;
                sr::audioplat::testing::step(periodFrames);
                periods.push_back(threadCpuSeconds() - p0);
                if (std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count() >
                    double(periodFrames) / kRate)
                    ++late;
            }
        } else {
            sr::audioplat::testing::step(2205);
        }
        renderCpu += threadCpuSeconds() - t0;
        processCpu += processCpuSeconds() - all0;
        frames += 2205;
        for (HSTREAM s : slots)
            if (BASS_ChannelIsActive(s) != BASS_ACTIVE_PLAYING) {
                BASS_ChannelSetPosition(s, 0, BASS_POS_BYTE);
                BASS_ChannelPlay(s, FALSE);
            }
    }
    if (rt)
        pthread_setschedparam(pthread_self(), normalPolicy, &normal);
    if (!state.range(1)) { // paced, the time taken is the audio's own
        state.SetItemsProcessed(frames);
        state.counters["cpu_share_of_realtime"] = benchmark::Counter(
            double(frames) / kRate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    } else if (!periods.empty()) {
        std::sort(periods.begin(), periods.end());
        state.counters["period_p50_us"] = periods[periods.size() / 2] * 1e6;
        state.counters["period_p99_us"] = periods[periods.size() * 99 / 100] * 1e6;
        state.counters["period_p99_share"] = periods[periods.size() * 99 / 100] / (220.0 / kRate);
        state.counters["late_periods"] = late;
        state.counters["realtime_priority"] = rt ? 1 : 0;
    }
    const double audioSeconds = double(frames) / kRate;
    state.counters["render_thread_share"] = renderCpu / audioSeconds;
    state.counters["process_share"] = processCpu / audioSeconds;
    if (state.range(0) == 1 && g_soxSharePerJingle > 0)
        state.counters["process_to_sox"] = processCpu / audioSeconds / (g_soxSharePerJingle * jingles);
}
BENCHMARK(BM_Mix24Channels)
    ->Args({0, 0, 24})
    ->Args({1, 0, 24})
    ->Args({2, 0, 24})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_Mix24Channels)
    ->Args({1, 1, 24})
    ->Args({2, 1, 24})
    ->Args({1, 1, 96})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(4.0)
    ->UseRealTime();

// Opening the 120 slots of a palette and the hot jingles: time, and the heap memory they hold.
void BM_Open120Streams(benchmark::State& state) {
    Graph g;
    std::vector<std::string> paths;
    paths.reserve(120);
    for (int i = 0; i < 120; ++i)
        paths.push_back(g.tone(i % 24, 10));
    double heldKiB = 0;
    for (auto _ : state) {
        const long before = heapKiB();
        std::vector<HSTREAM> slots;
        slots.reserve(paths.size());
        for (const auto& p : paths)
            slots.push_back(g.slot(p));
        state.PauseTiming();
        sr::audioplat::testing::step(256); // lets the workers fill their buffers before measuring memory
        heldKiB = double(heapKiB() - before);
        for (HSTREAM s : slots)
            BASS_StreamFree(s);
        sr::audioplat::testing::step(256);
        state.ResumeTiming();
    }
    state.counters["held_KiB"] = heldKiB;
}
BENCHMARK(BM_Open120Streams)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();

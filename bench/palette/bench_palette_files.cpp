// Saving and reopening a full palette: 96 buttons and 24 hot jingles with every key set (cue, loop,
// equaliser, reverb, tempo, pitch).
//  - the time of one save (CloseFile with the hot jingles), and the rewrites of each file per save
//    (target: one each);
//  - the time to reopen the palette and the hot jingles from WAV, MP3, Ogg Vorbis and FLAC files until
//    every slot can sound, beside the reference: a plain FFmpeg program that opens each of the same
//    files, seeks to its cue point and decodes as many frames as a slot keeps ready there (target: at
//    most 1.5 times it, below 150 ms);
//  - the time clPlay takes on a tempo-changed slot pressed 1, 50, 250 and 1000 ms after the reopen
//    (target: within 1 ms), and whether the press sounds in the first render period.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

#include "audio/audio_devices.h"
#include "audio/fx_updates.h"
#include "audio/jingle_slot.h"
#include "audio/slot_play.h"
#include "core/config/run_state.h"
#include "core/config/settings_defaults.h"
#include "core/config/settings_values.h"
#include "core/program_folder.h"
#include "core/vb_convert.h"
#include "palette/palette_links.h"
#include "palette/palette_open.h"
#include "palette/palette_save.h"
#include "palette/slot_looks.h"
#include "platform/audio/audio_testing.h"
#include "platform/os/atomic_file.h"
#include "tests/platform/audio/encoded_files.h"
#include "tests/support/fresh_engine_state.h"
#include "tests/support/fresh_palette_state.h"
#include "tests/support/headless_palette_list.h"
#include "tests/support/headless_views.h"
#include "tests/support/test_engine_links.h"
#include "tests/support/test_palette_links.h"
#include "tests/support/wav_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

constexpr int kRate = 44100;

std::atomic<int> g_paletteRewrites{0}, g_hotRewrites{0};

bool countRewrite(const std::string&, const std::string& target) {
    if (target == sr::testing::runState().PaletteIniPath)
        ++g_paletteRewrites;
    if (target == sr::testing::runState().HotJinglesIniPath)
        ++g_hotRewrites;
    return true;
}

void writeTone(const std::string& path, double seconds, double frequency) {
    sr::test::WriteToneWav(path, seconds, frequency, 16000.0 / 32767, kRate);
}

struct Format {
    const char* ext;
    const char* muxer; // null: WAV written directly
    const char* encoder;
};
constexpr Format kFormats[] = {{"wav", nullptr, nullptr},
                               {"mp3", "mp3", "libmp3lame"},
                               {"ogg", "ogg", "libvorbis"},
                               {"flac", "flac", "flac"}};
constexpr std::int64_t kCueFrames = 4000;
constexpr int kCacheFrames = 12288; // what a slot decodes ahead at its cue point

// A program folder whose 120 slots each hold a file of their own with every key set.
struct Studio {
    // The state the engine runs on, the benchmark's own.
    sr::testing::FreshEngineStates engineStates;
    sr::testing::FreshPaletteFiles paletteFiles;
    QTemporaryDir dir;
    // No window above the palette files and the engine: plain links, and views that paint nothing.
    sr::testing::ScopedEngineLinks<sr::testing::PlainEngineLinks> engineLinks;
    sr::testing::TestPaletteLinks paletteLinks{*paletteFiles};
    sr::test::NoViews views;
    sr::test::NoPaletteList paletteList;
    std::string folder = dir.path().toStdString();
    std::vector<std::string> files;

    explicit Studio(const Format& format = kFormats[0]) {
        views.Bind();
        paletteFiles->paletteList = &paletteList;
        sr::SetNumberFormat({".", ","});
        sr::SetProgramFolder(folder);
        auto& s = sr::testing::TestSettings();
        sr::config::PlainLoadHooks plainLoad;
        sr::config::applyDefaults(s, sr::testing::runState(), false, plainLoad);
        s.JinglesRows = 8;
        s.JinglesCols = 12;
        sr::config::deriveGrid(s);
        s.DeviceSingleActive = 0;
        s.AutoMix = 0;
        s.ImportFiles = 0;
        auto& run = sr::testing::runState();
        run.programFolder = folder;
        run.PaletteIniPath = folder + "/palette.ini";
        run.HotJinglesIniPath = folder + "/HotJingles.ini";
        sr::testing::TestEngine().slotTable.arrays.JButtonExists.fill(1);
        sr::testing::TestEngine().graph.OutDevice = {1, 0};
        sr::audio::SetupMixers(*engineStates.engineShared);
        paletteLinks.doEvents = [] {};
        for (int slot = 0; slot < sr::audio::kSlotCount; ++slot) {
            const std::string file = folder + "/jingle " + std::to_string(slot) + "." + format.ext;
            if (!format.muxer)
                writeTone(file, 0.5, 220 + slot);
            else
                srtest::encodeFile(file, format.muxer, format.encoder, kRate, 2, kRate / 2,
                                   srtest::sine(220 + slot, 0.5, kRate));
            files.push_back(file);
            auto& j = sr::testing::TestEngine().slotTable.jingles[std::size_t(slot)];
            j.Path = file;
            j.Volm = 90;
            j.AutoDuck = 2;
            j.NoAutomix = j.NoTrigDuck = 1;
            j.Loop = j.Seq = 1;
            j.LoopIn = 400.5;
            j.LoopOut = 40000;
            j.FadeOut.store(250);
            j.LogFadeOut = j.LoopFadeOut = 1;
            paletteFiles->looks[slot].BTNCol = "#336699";
            j.PlayMod = 3;
            j.CueStart = double(kCueFrames);
            j.StopPos = 80000;
            j.BaseFreq = kRate;
            j.FXV = "1,2,3,-1,-2,-3,0,20,5,44100,1";
        }
    }
    ~Studio() {
        for (auto& j : sr::testing::TestEngine().slotTable.jingles)
            BASS_StreamFree(j.play());
        sr::audio::FreeBASS(*engineStates.engineShared);
        paletteFiles->paletteList = nullptr;
    }
};

void BM_SaveFullPalette(benchmark::State& state) {
    Studio studio;
    g_paletteRewrites = g_hotRewrites = 0;
    sr::os::testing::SetBeforeRenameHook(countRewrite);
    int saves = 0;
    for (auto _ : state) {
        sr::palette::SaveOpenPalette(*studio.paletteFiles, sr::testing::TestSettings(), "Bench");
        ++saves;
    }
    sr::os::testing::SetBeforeRenameHook(nullptr);
    state.counters["palette_rewrites_per_save"] = double(g_paletteRewrites) / saves;
    state.counters["hot_rewrites_per_save"] = double(g_hotRewrites) / saves;
}
BENCHMARK(BM_SaveFullPalette)->Unit(benchmark::kMillisecond)->Iterations(20);

void reopen(sr::palette::PaletteFileState& files) {
    std::string name = "Bench";
    sr::palette::OpenFile(files, sr::testing::TestSettings(), name);
    sr::palette::OpenFileHotJingles(files);
}

// The reference for the reopen: FFmpeg alone opens each file, seeks to the cue point and decodes a
// slot's worth of frames there.
// With range(1) = 0 FFmpeg keeps its defaults, under which a WAV file is probed for a hidden codec over
// its first megabytes; with 1 that probe is decided on the first packet, as the player does.
bool plainOpenAndRead(const std::string& path, bool probeOnce) {
    AVFormatContext* fmt = nullptr;
    AVDictionary* opts = nullptr;
    if (probeOnce)
        av_dict_set(&opts, "max_probe_packets", "1", 0);
    const int rc = avformat_open_input(&fmt, path.c_str(), nullptr, &opts);
    av_dict_free(&opts);
    if (rc < 0)
        return false;
    bool ok = avformat_find_stream_info(fmt, nullptr) >= 0;
    const AVCodec* codec = nullptr;
    const int index = ok ? av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0) : -1;
    AVCodecContext* ctx = index >= 0 ? avcodec_alloc_context3(codec) : nullptr;
    ok = ctx && avcodec_parameters_to_context(ctx, fmt->streams[index]->codecpar) >= 0 &&
         avcodec_open2(ctx, codec, nullptr) >= 0;
    if (ok) {
        const AVStream* st = fmt->streams[index];
        av_seek_frame(fmt, index, av_rescale_q(kCueFrames, AVRational{1, ctx->sample_rate}, st->time_base),
                      AVSEEK_FLAG_BACKWARD);
        AVPacket* pkt = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        int got = 0;
        while (got < kCacheFrames && av_read_frame(fmt, pkt) >= 0) {
            if (pkt->stream_index == index && avcodec_send_packet(ctx, pkt) >= 0)
                while (avcodec_receive_frame(ctx, frame) == 0)
                    got += frame->nb_samples;
            av_packet_unref(pkt);
        }
        av_frame_free(&frame);
        av_packet_free(&pkt);
    }
    avcodec_free_context(&ctx);
    avformat_close_input(&fmt);
    return ok;
}

double cpuMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + t.tv_nsec * 1e-6;
}
double threadCpuMs() {
    return cpuMs(CLOCK_THREAD_CPUTIME_ID);
}
// Every thread of the process: the UI thread with the decode and stretch workers.
double processCpuMs() {
    return cpuMs(CLOCK_PROCESS_CPUTIME_ID);
}

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Waits until a press of every opened slot would sound in its first period from what the workers made
// ready (its cue frames decoded; with `stretchers`, a warm stretcher for a tempo slot's start too, from
// the warm stock); false when that takes longer than 20 s.
bool waitEverySlotCanSound(bool stretchers) {
    const auto t0 = std::chrono::steady_clock::now();
    for (;;) {
        bool all = true;
        for (const auto& j : sr::testing::TestEngine().slotTable.jingles)
            if (j.SlotType == 1 && !sr::audioplat::testing::readyToSound(j.play(), stretchers)) {
                all = false;
                break;
            }
        if (all)
            return true;
        if (msSince(t0) > 20000)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

// range(0): the format (WAV, MP3, Ogg Vorbis, FLAC). Each iteration reopens the palette until every slot
// can sound, and then, alone once the workers are done, reads the same files as the reference does
// (below). The reopen's CPU time is that of the threads doing its work: the UI thread's while it opens the
// streams and the decode workers' until every slot's cue frames are decoded (the thread waiting for that,
// and the stretchers warmed for the stock meanwhile, are left out; process_cpu_ms counts every thread).
// reopen_ms and reopen_cpu_ms are the reopens' medians, floor_ms and floor_cpu_ms the reference's,
// reopen_to_floor and cpu_to_floor the ratios; first_reopen_ms is the first reopen (its slots made from
// nothing) and first_to_floor its ratio; stretchers_ms and stretchers_cpu_ms (every thread) go on until a
// start of every tempo slot would find a warm stretcher too. Iteration time is the reopen's alone.
void BM_ReopenFullPalette(benchmark::State& state) {
    const Format& format = kFormats[state.range(0)];
    Studio studio(format);
    state.SetLabel(format.ext);
    sr::palette::SaveOpenPalette(*studio.paletteFiles, sr::testing::TestSettings(), "Bench");
    std::vector<double> reopens, reopenCpus, uiCpus, workerCpus, processCpus, stretched, stretchedCpus,
        floors, floorCpus;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double cpu0 = processCpuMs(), ui0 = threadCpuMs(),
                     decode0 = sr::audioplat::testing::decodeWorkersCpuMs();
        reopen(*studio.paletteFiles);
        const double uiCpu = threadCpuMs() - ui0;
        const bool decoded = waitEverySlotCanSound(false);
        reopens.push_back(msSince(t0));
        uiCpus.push_back(uiCpu);
        workerCpus.push_back(sr::audioplat::testing::decodeWorkersCpuMs() - decode0);
        reopenCpus.push_back(uiCpu + workerCpus.back());
        processCpus.push_back(processCpuMs() - cpu0);
        if (!decoded || !waitEverySlotCanSound(true)) {
            state.SkipWithError("the slots never became ready to sound");
            return;
        }
        stretched.push_back(msSince(t0));
        stretchedCpus.push_back(processCpuMs() - cpu0);
        state.SetIterationTime(reopens.back() / 1000);
        const auto t1 = std::chrono::steady_clock::now();
        const double cpu1 = threadCpuMs();
        for (const auto& f : studio.files)
            plainOpenAndRead(f, true);
        floors.push_back(msSince(t1));
        floorCpus.push_back(threadCpuMs() - cpu1);
    }
    int opened = 0;
    for (const auto& j : sr::testing::TestEngine().slotTable.jingles)
        opened += j.SlotType == 1 ? 1 : 0;
    state.counters["slots_opened"] = opened;
    const double floor = median(floors), floorCpu = median(floorCpus);
    state.counters["first_reopen_ms"] = reopens.front();
    state.counters["reopen_ms"] = median(reopens);
    state.counters["reopen_cpu_ms"] = median(reopenCpus);
    state.counters["ui_cpu_ms"] = median(uiCpus);
    state.counters["workers_cpu_ms"] = median(workerCpus);
    state.counters["process_cpu_ms"] = median(processCpus);
    state.counters["floor_ms"] = floor;
    state.counters["floor_cpu_ms"] = floorCpu;
    state.counters["first_to_floor"] = reopens.front() / floor;
    state.counters["reopen_to_floor"] = median(reopens) / floor;
    state.counters["cpu_to_floor"] = median(reopenCpus) / floorCpu;
    state.counters["stretchers_ms"] = median(stretched);
    state.counters["stretchers_cpu_ms"] = median(stretchedCpus);
}
BENCHMARK(BM_ReopenFullPalette)
    ->DenseRange(0, 3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_PlainFfmpegOpenAndRead(benchmark::State& state) {
    const Format& format = kFormats[state.range(0)];
    Studio studio(format);
    state.SetLabel(std::string(format.ext) + (state.range(1) ? "" : ", FFmpeg's default probing"));
    int read = 0;
    for (auto _ : state) {
        read = 0;
        for (const auto& f : studio.files)
            read += plainOpenAndRead(f, state.range(1) != 0) ? 1 : 0;
    }
    state.counters["files_read"] = read;
}
BENCHMARK(BM_PlainFfmpegOpenAndRead)
    ->ArgsProduct({{0, 1, 2, 3}, {1}})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// range(0): milliseconds between the end of the reopen and the press. Iteration time is clPlay's alone.
void BM_PressTempoSlotAfterReopen(benchmark::State& state) {
    Studio studio;
    sr::palette::SaveOpenPalette(*studio.paletteFiles, sr::testing::TestSettings(), "Bench");
    sr::audioplat::testing::captureOutput(1, true);
    double worstMs = 0, worstCpuMs = 0;
    int soundedFirst = 0, presses = 0;
    for (auto _ : state) {
        reopen(*studio.paletteFiles);
        std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0)));
        std::int16_t velocity = -1;
        const double cpu0 = threadCpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        sr::audio::clPlay(sr::testing::TestEngine(), 0, velocity);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        worstCpuMs = std::max(worstCpuMs, threadCpuMs() - cpu0);
        state.SetIterationTime(ms / 1000);
        worstMs = std::max(worstMs, ms);
        sr::audioplat::testing::takeOutput(1);
        sr::audioplat::testing::step(256);
        const auto out = sr::audioplat::testing::takeOutput(1);
        bool sound = false;
        for (float v : out)
            sound = sound || std::fabs(v) > 1e-6f;
        soundedFirst += sound ? 1 : 0;
        ++presses;
        auto& j = sr::testing::TestEngine().slotTable.jingles[0];
        BASS_ChannelStop(j.play());
        j.setState(sr::audio::kPlayIdle);
    }
    sr::audioplat::testing::captureOutput(1, false);
    state.counters["clPlay_worst_ms"] = worstMs;
    state.counters["clPlay_worst_cpu_ms"] = worstCpuMs; // wall time less what a loaded machine preempts
    state.counters["sounded_in_first_period"] = presses ? double(soundedFirst) / presses : 0;
}
BENCHMARK(BM_PressTempoSlotAfterReopen)
    ->Arg(1)
    ->Arg(50)
    ->Arg(250)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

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

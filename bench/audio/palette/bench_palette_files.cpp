// Saving and reopening a full palette: 96 buttons and 24 hot jingles with every key set.
//  - the time of one save (CloseFile with the hot jingles), and the rewrites of each file per save
//    (target: one each);
//  - the time to reopen the palette and the hot jingles from local files.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <atomic>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "audio/audio_devices.h"
#include "audio/jingle_slot.h"
#include "audio/palette_links.h"
#include "audio/palette_open.h"
#include "audio/palette_save.h"
#include "core/config/run_state.h"
#include "core/config/settings_defaults.h"
#include "core/config/settings_values.h"
#include "core/program_folder.h"
#include "core/vb_convert.h"
#include "platform/audio/audio_testing.h"
#include "platform/os/atomic_file.h"

namespace {

constexpr int kRate = 44100;

// Atomic, so the counts stay right even if the hook is called from a thread other than the
// benchmark's.
std::atomic<int> g_paletteRewrites{0}, g_hotRewrites{0};

// Counts a rewrite only when the target equals the run state's path character for character.
// Another spelling of the same path would not be counted, and other files are ignored. It returns
// true whatever the target.
bool countRewrite(const std::string&, const std::string& target) {
    if (target == sr::config::runState().PaletteIniPath)
        ++g_paletteRewrites;
    if (target == sr::config::runState().HotJinglesIniPath)
        ++g_hotRewrites;
    return true;
}

// Writes a 16-bit stereo PCM WAV with a 44-byte header, 4 bytes to a frame. For 0.5 s that is
// 22050 frames and 88200 data bytes, and the RIFF size field holds 36 more, 88236. Numbers are
// written in the machine's own byte order, so a valid file needs a little-endian host.
void writeTone(const std::string& path, double seconds, double frequency) {
    const auto frames = std::uint32_t(seconds * kRate);
    const std::uint32_t bytes = frames * 4;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    auto u32 = [&f](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&f](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(kRate);
    u32(kRate * 4);
    u16(4);
    u16(16);
    f.write("data", 4);
    u32(bytes);
    std::vector<std::int16_t> samples(std::size_t(frames) * 2);
    // Left and right get the same sample. The peak of 16000 is under half of the 16-bit range, so
    // the rounded value always fits.
    for (std::uint32_t i = 0; i < frames; ++i)
        samples[2 * i] = samples[2 * i + 1] =
            std::int16_t(std::lround(16000 * std::sin(2 * M_PI * frequency * i / kRate)));
    f.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * 2));
}

// A program folder whose 120 slots each hold a file of their own with every key set.
struct Studio {
    QTemporaryDir dir;
    std::string folder = dir.path().toStdString();

    Studio() {
        sr::SetNumberFormat({".", ","});
        sr::SetProgramFolder(folder);
        auto& s = sr::config::settings();
        sr::config::applyDefaults(s, false);
        s.JinglesRows = 8;
        s.JinglesCols = 12;
        sr::config::deriveGrid(s);
        s.DeviceSingleActive = 0;
        s.AutoMix = 0;
        s.ImportFiles = 0;
        auto& run = sr::config::runState();
        run.programFolder = folder;
        run.PaletteIniPath = folder + "/palette.ini";
        run.HotJinglesIniPath = folder + "/HotJingles.ini";
        sr::Slots().JButtonExists.fill(1);
        sr::Graph().OutDevice = {1, 0};
        sr::SetupMixers();
        // An empty callback keeps the link callable while no events are pumped.
        sr::PalLinks().DoEvents = [] {};
        for (int slot = 0; slot < sr::kSlotCount; ++slot) {
            const std::string file = folder + "/jingle " + std::to_string(slot) + ".wav";
            writeTone(file, 0.5, 220 + slot);
            // The slots are filled in memory only. The constructor writes no ini file, so a
            // benchmark that reads the palette back has to save it first.
            auto& j = sr::Jingles()[std::size_t(slot)];
            j.Path = file;
            j.Volm = 90;
            j.AutoDuck = 2;
            j.NoAutomix = j.NoTrigDuck = 1;
            j.Loop = j.Seq = 1;
            j.LoopIn = 400.5;
            j.LoopOut = 40000;
            j.FadeOut.store(250);
            j.LogFadeOut = j.LoopFadeOut = 1;
            j.BTNCol = "#336699";
            j.PlayMod = 3;
            j.CueStart = 4000;
            j.StopPos = 80000;
            j.BaseFreq = kRate;
            j.FXV = "1,2,3,-1,-2,-3,0,20,5,44100,1";
        }
    }
    // Frees the slots' streams before BASS is shut down; the temporary folder is removed after
    // that, when dir is destroyed.
    ~Studio() {
        for (auto& j : sr::Jingles())
            BASS_StreamFree(j.play());
        sr::FreeBASS();
    }
};

void BM_SaveFullPalette(benchmark::State& state) {
    Studio studio;
    // The counters are cleared and the hook set after Studio is built, so only the timed saves are
    // counted. With 20 iterations, 20 rewrites of a file report 1.0 per save and 40 would report
    // 2.0.
    g_paletteRewrites = g_hotRewrites = 0;
    sr::testing::SetBeforeRenameHook(countRewrite);
    int saves = 0;
    for (auto _ : state) {
        sr::SaveOpenPalette("Bench");
        ++saves;
    }
    // Without this the hook would stay installed for the saves of later benchmarks.
    sr::testing::SetBeforeRenameHook(nullptr);
    state.counters["palette_rewrites_per_save"] = double(g_paletteRewrites) / saves;
    state.counters["hot_rewrites_per_save"] = double(g_hotRewrites) / saves;
}
BENCHMARK(BM_SaveFullPalette)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ReopenFullPalette(benchmark::State& state) {
    Studio studio;
    // One untimed save creates the files that the loop reads.
    sr::SaveOpenPalette("Bench");
    for (auto _ : state) {
        // A new string for each pass, so that nothing done to it in one pass can reach the next.
        std::string name = "Bench";
        sr::OpenFile(name);
        sr::OpenFileHotJingles();
    }
    // Counted once, after the last pass. It shows how many slots the measured time really covers:
    // a fast result with a low count is not a full reopen.
    int opened = 0;
    for (const auto& j : sr::Jingles())
        opened += j.SlotType == 1 ? 1 : 0;
    state.counters["slots_opened"] = opened;
}
BENCHMARK(BM_ReopenFullPalette)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    // The platform variable is set before the application object exists, and the clock and
    // hardware switches before a benchmark's Studio sets up the mixers.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    sraudio::testing::useManualClock(true);
    sraudio::testing::setHardwareEnabled(false);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

/*
 * Builds a throwaway program folder on disk, points the engine's test state at it, and leaves a
 * benchmark to open the slots. Constructing Studio applies settings, sets up the mixers, then
 * writes a tone file and an ini entry for each slot. No slot is opened until openAll runs, which
 * needs those ini paths in place. The settings, run state and engine are reached through shared
 * test accessors, so the setup acts on state outside the object.
 */
#pragma once
// A program folder for the engine's benchmarks: a palette of 96 buttons and 24 hot jingles, every one a
// 3 s tone file of its own, opened on the silent device's manual clock.
#include <QTemporaryDir>
#include <string>

#include "audio/audio_devices.h"
#include "audio/engine_links.h"
#include "audio/fx_updates.h"
#include "audio/jingle_slot.h"
#include "audio/slot_load.h"
#include "core/cimpulse.h"
#include "core/config/run_state.h"
#include "core/config/settings_defaults.h"
#include "core/config/settings_values.h"
#include "core/program_folder.h"
#include "core/vb_convert.h"
#include "platform/audio/bass_api.h"
#include "tests/support/fresh_engine_state.h"
#include "tests/support/headless_views.h"
#include "tests/support/test_engine_links.h"
#include "tests/support/wav_file.h"

namespace sr::bench {

inline constexpr int kRate = 44100;
inline constexpr int kPeriod = 256;

inline void writeTone(const std::string& path, double seconds, double frequency) {
    sr::test::WriteToneWav(path, seconds, frequency, 16000.0 / 32767, kRate);
}

struct Studio {
    // The state the engine runs on, the benchmark's own.
    sr::testing::FreshEngineStates engineStates;
    QTemporaryDir dir;
    // Initialised from dir, so dir has to stay declared above it.
    std::string folder = dir.path().toStdString();
    // No window above the engine: plain links, and buttons and meters that paint nothing.
    sr::testing::ScopedEngineLinks<sr::testing::PlainEngineLinks> engineLinks;
    sr::test::NoViews views;

    // `fxv`: every slot's effect settings (the palette's FXV_ key; empty: none).
    explicit Studio(const std::string& fxv = {}) {
        views.Bind();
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
        auto& run = sr::testing::runState();
        run.programFolder = folder;
        run.PaletteIniPath = folder + "/palette.ini";
        run.HotJinglesIniPath = folder + "/HotJingles.ini";
        sr::testing::TestEngine().slotTable.arrays.JButtonExists.fill(1);
        // The output device is chosen before SetupMixers runs.
        sr::testing::TestEngine().graph.OutDevice = {1, 0};
        sr::audio::SetupMixers(*engineStates.engineShared);
        sr::cImpulse palette(run.PaletteIniPath), hot(run.HotJinglesIniPath);
        for (int slot = 0; slot < sr::audio::kSlotCount; ++slot) {
            const std::string file = folder + "/jingle " + std::to_string(slot) + ".wav";
            // The pitch rises by 1 Hz per slot, from 220 Hz at slot 0 to 315 Hz at slot 95, so no
            // two files hold the same sound.
            writeTone(file, 3, 220 + slot);
            const bool hotSlot = slot >= sr::audio::kHotSlotBase;
            sr::cImpulse& ini = hotSlot ? hot : palette;
            const std::string section = hotSlot ? "HotJingles" : "Bench";
            // Hot jingles are numbered from zero in their own ini: slot kHotSlotBase is written as
            // Path_0 under HotJingles, while a palette slot keeps its slot number.
            const std::string n = std::to_string(hotSlot ? slot - sr::audio::kHotSlotBase : slot);
            ini.WriteValue("Path_" + n, 0, section, "", file);
            if (!fxv.empty())
                ini.WriteValue("FXV_" + n, 0, section, "", fxv);
        }
    }
    // Streams are freed before BASS itself. The members go after this body, so the temporary
    // folder is deleted only once the streams on its files have been freed.
    ~Studio() {
        for (auto& j : sr::testing::TestEngine().slotTable.jingles)
            BASS_StreamFree(j.play());
        sr::audio::FreeBASS(*engineStates.engineShared);
    }
    void openAll() {
        for (int slot = 0; slot < sr::audio::kSlotCount; ++slot) {
            const bool hotSlot = slot >= sr::audio::kHotSlotBase;
            // Names come first for each slot, then its streams. The section has to match the one
            // the constructor wrote the slot's Path_ key under.
            sr::audio::openNames(sr::testing::runState(), sr::testing::TestEngine(), std::int16_t(slot),
                                 hotSlot ? "HotJingles" : "Bench", hotSlot ? -1 : 0);
            sr::audio::openStreams(sr::testing::TestEngine(), std::int16_t(slot));
        }
    }
};

} // namespace sr::bench

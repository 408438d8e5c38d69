#pragma once
// Test fixture for the audio engine: a private program folder with palette files, the silent device on
// the manual clock with the null output as main device, the output captured, and tone files made here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "audio/audio_devices.h"
#include "audio/device_lists.h"
#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "audio/late_periods.h"
#include "audio/level_meters.h"
#include "audio/slot_load.h"
#include "core/config/run_state.h"
#include "core/config/settings_defaults.h"
#include "core/config/settings_values.h"
#include "core/status_icon.h"
#include "platform/audio/audio_testing.h"
#include "tests/core/core_fixture.h"
#include "tests/core/qt_app_env.h"
#include "tests/support/fresh_engine_state.h"
#include "tests/support/fresh_state.h"
#include "tests/support/headless_views.h"
#include "tests/support/test_engine_links.h"
#include "tests/support/wav_file.h"

namespace sr::testing {

inline constexpr int kRate = 44100;

// A 16-bit PCM WAV file of a sine tone (or silence with amplitude 0).
inline void WriteTone(const std::string& path, double seconds, double frequency = 440, double amplitude = 0.5,
                      int rate = kRate, int channels = 2) {
    test::WriteToneWav(path, seconds, frequency, amplitude, rate, channels);
}

// A file of one constant sample value: its level reads exactly as that value.
inline void WriteConstant(const std::string& path, double seconds, double value, int rate = kRate) {
    test::WriteConstantWav(path, seconds, value, rate);
}

// The status icon as ErrDisp leaves it.
class RecordingStatusIcon : public StatusIconView {
public:
    std::string glyph, tooltip;
    bool visible = false;
    void SetStatusCharacter(const std::string& c) override { glyph = c; }
    void SetStatusBackToPlayingColor() override {}
    void SetStatusTooltip(const std::string& t) override { tooltip = t; }
    void SetStatusVisible(bool v) override { visible = v; }
    void HidePlayModeLabels() override {}
    void StartSaveTimer() override {}
};

// What a test hands the engine's procedures of its own: a late-period watch.
struct FreshEngineState {
    audio::LatePeriodWatch latePeriods;
};

class EngineFixture : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        static const bool once = [] {
            sr::audioplat::testing::useManualClock(true);
            sr::audioplat::testing::setHardwareEnabled(false);
            return true;
        }();
        (void)once;
        auto& s = sr::testing::TestSettings();
        config::PlainLoadHooks plainLoad;
        config::applyDefaults(s, sr::testing::runState(), false, plainLoad);
        s.JinglesRows = 6;
        s.JinglesCols = 8;
        config::deriveGrid(s);
        s.DeviceSingleActive = 0;
        s.DeviceVolume[0] = s.DeviceVolume[1] = 100;
        s.AutoMix = 0;
        s.Autorepeat = s.Touch = 0;
        auto& run = sr::testing::runState();
        run.programFolder = dir.path();
        run.PaletteIniPath = dir.file("palette.ini");
        run.HotJinglesIniPath = dir.file("HotJingles.ini");
        views.Bind();
        sr::testing::TestEngine().slotTable.arrays.JButtonExists.fill(1);
        // A restart's plain sleep lets the audio run on, as the real clock would.
        engineLinks.after = [this](int ms, std::function<void()> then) {
            Render(ms);
            then();
        };
        captured.clear();
    }
    void TearDown() override {
        views.Unbind();
        for (auto& j : sr::testing::TestEngine().slotTable.jingles) {
            BASS_StreamFree(j.play());
            j.setPlay(0);
            j.setSource(0);
        }
        audio::FreeBASS(*engineShared);
        CoreFixture::TearDown();
    }

    // Mixer mode with the null output as the main device and no auxiliary output.
    void StartGraph() {
        sr::testing::TestEngine().graph.OutDevice = {1, 0};
        audio::SetupMixers(*engineShared);
        sr::audioplat::testing::captureOutput(1, true);
    }

    // Advances the clock by `ms` and keeps what the main output rendered.
    void Render(double ms) {
        sr::audioplat::testing::step(std::int64_t(std::llround(ms * kRate / 1000.0)));
        auto out = sr::audioplat::testing::takeOutput(1);
        captured.insert(captured.end(), out.begin(), out.end());
    }
    double NowMs() const { return double(captured.size() / 2) * 1000.0 / kRate; }

    // Peak of the captured output (both channels) between two times in ms.
    double Peak(double fromMs, double toMs) const {
        const auto a = std::size_t(fromMs * kRate / 1000.0) * 2;
        const auto b = std::min(captured.size(), std::size_t(toMs * kRate / 1000.0) * 2);
        double peak = 0;
        for (std::size_t i = a; i < b; ++i)
            peak = std::max(peak, double(std::fabs(captured[i])));
        return peak;
    }
    double Rms(double fromMs, double toMs) const {
        const auto a = std::size_t(fromMs * kRate / 1000.0) * 2;
        const auto b = std::min(captured.size(), std::size_t(toMs * kRate / 1000.0) * 2);
        double sum = 0;
        for (std::size_t i = a; i < b; ++i)
            sum += double(captured[i]) * captured[i];
        return b > a ? std::sqrt(sum / double(b - a)) : 0;
    }

    // Writes palette keys (section "Test") for button `n`.
    void Key(int n, const std::string& stem, const std::string& value, const std::string& section = "Test") {
        cImpulse ini(sr::testing::runState().PaletteIniPath);
        ini.WriteValue(stem + std::to_string(n), 0, section, "", value);
    }
    // A tone file in the program folder, assigned to button `slot` and loaded.
    std::string LoadTone(int slot, double seconds, const std::string& name = "tone.wav",
                         double amplitude = 0.5) {
        const std::string path = dir.file(name);
        WriteTone(path, seconds, 440, amplitude);
        Key(slot, "Path_", path);
        Load(slot);
        return path;
    }
    void Load(int slot) {
        audio::openNames(sr::testing::runState(), sr::testing::TestEngine(), std::int16_t(slot), "Test", 0);
        audio::openStreams(sr::testing::TestEngine(), std::int16_t(slot));
    }
    audio::JingleSlot& J(int slot) { return sr::testing::TestEngine().slotTable.jingles[std::size_t(slot)]; }
    std::uint32_t Bytes(double seconds) const { return std::uint32_t(seconds * kRate) * 4; } // 16-bit stereo

    std::vector<float> captured;
    FreshEngineShared engineShared;
    FreshEngineState freshEngine; // the late-period watch
    test::HeadlessViews views;    // the buttons, meters and device lists the engine paints
    TestEngineLinks engineLinks;  // what the engine calls upward
};

} // namespace sr::testing

#pragma once
// The engine's plain links, and the same with hooks a test sets, installed for a test's lifetime over the
// ones before. Header only: tests that link the engine include it.
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>

#include "audio/engine_links.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/status_icon.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_engine_state.h"
#include "tests/support/installing.h"

namespace sr::testing {

// Where no window runs: nothing above is called, a restart's fade runs on a timer, texts come from the
// language file, failures go to the status icon and VU channels swap in the settings.
class PlainEngineLinks : public audio::EngineLinks {
public:
    void MIDIOut(const std::string&, std::int32_t) override {}
    void ConsoleTrace(const std::string&) override {}
    void ClearIdleClock() override {}
    void StartAutoMixStreamTimer(int) override {}
    void After(int ms, std::function<void()> then) override {
        QTimer::singleShot(ms, Qt::PreciseTimer, std::move(then));
    }
    void ChangeVUchan() override {
        auto& s = sr::testing::TestSettings();
        s.VUchan = s.VUchan == 0 ? 1 : 0;
    }
    void ListPlayStreams() override {}
    void AudioError(const std::string& text) override { Error_(text); }
    void PaletteError(const std::string& palette, const std::string& text) override {
        PaletteError_(palette, text);
    }
    void OutputFailed(std::uint8_t output, const audio::OutputFailureInfo& f) override {
        Error_(OutputFailureText(output != 0, f.device, f.code, f.playingOn), f.code);
    }
    void OutputLost(std::uint8_t output, const std::string& device, bool back) override {
        OutputLost_(output != 0, device, back);
    }
    void EqGainSet(int, float) override {}
    void ReadKeyModifiers() override {}
    void PlaylistMarker(int, const std::string&) override {}
    void PressHeldBack() override {}
};

// Links held by the test's innermost engine (a test makes its own before its links) for the object's
// lifetime; the ones before come back after it.
template <class Links>
using ScopedEngineLinks =
    Holding<audio::EngineLinks, audio::EngineShared, InnermostTestEngine, &audio::EngineShared::links, Links>;

struct TestEngineLinks : ScopedEngineLinks<PlainEngineLinks> {
    void MIDIOut(const std::string& message, std::int32_t port) override {
        if (midiOut)
            midiOut(message, port);
    }
    void ClearIdleClock() override {
        if (clearIdleClock)
            clearIdleClock();
    }
    void StartAutoMixStreamTimer(int ms) override {
        if (startAutoMixStreamTimer)
            startAutoMixStreamTimer(ms);
    }
    void After(int ms, std::function<void()> then) override {
        if (after)
            after(ms, std::move(then));
        else
            PlainEngineLinks::After(ms, std::move(then));
    }
    void ListPlayStreams() override {
        if (listPlayStreams)
            listPlayStreams();
    }
    void AudioError(const std::string& text) override {
        if (audioError)
            audioError(text);
        else
            PlainEngineLinks::AudioError(text);
    }
    void PaletteError(const std::string& palette, const std::string& text) override {
        if (paletteError)
            paletteError(palette, text);
        else
            PlainEngineLinks::PaletteError(palette, text);
    }
    void EqGainSet(int band, float gain) override {
        if (eqGainSet)
            eqGainSet(band, gain);
    }
    void PlaylistMarker(int slot, const std::string& playlistId) override {
        if (playlistMarker)
            playlistMarker(slot, playlistId);
    }
    void PressHeldBack() override {
        if (pressHeldBack)
            pressHeldBack();
    }

    std::function<void(const std::string&, std::int32_t)> midiOut;
    std::function<void()> clearIdleClock, listPlayStreams, pressHeldBack;
    std::function<void(int)> startAutoMixStreamTimer;
    std::function<void(int, std::function<void()>)> after;
    std::function<void(const std::string&)> audioError;
    std::function<void(const std::string&, const std::string&)> paletteError;
    std::function<void(int, const std::string&)> playlistMarker;
    std::function<void(int, float)> eqGainSet;
};

} // namespace sr::testing

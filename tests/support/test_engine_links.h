#pragma once
// The engine's plain links for a test, installed for its lifetime. A test sets the hooks it watches; the
// others keep the plain behaviour. Header only: tests that link the engine include it.
#include <cstdint>
#include <functional>
#include <string>

#include "audio/engine_links.h"

namespace sr::testing {

struct TestEngineLinks : audio::PlainEngineLinks {
    TestEngineLinks() { audio::InstallEngineLinks(this); }
    ~TestEngineLinks() override {
        if (&audio::engineLinks() == this)
            audio::InstallEngineLinks(nullptr);
    }
    TestEngineLinks(const TestEngineLinks&) = delete;
    TestEngineLinks& operator=(const TestEngineLinks&) = delete;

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
            audio::PlainEngineLinks::After(ms, std::move(then));
    }
    std::string LanguageText(const std::string& key) override {
        return languageText ? languageText(key) : audio::PlainEngineLinks::LanguageText(key);
    }
    void ListPlayStreams() override {
        if (listPlayStreams)
            listPlayStreams();
    }
    void AudioError(const std::string& text) override {
        if (audioError)
            audioError(text);
        else
            audio::PlainEngineLinks::AudioError(text);
    }
    void SetEqLabel(int band, const std::string& text) override {
        if (setEqLabel)
            setEqLabel(band, text);
    }
    void PlaylistMarker(int slot, const std::string& playlistId) override {
        if (playlistMarker)
            playlistMarker(slot, playlistId);
    }

    std::function<void(const std::string&, std::int32_t)> midiOut;
    std::function<void()> clearIdleClock, listPlayStreams;
    std::function<void(int)> startAutoMixStreamTimer;
    std::function<void(int, std::function<void()>)> after;
    std::function<std::string(const std::string&)> languageText;
    std::function<void(const std::string&)> audioError;
    std::function<void(int, const std::string&)> setEqLabel, playlistMarker;
};

} // namespace sr::testing

#pragma once
// Fresh state objects of the engine: the values it shares with the windows, with the slot table, the
// device graph, the meters and the effects' records, for audio/ and the layers above.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "audio/audio_devices.h"
#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "tests/support/fresh_core_state.h"

namespace sr::testing {

// The engines the live FreshEngineShared objects made, the innermost last.
inline std::vector<audio::EngineShared*>& testEngines() {
    static std::vector<audio::EngineShared*> engines;
    return engines;
}
// The innermost engine a test made, or nullptr.
inline audio::EngineShared* InnermostTestEngine() {
    return testEngines().empty() ? nullptr : testEngines().back();
}
// Whether `engine` is one a live FreshEngineShared made.
inline bool TestEngineAlive(const audio::EngineShared* engine) {
    const auto& e = testEngines();
    return std::find(e.begin(), e.end(), engine) != e.end();
}
// The same for the helpers that take no engine and hand it in (a fixture's, else the run's); none ends
// the test.
inline audio::EngineShared& TestEngine() {
    audio::EngineShared* engine = InnermostTestEngine();
    if (engine == nullptr) {
        std::fprintf(stderr, "no engine: the test makes no FreshEngineShared\n");
        std::abort();
    }
    return *engine;
}
// The places a test object keeps the engine it hands in (the palette files' state): each follows the
// innermost engine as FreshEngineShared objects come and go.
inline std::vector<audio::EngineShared**>& engineFollowers() {
    static std::vector<audio::EngineShared**> followers;
    return followers;
}
inline void FollowTestEngine(audio::EngineShared** place) {
    *place = InnermostTestEngine();
    engineFollowers().push_back(place);
}
inline void UnfollowTestEngine(audio::EngineShared** place) {
    auto& f = engineFollowers();
    f.erase(std::remove(f.begin(), f.end(), place), f.end());
}

// A test's engine, pointed at the test's settings (FreshSettings) while it lives; the test's helpers hand
// the innermost one in.
class FreshEngineShared {
public:
    FreshEngineShared() {
        FollowSettings(&m_shared.settings);
        testEngines().push_back(&m_shared);
        moved();
    }
    ~FreshEngineShared() {
        auto& e = testEngines();
        e.erase(std::remove(e.begin(), e.end(), &m_shared), e.end());
        UnfollowSettings(&m_shared.settings);
        moved();
    }
    FreshEngineShared(const FreshEngineShared&) = delete;
    FreshEngineShared& operator=(const FreshEngineShared&) = delete;
    audio::EngineShared& operator*() { return m_shared; }
    audio::EngineShared* operator->() { return &m_shared; }

private:
    static void moved() {
        for (audio::EngineShared** place : engineFollowers())
            *place = InnermostTestEngine();
    }
    audio::EngineShared m_shared;
};

// Every state object the engine runs on, with the settings it reads (the benchmarks' studios).
struct FreshEngineStates {
    FreshSettingsAndPaths settings;
    FreshEngineShared engineShared;
};

} // namespace sr::testing

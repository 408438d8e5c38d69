#pragma once
// Fresh state objects of core/: the settings (which a test hands in), the run's paths and the error
// handler's state (tests of core/ and every layer above).
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/error_trap_state.h"
#include "core/installed.h"
#include "tests/support/fresh_state.h"

#include <algorithm>
#include <vector>

namespace sr::testing {

// The settings of the innermost FreshSettings alive, none outside one. The program installs no settings:
// app/ hands its one object to each entry, and a test hands this one in its place.
inline config::Settings*& aliveSettings() {
    static config::Settings* alive = nullptr;
    return alive;
}
inline config::Settings* AliveSettings() {
    return aliveSettings();
}
// What a test hands the code it drives; without a FreshSettings alive it ends the test naming the object,
// as the program's entries do when handed none.
inline config::Settings& TestSettings() {
    return Handed(aliveSettings());
}

// The places a test object keeps the settings it reads (the engine's shared values); each follows the
// settings a FreshSettings makes current and the ones it gives back, so the two may nest in any order.
inline std::vector<config::Settings**>& settingsFollowers() {
    static std::vector<config::Settings**> followers;
    return followers;
}
inline void FollowSettings(config::Settings** place) {
    *place = aliveSettings();
    settingsFollowers().push_back(place);
}
inline void UnfollowSettings(config::Settings** place) {
    auto& f = settingsFollowers();
    f.erase(std::remove(f.begin(), f.end(), place), f.end());
}

class FreshSettings {
public:
    FreshSettings() : m_before(aliveSettings()) { makeCurrent(&m_state); }
    ~FreshSettings() { makeCurrent(m_before); }
    FreshSettings(const FreshSettings&) = delete;
    FreshSettings& operator=(const FreshSettings&) = delete;
    config::Settings& operator*() { return m_state; }
    config::Settings* operator->() { return &m_state; }

private:
    static void makeCurrent(config::Settings* s) {
        aliveSettings() = s;
        for (config::Settings** place : settingsFollowers())
            *place = s;
    }
    config::Settings* m_before;
    config::Settings m_state;
};
// The run state a test hands the code it tests: the innermost FreshRunState's (nullptr without one). The
// program has no such place; app/ hands its own everywhere.
inline config::RunState*& testRunStatePlace() {
    static config::RunState* run = nullptr;
    return run;
}
// The test's run state; none made ends the test naming it, as a missing one does in the program.
inline config::RunState& runState() {
    return Handed(testRunStatePlace());
}
// The same for the places that keep the run state they read (the palette files' state, the MIDI
// tables): each follows the run state a FreshRunState makes current and the one it gives back.
inline std::vector<const config::RunState**>& runStateFollowers() {
    static std::vector<const config::RunState**> followers;
    return followers;
}
inline void FollowRunState(const config::RunState** place) {
    *place = testRunStatePlace();
    runStateFollowers().push_back(place);
}
inline void UnfollowRunState(const config::RunState** place) {
    auto& f = runStateFollowers();
    f.erase(std::remove(f.begin(), f.end(), place), f.end());
}

class FreshRunState {
public:
    FreshRunState() : m_before(testRunStatePlace()) { install(&m_state); }
    ~FreshRunState() { install(m_before); }
    FreshRunState(const FreshRunState&) = delete;
    FreshRunState& operator=(const FreshRunState&) = delete;
    config::RunState& operator*() { return m_state; }
    config::RunState* operator->() { return &m_state; }

private:
    static void install(config::RunState* r) {
        testRunStatePlace() = r;
        for (const config::RunState** place : runStateFollowers())
            *place = r;
    }
    config::RunState* m_before;
    config::RunState m_state;
};
using FreshErrorTrap = Fresh<ErrorTrapState, InstallErrorTrapState, InstalledErrorTrapState>;

// The settings values and the data files' paths, which nearly every subsystem reads.
struct FreshSettingsAndPaths {
    FreshSettings settings;
    FreshRunState runState;
};

} // namespace sr::testing

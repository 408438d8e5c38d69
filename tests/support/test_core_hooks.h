#pragma once
// Core's readings of the program for a test: the defaults core reads without an implementation, each a
// value the test may set, set in the error handler's state for the test object's lifetime.
#include <QDateTime>
#include <string>

#include "core/core_hooks.h"
#include "core/error_trap_state.h"
#include "tests/support/installing.h"

namespace sr::testing {

inline CoreHooks*& coreHooksPlace() {
    return errorTrapState().hooks;
}

struct TestCoreHooks : Linking<CoreHooks, coreHooksPlace> {
    bool errorLogOn() override { return logOn; }
    bool alwaysOnTop() override { return onTop; }
    bool autoSave() override { return autoSaveOn; }
    bool minimalView() override { return minimalViewOn; }
    std::string language() override { return languageName; }
    std::string durationPrefix() override { return prefix; }
    std::string durationSuffix() override { return suffix; }
    std::string versionSuffix() override { return version; }
    std::string siteUrl() override { return site; }
    int lastAudioErrorCode() override { return audioError; }
    QDateTime now() override { return clock.isValid() ? clock : QDateTime::currentDateTime(); }

    bool logOn = false;
    bool onTop = false;
    bool autoSaveOn = false;
    bool minimalViewOn = false;
    std::string languageName = "English";
    std::string prefix;
    std::string suffix;
    std::string version;
    std::string site;
    int audioError = 0;
    QDateTime clock; // invalid: the system clock
};

} // namespace sr::testing

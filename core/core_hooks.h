#pragma once
// What core's services read from the subsystems above them (the loaded settings, start-up's values,
// the audio layer's last error, the clock). Start-up binds these once the settings are loaded; until
// then the defaults below apply (log off, not on top, no suffix, the system clock).
//
// Thread contract: bound on the user-interface thread before other threads start; read on the
// user-interface thread only.
#include <QDateTime>
#include <functional>
#include <string>

namespace sr {

struct CoreHooks {
    std::function<bool()> errorLogOn;            // setting ErrorLog is non-zero
    std::function<bool()> alwaysOnTop;           // setting AlwaysOnTop is 1
    std::function<bool()> autoSave;              // setting AutoSave is 1
    std::function<bool()> minimalView;           // setting MinimalView is 1
    std::function<std::string()> language;       // setting Language
    std::function<std::string()> durationPrefix; // text before "duration" in JDispDurationEncap
    std::function<std::string()> durationSuffix; // text after it
    std::function<std::string()> versionSuffix;  // "" for a release, " PR" for a pre-release
    std::function<std::string()> siteUrl;        // the product site
    std::function<int()> lastAudioErrorCode;     // the audio layer's BASS_ErrorGetCode
    std::function<QDateTime()> now;              // local time for logs and reports
};

// The program's hooks; every member is set (to a default) on first use.
CoreHooks& Hooks();

// Convenience readers that fall back to the defaults when a hook was cleared.
bool ErrorLogOn();
bool AlwaysOnTopOn();
std::string LanguageName();
QDateTime Now();

} // namespace sr

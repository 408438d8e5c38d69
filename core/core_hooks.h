#pragma once
// What core's services read from the subsystems above them (the loaded settings, start-up's values,
// the audio layer's last error, the clock). The program implements it; until it is installed core reads
// the defaults (log off, not on top, English, no frame, no suffix, no site, no audio error, the system
// clock), as unit tests of core's services do.
//
// Thread contract: installed on the user-interface thread before other threads start; read on the
// user-interface thread only.
#include <QDateTime>
#include <string>

namespace sr {

class CoreHooks {
public:
    virtual ~CoreHooks() = default;
    virtual bool errorLogOn() = 0;            // setting ErrorLog is non-zero
    virtual bool alwaysOnTop() = 0;           // setting AlwaysOnTop is 1
    virtual bool autoSave() = 0;              // setting AutoSave is 1
    virtual bool minimalView() = 0;           // setting MinimalView is 1
    virtual std::string language() = 0;       // setting Language
    virtual std::string durationPrefix() = 0; // text before "duration" in JDispDurationEncap
    virtual std::string durationSuffix() = 0; // text after it
    virtual std::string versionSuffix() = 0;  // "" for a release, " PR" for a pre-release
    virtual std::string siteUrl() = 0;        // the product site
    virtual int lastAudioErrorCode() = 0;     // the audio layer's BASS_ErrorGetCode
    virtual QDateTime now() = 0;              // local time for logs and reports
};

// The implementation the error handler's state holds (ErrorTrapState::hooks, set by the assembly), or the
// defaults.
CoreHooks& coreHooks();

// Shorthands of the readers used most.
bool ErrorLogOn();
bool AlwaysOnTopOn();
std::string LanguageName();
QDateTime Now();

} // namespace sr

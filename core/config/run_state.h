#pragma once
// Program-wide values that start-up sets and the settings code reads: the program folder, the data
// file paths, the reset flag, start-up's progress flags, the support site, the audio library's version,
// the main window's monitor origin and the few starting values the settings load depends on.
// UI thread only.
#include <cstdint>
#include <string>

#include "core/cimpulse.h"

namespace sr::config {

struct RunState {
    std::string programFolder;     // without a trailing separator
    uint8_t ResettingSettings = 0; // 1 while Reset settings runs start-up again
    int16_t StartupDone = 0;       // -1 once start-up has reached its end with a main window
    uint8_t MainNotReady = 0;      // 1 while start-up builds the main window and after its unload
    std::string DefaultLabelFont = "MS Sans Serif";
    long long SRiniTimeNs = 0; // modification time of sr.ini right after start-up bound it
    // The support site: the product's, a development build's, or the https address sr.ini's "SiteUrl" names.
    std::string SiteUrl;
    std::string BassVersion; // the audio library file's version, as start-up read it
    // The origin of the monitor the main window is on, in twips: its stored place is kept from there.
    int32_t MonitorOriginLeft = 0, MonitorOriginTop = 0;

    std::string SRiniPath, AccountIniPath, PaletteIniPath, HotJinglesIniPath, LanguageIniPath;
    std::string MIDIiniPath, DISPpresetsPath, VUpresetsPath, FXpresetsPath;

    // sr.ini (section "Settings") and account.ini (section "SupportForumAccount"), bound with the paths.
    cImpulse SRini, AccountIni;
};

// programFolder joined with `name` by the native separator.
std::string inProgramFolder(const RunState& run, const std::string& name);

} // namespace sr::config

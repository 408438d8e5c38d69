#pragma once
// The entry points of other subsystems that start-up calls. Each subsystem fills in its own when it
// starts; until then a hook does the least the program needs and nothing that fakes a result.
// UI thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace sr::startup {

// A monitor of the monitor table in twips, in the desktop's order (the stored "Monitor" key indexes it).
struct MonitorRect {
    double left = 0, top = 0, width = 0, height = 0;
};

struct StartupHooks {
    // The audio layer: its library file in the program folder and the version it reports.
    std::string audioLibraryFile;
    std::function<bool(const std::string& path)> audioLibraryPresent;
    std::function<uint32_t()> BASS_GetVersion;
    std::function<std::string(const std::string& path)> audioLibraryFileVersion;
    std::function<void()> FreeBASS, ListOutDev, SetupMixers, ListInDev, OpenMic;
    std::function<void(int device)> bassini;

    // Main window layout and operation.
    std::function<std::vector<MonitorRect>()> LoadMonitors; // builds the table afresh
    std::function<void()> loadMainWindow; // first use: the window is created hidden, its load runs
    std::function<QWidget*()> mainWindow;
    std::function<void(const std::string& formName)> FormsLoad;
    std::function<void(const std::string& drawType)> FormDraw;
    std::function<void()> showMainWindow;   // shown, its start-up cover painted the theme colour
    std::function<void()> hideStartupCover; // the splash's unload reveals the window's controls
    std::function<void()> lstPalRefresh;
    std::function<void(const std::string& palette)> selectPalette; // txtDisPal and lstPal
    std::function<void()> centrePaletteList;
    std::function<void()> startMainPositionTimer;
    std::function<void()> startClock; // TimerClock on, ClockUpdate once
    std::function<void()> makeMainWindowTopMost;
    std::function<void()> markTimeAnnouncerMissing; // ckTmAnn and btSound in red
    std::function<void()> streamCaretToEnd;
    std::function<void()> focusMainWindow;
    std::function<void()> loadSearchWindow;
    // Playlists: playlist.ini made, backed up and read (only while the feature is on).
    std::function<void(const std::string& programFolder)> preparePlaylistFile;
    std::function<void()> startLevelMeterTimer; // TimerVU

    // Live sources: the stream list's normalisation after a program update.
    std::function<void()> SortURLs;

    // MIDI control.
    std::function<void(const std::string& kind, bool enable)> EnableDisableMIDIInOut;
    std::function<void()> startMIDIDeviceTimer, TimerMIDIDevices_Timer, LoadMIDIPresets,
        SetMIDIOutFixedDevice;

    // Interface language.
    std::function<void(const std::string& formName)> LnStrings;

    // Palettes.
    std::function<std::string(const std::string& palette)> CheckSection;
    std::function<void(const std::string& palette)> OpenFile;
    std::function<void()> OpenFileHotJingles;

    // Online services.
    std::function<void()> prepareUpdateWindow, IsUpToDate, CheckNotif;

    // Error reporting: the common handler (called inside the catch block) and the event log.
    std::function<void(const std::string& site, const std::exception& e)> ErrorTrap;
    std::function<void(const std::string& text, const std::string& context, bool force)> ErrLog;
    // Message box (error icon, OK button) shown before the program ends at steps 7 and 8.
    std::function<void(const std::string& text, const std::string& title)> fatalMessage;
    // Message box (information icon, OK button) over the main window: what start-up found and the
    // user must know, such as damaged data files kept aside.
    std::function<void(const std::string& text)> noticeMessage;

    // Pumps window events once.
    std::function<void()> pump;
    // Whether Ctrl is held at this moment.
    std::function<bool()> ctrlHeld;
};

StartupHooks& startupHooks();

// Loads the audio library file from the program folder for the whole program (the player reaches the
// audio layer through it, not through the loader, so that a folder without it can still say so); true
// when there is none to load. Before anything calls the audio layer.
bool LoadAudioLibrary(const std::string& programFolder);

// Restores every hook to its default (tests).
void resetStartupHooks();

} // namespace sr::startup

#pragma once
// The entry points of other subsystems that start-up calls, an interface the program implements. Until
// it is installed start-up runs on the plain implementation below, which does the least the program needs
// and nothing that fakes a result.
// UI thread only.
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "core/config/load_hooks.h"
#include "core/startup/splash_window.h"
#include "core/startup/startup_windows.h"

class QWidget;

namespace sr::config {
struct RunState;
}

namespace sr::startup {

// A monitor of the monitor table in twips, in the desktop's order (the stored "Monitor" key indexes it).
struct MonitorRect {
    double left = 0, top = 0, width = 0, height = 0;
};

// Start-up hands the hooks to the splash as its unload handler: the unload reveals the main window's
// controls (hideStartupCover).
class StartupHooks : public SplashUnloadHandler {
public:
    void splashUnloaded() final { hideStartupCover(); }

    // The audio layer: its library file in the program folder ("" when the player links it), whether the
    // file is there and the version it reports.
    virtual std::string audioLibraryFile() = 0;
    virtual bool audioLibraryPresent(const std::string& path) = 0;
    virtual uint32_t BASS_GetVersion() = 0;
    virtual std::string audioLibraryFileVersion(const std::string& path) = 0;
    virtual void FreeBASS() = 0;
    virtual void ListOutDev() = 0;
    virtual void SetupMixers() = 0;
    virtual void ListInDev() = 0;
    virtual void OpenMic() = 0;
    virtual void bassini(int device) = 0;

    // Main window layout and operation.
    virtual std::vector<MonitorRect> LoadMonitors() = 0; // builds the table afresh
    virtual void loadMainWindow() = 0; // first use: the window is created hidden, its load runs
    virtual QWidget* mainWindow() = 0;
    virtual void FormsLoad(const std::string& formName) = 0;
    virtual void FormDraw(const std::string& drawType) = 0;
    virtual void showMainWindow() = 0;   // shown, its start-up cover painted the theme colour
    virtual void hideStartupCover() = 0; // the splash's unload reveals the window's controls
    virtual void lstPalRefresh() = 0;
    virtual void selectPalette(const std::string& palette) = 0; // txtDisPal and lstPal
    virtual void centrePaletteList() = 0;
    virtual void startMainPositionTimer() = 0;
    virtual void requestIdleClock() = 0; // the minimal view's clock shows once the clock starts
    virtual void startClock() = 0;       // TimerClock on, ClockUpdate once
    virtual void makeMainWindowTopMost() = 0;
    virtual void markTimeAnnouncerFound() = 0;   // the main window's values say the file is there
    virtual void markTimeAnnouncerMissing() = 0; // ckTmAnn and btSound in red
    virtual void streamCaretToEnd() = 0;
    // The window raised and focused; the engine takes Ctrl as it was held at start (-1 held, 0 not).
    virtual void focusMainWindow(std::int16_t ctrlDown) = 0;
    virtual void loadSearchWindow() = 0;
    // The working values of the grid, the edits and the palette files and whether the time-announce file
    // was found back at their start (each start, also the one a reset of the settings runs).
    virtual void resetWorkingValues() = 0;
    // Playlists: playlist.ini made, backed up and read (only while the feature is on).
    virtual void preparePlaylistFile(const std::string& programFolder) = 0;
    virtual void startLevelMeterTimer() = 0; // TimerVU

    // Live sources: the stream list's normalisation after a program update.
    virtual void SortURLs() = 0;

    // MIDI control.
    virtual void EnableDisableMIDIInOut(const std::string& kind, bool enable) = 0;
    virtual void startMIDIDeviceTimer() = 0;
    virtual void TimerMIDIDevices_Timer() = 0;
    virtual void LoadMIDIPresets() = 0;
    virtual void SetMIDIOutFixedDevice() = 0;

    // Interface language.
    virtual void LnStrings(const std::string& formName) = 0;

    // Palettes.
    virtual std::string CheckSection(const std::string& palette) = 0;
    virtual void OpenFile(const std::string& palette) = 0;
    virtual void OpenFileHotJingles() = 0;

    // Online services.
    virtual void prepareUpdateWindow() = 0;
    virtual void IsUpToDate(const std::string& mode) = 0; // "start" or "manual"
    virtual void CheckNotif() = 0;

    // Error reporting: the common handler (called inside the catch block) and the event log.
    virtual void ErrorTrap(const std::string& site, const std::exception& e) = 0;
    virtual void ErrLog(const std::string& text, const std::string& context, bool force) = 0;
    // Message box (error icon, OK button) shown before the program ends at steps 7 and 8.
    virtual void fatalMessage(const std::string& text, const std::string& title) = 0;
    // Message box (information icon, OK button) over the main window: what start-up found and the
    // user must know, such as damaged data files kept aside.
    virtual void noticeMessage(const std::string& text) = 0;

    // Pumps window events once.
    virtual void pump() = 0;
    // Whether Ctrl is held at this moment.
    virtual bool ctrlHeld() = 0;

    // The splash and the debug console of the run, which the implementation was made with.
    virtual StartupWindows& windows() = 0;
    // What the settings' defaults and load read of other subsystems.
    virtual config::LoadHooks& settingsLoad() = 0;
};

// Without the program: the audio library looked for in the program folder, the palette chosen from
// palette.ini's sections, errors to the common handler and Error.log, message boxes, events pumped and
// the held keys read, start-up's windows its own; every other entry point does nothing (no main window).
class PlainStartupHooks : public StartupHooks {
public:
    // The program folder and palette.ini's path; whoever builds the hooks hands them before start-up.
    const config::RunState* run = nullptr;

    std::string audioLibraryFile() override;
    bool audioLibraryPresent(const std::string& path) override;
    uint32_t BASS_GetVersion() override;
    std::string audioLibraryFileVersion(const std::string& path) override;
    void FreeBASS() override {}
    void ListOutDev() override {}
    void SetupMixers() override {}
    void ListInDev() override {}
    void OpenMic() override {}
    void bassini(int) override {}
    std::vector<MonitorRect> LoadMonitors() override { return {}; }
    void loadMainWindow() override {}
    QWidget* mainWindow() override { return nullptr; }
    void FormsLoad(const std::string&) override {}
    void FormDraw(const std::string&) override {}
    void showMainWindow() override {}
    void hideStartupCover() override {}
    void lstPalRefresh() override {}
    void selectPalette(const std::string&) override {}
    void centrePaletteList() override {}
    void startMainPositionTimer() override {}
    void requestIdleClock() override {}
    void startClock() override {}
    void makeMainWindowTopMost() override {}
    void markTimeAnnouncerFound() override {}
    void markTimeAnnouncerMissing() override {}
    void streamCaretToEnd() override {}
    void focusMainWindow(std::int16_t) override {}
    void loadSearchWindow() override {}
    void resetWorkingValues() override {}
    void preparePlaylistFile(const std::string&) override {}
    void startLevelMeterTimer() override {}
    void SortURLs() override {}
    void EnableDisableMIDIInOut(const std::string&, bool) override {}
    void startMIDIDeviceTimer() override {}
    void TimerMIDIDevices_Timer() override {}
    void LoadMIDIPresets() override {}
    void SetMIDIOutFixedDevice() override {}
    void LnStrings(const std::string&) override {}
    std::string CheckSection(const std::string& palette) override;
    void OpenFile(const std::string&) override {}
    void OpenFileHotJingles() override {}
    void prepareUpdateWindow() override {}
    void IsUpToDate(const std::string&) override {}
    void CheckNotif() override {}
    void ErrorTrap(const std::string& site, const std::exception& e) override;
    void ErrLog(const std::string& text, const std::string& context, bool force) override;
    void fatalMessage(const std::string& text, const std::string& title) override;
    void noticeMessage(const std::string& text) override;
    void pump() override;
    bool ctrlHeld() override;
    StartupWindows& windows() override { return m_windows; }
    config::LoadHooks& settingsLoad() override { return m_load; }

private:
    StartupWindows m_windows;
    config::PlainLoadHooks m_load;
};

// nullptr goes back to the plain implementation.
void InstallStartupHooks(StartupHooks* hooks);
StartupHooks& startupHooks();
bool StartupHooksInstalled();

// The build's audio library file in the program folder ("" when the player links it).
std::string BuiltInAudioLibraryFile();

// Loads the build's audio library file from the program folder for the whole program (the player reaches the
// audio layer through it, not through the loader, so that a folder without it can still say so); true
// when there is none to load. Before anything calls the audio layer.
bool LoadAudioLibrary(const std::string& programFolder);

} // namespace sr::startup

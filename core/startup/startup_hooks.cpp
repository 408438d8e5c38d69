#include "core/startup/startup_hooks.h"

#include <dlfcn.h>

#include "core/config/file_ops.h"
#include "core/config/run_state.h"
#include "core/err_log.h"
#include "core/error_trap.h"
#include "core/ini_objects.h"
#include "core/unbound.h"
#include "platform/ui/events.h"
#include "platform/ui/input_state.h"
#include "platform/ui/keys.h"
#include "platform/ui/message_box.h"

#ifndef SR_AUDIO_LIBRARY_FILE
#define SR_AUDIO_LIBRARY_FILE ""
#endif

namespace sr::startup {
namespace {

// The audio layer's version as the library file reports it; 0 when it cannot be loaded.
uint32_t versionFromLibrary(const std::string& path) {
    void* lib = ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!lib)
        return 0;
    using GetVersion = uint32_t (*)();
    auto fn = reinterpret_cast<GetVersion>(::dlsym(lib, "BASS_GetVersion"));
    return fn ? fn() : 0;
}

std::string versionText(uint32_t v) {
    return std::to_string(v >> 24) + "." + std::to_string((v >> 16) & 0xFF) + "." +
           std::to_string((v >> 8) & 0xFF) + "." + std::to_string(v & 0xFF);
}

// The palette name when palette.ini lists it, else the first listed palette, else the name itself.
std::string checkSection(const std::string& palette) {
    if (config::fileLength(PaletteIni.FileName()) <= 0)
        return palette;
    PaletteIni.LoadSectionNames();
    for (int32_t i = 1; i <= PaletteIni.SectionCount(); ++i)
        if (PaletteIni.SectionName(i) == palette)
            return palette;
    return PaletteIni.SectionCount() > 0 ? PaletteIni.SectionName(1) : palette;
}

StartupHooks makeDefaults() {
    StartupHooks h;
    h.audioLibraryFile = SR_AUDIO_LIBRARY_FILE;
    h.audioLibraryPresent = [](const std::string& path) { return config::fileExists(path); };
    h.BASS_GetVersion = [] {
        return versionFromLibrary(config::inProgramFolder(startupHooks().audioLibraryFile));
    };
    h.audioLibraryFileVersion = [](const std::string& path) { return versionText(versionFromLibrary(path)); };
    SetUnbound(h.FreeBASS, h.ListOutDev, h.SetupMixers, h.ListInDev, h.OpenMic, h.bassini);
    SetUnbound(h.LoadMonitors, h.loadMainWindow, h.mainWindow, h.FormsLoad, h.FormDraw, h.LnStrings,
               h.showMainWindow, h.hideStartupCover, h.lstPalRefresh, h.centrePaletteList, h.selectPalette);
    SetUnbound(h.startMainPositionTimer, h.startClock, h.makeMainWindowTopMost, h.markTimeAnnouncerMissing,
               h.streamCaretToEnd, h.focusMainWindow, h.loadSearchWindow, h.startLevelMeterTimer, h.SortURLs,
               h.preparePlaylistFile);
    SetUnbound(h.EnableDisableMIDIInOut, h.startMIDIDeviceTimer, h.TimerMIDIDevices_Timer, h.LoadMIDIPresets,
               h.SetMIDIOutFixedDevice);
    h.CheckSection = checkSection;
    SetUnbound(h.OpenFile, h.OpenFileHotJingles, h.prepareUpdateWindow, h.IsUpToDate, h.CheckNotif);
    h.ErrorTrap = [](const std::string& site, const std::exception&) { sr::ErrorTrap(site); };
    h.ErrLog = [](const std::string& text, const std::string& context, bool force) {
        sr::ErrLog(text, context, force);
    };
    h.fatalMessage = [](const std::string& text, const std::string& title) {
        ui::MsgBox(QString::fromStdString(text), ui::vbCritical | ui::vbOKOnly,
                   QString::fromStdString(title));
    };
    h.noticeMessage = [](const std::string& text) {
        ui::MsgBox(QString::fromStdString(text), ui::vbInformation | ui::vbOKOnly,
                   QStringLiteral("Stingrack"));
    };
    h.pump = [] { ui::DoEvents(); };
    h.ctrlHeld = [] { return ui::InputState::GetAsyncKeyState(ui::vbKeyControl) != 0; };
    return h;
}

} // namespace

bool LoadAudioLibrary(const std::string& programFolder) {
    const std::string& file = startupHooks().audioLibraryFile;
    return file.empty() || ::dlopen((programFolder + "/" + file).c_str(), RTLD_NOW | RTLD_GLOBAL) != nullptr;
}

StartupHooks& startupHooks() {
    static StartupHooks h = makeDefaults();
    return h;
}

void resetStartupHooks() {
    startupHooks() = makeDefaults();
}

} // namespace sr::startup

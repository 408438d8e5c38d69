/*
 * Implements the plain start-up hooks, the choice between them and an installed set, and the
 * loading of the audio library. startupHooks() returns the installed object, or one static plain
 * object when there is none. The installed pointer is not owned here, so its object must live as
 * long as it stays installed. BASS_GetVersion() and CheckSection() take their paths from `run`,
 * which must be set before they are called.
 */
#include "core/startup/startup_hooks.h"

#include <dlfcn.h>

#include "core/cimpulse.h"
#include "core/config/file_ops.h"
#include "core/config/run_state.h"
#include "core/err_log.h"
#include "core/error_trap.h"
#include "core/installed.h"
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
    // RTLD_NOW makes unresolved functions fail here rather than at a later call. The handle is not
    // closed, so the library stays loaded after the version is read.
    void* lib = ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!lib)
        return 0;
    using GetVersion = uint32_t (*)();
    auto fn = reinterpret_cast<GetVersion>(::dlsym(lib, "BASS_GetVersion"));
    // A library without this function also gives 0, which cannot pass Main's check for 2.4.
    return fn ? fn() : 0;
}

std::string versionText(uint32_t v) {
    return std::to_string(v >> 24) + "." + std::to_string((v >> 16) & 0xFF) + "." +
           std::to_string((v >> 8) & 0xFF) + "." + std::to_string(v & 0xFF);
}

StartupHooks* g_installed = nullptr;

} // namespace

std::string PlainStartupHooks::audioLibraryFile() {
    return BuiltInAudioLibraryFile();
}

bool PlainStartupHooks::audioLibraryPresent(const std::string& path) {
    return config::fileExists(path);
}

uint32_t PlainStartupHooks::BASS_GetVersion() {
    return versionFromLibrary(config::inProgramFolder(Handed(run), audioLibraryFile()));
}

std::string PlainStartupHooks::audioLibraryFileVersion(const std::string& path) {
    return versionText(versionFromLibrary(path));
}

// The palette name when palette.ini lists it, else the first listed palette, else the name itself.
std::string PlainStartupHooks::CheckSection(const std::string& palette) {
    cImpulse file(Handed(run).PaletteIniPath);
    // A missing or empty file leaves the name as it is, before any section is read.
    if (config::fileLength(file.FileName()) <= 0)
        return palette;
    file.LoadSectionNames();
    // Sections are numbered from 1, so SectionName(1) below is the first one.
    for (int32_t i = 1; i <= file.SectionCount(); ++i)
        if (file.SectionName(i) == palette)
            return palette;
    return file.SectionCount() > 0 ? file.SectionName(1) : palette;
}

void PlainStartupHooks::ErrorTrap(const std::string& site, const std::exception&) {
    sr::ErrorTrap(site);
}

void PlainStartupHooks::ErrLog(const std::string& text, const std::string& context, bool force) {
    // Without sr:: the name would find this member and call itself without end.
    sr::ErrLog(text, context, force);
}

void PlainStartupHooks::fatalMessage(const std::string& text, const std::string& title) {
    ui::MsgBox(QString::fromStdString(text), ui::vbCritical | ui::vbOKOnly, QString::fromStdString(title));
}

void PlainStartupHooks::noticeMessage(const std::string& text) {
    ui::MsgBox(QString::fromStdString(text), ui::vbInformation | ui::vbOKOnly, QStringLiteral("Stingrack"));
}

void PlainStartupHooks::pump() {
    ui::DoEvents();
}

bool PlainStartupHooks::ctrlHeld() {
    return ui::InputState::GetAsyncKeyState(ui::vbKeyControl) != 0;
}

void InstallStartupHooks(StartupHooks* hooks) {
    g_installed = hooks;
}

StartupHooks& startupHooks() {
    // Built at the first call and kept, so the windows it holds persist between calls.
    static PlainStartupHooks plain;
    return g_installed != nullptr ? *g_installed : plain;
}

bool StartupHooksInstalled() {
    return g_installed != nullptr;
}

std::string BuiltInAudioLibraryFile() {
    return SR_AUDIO_LIBRARY_FILE;
}

bool LoadAudioLibrary(const std::string& programFolder) {
    const std::string file = BuiltInAudioLibraryFile();
    // With no file name nothing is loaded and the call succeeds. Otherwise true means only that
    // the file loaded; Main checks its version separately.
    return file.empty() || ::dlopen((programFolder + "/" + file).c_str(), RTLD_NOW | RTLD_GLOBAL) != nullptr;
}

} // namespace sr::startup

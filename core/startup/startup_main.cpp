#include "core/startup/startup_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/config/account_file.h"
#include "core/config/data_files.h"
#include "core/config/file_ops.h"
#include "core/config/ini_binding.h"
#include "core/config/run_state.h"
#include "core/config/settings_defaults.h"
#include "core/config/settings_load.h"
#include "core/config/settings_save.h"
#include "core/config/settings_values.h"
#include "core/err_log.h"
#include "core/error_trap.h"
#include "core/startup/console_window.h"
#include "core/startup/program_values.h"
#include "core/startup/splash_window.h"
#include "core/startup/startup_hooks.h"
#include "core/startup/startup_trace.h"
#include "core/startup/startup_windows.h"
#include "core/version.h"
#include "platform/error/vb_error.h"
#include "platform/os/atomic_file.h"

namespace sr::startup {
namespace {

// A file that ships with the program is missing and nothing can stand in for it: start-up stops with
// one message instead of an error report.
struct MissingShippedFile {
    std::string name;
};

using config::fileExists;
using config::fileTimeNs;
using config::inProgramFolder;

constexpr uint32_t kAudioLibraryVersion = 0x0204; // the library's major and minor version, 2.4

StartupHooks& hooks() {
    return startupHooks();
}
// The splash and the console of the run, which the program's hooks were made with.
StartupWindows& runWindows() {
    return hooks().windows();
}
void pump() {
    hooks().pump();
}
void stage(const char* text) {
    splash(runWindows()).setStage(QString::fromUtf8(text));
}
void bar(double percent) {
    splash(runWindows()).setPercent(percent);
}

bool argsAskForTrace(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a.find("-t") != std::string::npos)
            return true;
    return false;
}

// Steps 1 to 6 and 11 to 13: the values the rest of the program starts from.
void setStartingValues(config::Settings& s) {
    ProgramValues& v = programValues();
    v.StartupDone = 0;
    s.ResultsInSearch = 1;
    s.InputEnabled = 1;
}

void setLaterValues(config::Settings& s, config::RunState& run) {
    run.SiteUrl = IsCompiled() ? kPublicSiteUrl : kDevelopmentSiteUrl;
    // The setting "SiteUrl" names another site (a mirror, a test server): an https address only, so that
    // the account never travels in the clear.
    const std::string site = run.SRini.ReadValue("SiteUrl");
    if (site.rfind("https://", 0) == 0 && site.find_first_of(" /?#@", 8) == std::string::npos)
        run.SiteUrl = site;
    hooks().resetWorkingValues();
    s.ShadeOffsetVal = 32;
}

// Step 17: the monitor the program starts on, and the splash centred on it.
void placeOnMonitor(config::Settings& s, config::RunState& run) {
    const std::vector<MonitorRect> monitors = hooks().LoadMonitors();
    config::LoadMonitorKey(s, run, static_cast<int>(monitors.size()));
    run.MonitorOriginLeft = run.MonitorOriginTop = 0;
    const int m = s.Monitor;
    if (m >= 0 && m < static_cast<int>(monitors.size())) {
        const MonitorRect& r = monitors[static_cast<std::size_t>(m)];
        run.MonitorOriginLeft = static_cast<int32_t>(r.left);
        run.MonitorOriginTop = static_cast<int32_t>(r.top);
        splash(runWindows())
            .moveTwips((r.width - kSplashWidthTwips) / 2 + r.left,
                       (r.height - kSplashHeightTwips) / 2 + r.top);
    }
}

// A damaged data file is kept aside before anything reads it, so that neither the settings nor the
// palette backups take its garbage; the user is told once the main window shows.
std::vector<std::pair<std::string, std::string>> setAsideDamagedFiles(const config::RunState& r) {
    std::vector<std::pair<std::string, std::string>> damaged;
    for (const std::string* path :
         {&r.SRiniPath, &r.PaletteIniPath, &r.HotJinglesIniPath, &r.MIDIiniPath, &r.LanguageIniPath}) {
        const std::string aside = config::SetAsideIfDamaged(*path);
        if (aside.empty())
            continue;
        const std::string name = QFileInfo(QString::fromStdString(*path)).fileName().toStdString();
        damaged.emplace_back(name, aside);
        hooks().ErrLog(name, " " + name + " was damaged: kept as " + aside, true);
        // The shipped language file replaces a damaged one whole (what is left of it could mix languages).
        const std::string shipped = inProgramFolder(r, "language_original.ini");
        if (path == &r.LanguageIniPath && fileExists(shipped))
            config::copyFile(shipped, *path);
    }
    return damaged;
}

void dataFilesAndSettings(config::Settings& s, config::RunState& run, StartupTrace& trace) {
    const std::string& folder = run.programFolder;
    const bool resetting = run.ResettingSettings == 1;

    bar(2);
    stage("Loading ini files");
    // The settings start from their defaults before any key is read, so that the keys read here
    // (Monitor, ErrorLog) keep the values the file holds.
    config::applyDefaults(s, run, resetting, hooks().settingsLoad());
    // Every key that the start writes into sr.ini (Monitor, ErrorLog, the load's defaults) reaches the
    // disk in one rewrite: a start cut short leaves the old file or the new one.
    IniWriteBatch settingsWrites(run.SRini);
    run.SRiniTimeNs = fileTimeNs(run.SRiniPath);
    trace.fill("sr.ini");

    placeOnMonitor(s, run);
    if (!resetting)
        splash(runWindows()).show();

    config::LoadErrorLogKey(s, run);
    hooks().ErrLog("", "---8<-------8<-------8<-------8<-------8<-------8<-------8<---", false);
    hooks().ErrLog("", "Starting program", false);
    pump();

    const std::string shippedLanguage = inProgramFolder(run, "language_original.ini");
    if (fileExists(shippedLanguage))
        config::RefreshLanguageFile(run.LanguageIniPath, shippedLanguage);
    else if (fileExists(run.LanguageIniPath))
        hooks().ErrLog("language_original.ini",
                       " language_original.ini does not exist: language.ini is used as it is", true);
    else
        throw MissingShippedFile{"language_original.ini"};
    trace.fill("language.ini");

    config::createEmptyIfMissing(run.AccountIniPath);
    if (config::fileLength(run.AccountIniPath) == 0)
        config::DefaultAccount(run.AccountIni);
    trace.fill("account.ini");

    config::createEmptyIfMissing(run.PaletteIniPath);
    config::MakePaletteVersionCopy(folder);
    config::RotateBackups(folder, "palette");
    trace.fill("palette.ini");
    hooks().preparePlaylistFile(folder);

    const std::string urls = inProgramFolder(run, "urls.txt");
    config::CreateUrlsFileIfMissing(urls);
    const std::string program = inProgramFolder(run, kProgramName);
    if (fileExists(program) && fileTimeNs(program) > fileTimeNs(urls))
        hooks().SortURLs();
    trace.fill("urls.txt");

    config::CreateDISPpresetsIfMissing(run.DISPpresetsPath);
    trace.fill("DISPpresets.ini");
    config::CreateVUpresetsIfMissing(run.VUpresetsPath);
    trace.fill("VUpresets.ini");
    config::CreateFXpresetsIfMissing(run.FXpresetsPath);
    trace.fill("FXpresets.ini");

    bar(6);
    pump();
    stage("Loading settings");
    pump();
    config::LoadSRini(s, run, hooks().settingsLoad());
    settingsWrites.Commit();
    pump();
    trace.fill("LoadSRini");
    bar(7);
    pump();

    config::createEmptyIfMissing(run.HotJinglesIniPath);
    config::RotateBackups(folder, "HotJingles");
    trace.fill("HotJingles.ini");
}

void midiAndTexts(const config::Settings& s, const config::RunState& run, StartupTrace& trace) {
    stage("Loading MIDI settings");
    pump();
    pump();
    trace.fill("LnStrings(frmMain)");
    bar(18);
    pump();

    config::createEmptyIfMissing(run.MIDIiniPath);
    if (s.MIDIEnabled == 1) {
        hooks().EnableDisableMIDIInOut("in", true);
        hooks().loadMainWindow();
        hooks().startMIDIDeviceTimer();
        hooks().TimerMIDIDevices_Timer();
        hooks().LoadMIDIPresets();
    } else {
        hooks().EnableDisableMIDIInOut("in", false);
    }
    if (s.MIDIOutFixedEnabled == 1) {
        hooks().EnableDisableMIDIInOut("out", true);
        hooks().loadMainWindow();
        hooks().startMIDIDeviceTimer();
        hooks().TimerMIDIDevices_Timer();
        hooks().SetMIDIOutFixedDevice();
    } else {
        hooks().EnableDisableMIDIInOut("out", false);
    }
    trace.fill("MIDI.ini");

    stage("Loading Time announce file");
    pump();
    trace.fill("Time announce file");
    bar(18);
    pump();
    if (!s.TimeAnnouncer.empty() && QFileInfo::exists(QString::fromStdString(s.TimeAnnouncer)) &&
        QFileInfo(QString::fromStdString(s.TimeAnnouncer)).isFile()) {
        hooks().markTimeAnnouncerFound();
    } else {
        hooks().loadMainWindow();
        hooks().markTimeAnnouncerMissing();
    }

    stage("Loading main window language");
    pump();
    for (const char* form : {"frmMain", "frmShortcuts", "frmRenameFile"}) {
        hooks().LnStrings(form);
        pump();
        trace.fill(std::string("LnStrings(") + form + ")");
        pump();
    }
    bar(23);
    pump();
    stage("Loading settings window language");
    pump();
    for (const char* form : {"frmSett", "frmMixer", "frmMIDI"}) {
        hooks().LnStrings(form);
        pump();
        trace.fill(std::string("LnStrings(") + form + ")");
        pump();
    }
    bar(30);
    pump();
}

void windows(StartupTrace& trace) {
    stage("Loading main interface");
    pump();
    hooks().loadMainWindow();
    pump();
    trace.fill("Load frmMain");
    bar(30);
    pump();

    stage("Building main interface");
    pump();
    hooks().FormsLoad("frmMain");
    pump();
    hooks().FormsLoad("frmShortcuts");
    pump();
    trace.fill("FormsLoad frmMain");
    bar(70);
    pump();

    stage("Building settings interface");
    pump();
    for (const char* form : {"frmMixer", "frmSett", "frmMinViewElmts", "frmMIDISettings"})
        hooks().FormsLoad(form);
    pump();
    trace.fill("FormsLoad frmSett");
    bar(75);
    pump();

    stage("Building other interfaces");
    pump();
    hooks().FormsLoad("frmSearchJing");
    pump();
    trace.fill("FormsLoad frmSearchJing");
    pump();
    hooks().FormsLoad("frmFX");
    pump();
    trace.fill("FormsLoad frmFX");
    bar(90);
    pump();
}

void audioAndMainWindow(config::Settings& s, config::RunState& run, std::int16_t CtrlDown,
                        StartupTrace& trace) {
    if (run.ResettingSettings != 1) {
        stage("Starting audio devices");
        bar(95);
        pump();
        hooks().ListOutDev();
        if (s.DeviceSingleActive == 1)
            hooks().bassini(0);
        else
            hooks().SetupMixers();
        hooks().ListInDev();
        if (s.InputEnabled == 1)
            hooks().OpenMic();
    }
    if (s.ClockEnabled == 1 && s.MinimalView == 1) {
        hooks().requestIdleClock();
        hooks().startClock();
    }
    pump();
    stage("Enjoy!");
    bar(100);
    pump();

    hooks().showMainWindow();
    hooks().lstPalRefresh();
    s.PaletteIndex = hooks().CheckSection(s.PaletteIndex);
    hooks().selectPalette(s.PaletteIndex);
    programValues().MainNotReady = 0;
    hooks().FormDraw("init");
    hooks().startMainPositionTimer();
    if (s.CenterLstPal == 1)
        hooks().centrePaletteList();
    trace.fill("frmMain.Show");
    if (s.AlwaysOnTop == 1)
        hooks().makeMainWindowTopMost();

    // Ctrl held through start-up selects the development site only in a development build, so that
    // the support account is never sent to another host by a released program.
    if (!IsCompiled() && CtrlDown == -1)
        run.SiteUrl = kDevelopmentSiteUrl;

    if (s.CheckUpdate == 1) {
        hooks().prepareUpdateWindow();
        hooks().IsUpToDate("start");
        AccountAction = "notif";
        hooks().CheckNotif();
    }
}

// The splash's unload reveals the main window's controls.
class CoverOnSplashUnload final : public SplashUnloadHandler {
public:
    void splashUnloaded() override { hooks().hideStartupCover(); }
};

} // namespace

StartResult Main(config::Settings& settings, config::RunState& run, const std::vector<std::string>& args,
                 const std::string& programFolder) {
    const bool resetting = run.ResettingSettings == 1;
    config::BindIniObjects(run, programFolder);
    // The splash's unload reveals the main window's controls.
    static CoverOnSplashUnload cover;
    runWindows().splashUnloaded = &cover;
    ErrorCount = 0;
    ErrorCountMax = 4;
    // Ctrl as held when the program starts, before any window reads the keyboard (-1 held, 0 not).
    const std::int16_t CtrlDown = hooks().ctrlHeld() ? -1 : 0;
    setStartingValues(settings);
    const bool traceWanted = argsAskForTrace(args) || !IsCompiled();
    splash(runWindows()).setVersionCaption(QString::fromStdString(versionCaption()));
    run.DefaultLabelFont = "MS Sans Serif";
    stage("Starting Stingrack");
    bar(0);
    programValues().MainNotReady = 1;
    // Each run of start-up times its own steps.
    StartupTrace trace;
    trace.reset();
    trace.fill("Start");

    const std::string libraryFile = hooks().audioLibraryFile();
    if (!libraryFile.empty()) {
        const std::string libraryPath = inProgramFolder(run, libraryFile);
        if (!hooks().audioLibraryPresent(libraryPath)) {
            unloadSplash(runWindows());
            hooks().ErrLog(libraryFile, " " + libraryFile + " does not exist!", false);
            hooks().fatalMessage("The file " + libraryFile + " does not exist!", libraryFile);
            return StartResult::EndAtOnce;
        }
        if ((hooks().BASS_GetVersion() >> 16) != kAudioLibraryVersion) {
            unloadSplash(runWindows());
            hooks().ErrLog(libraryFile, " BASS version 2.4 was not loaded", false);
            hooks().fatalMessage("BASS module version  2.4 was not loaded", libraryFile);
            return StartResult::EndAtOnce;
        }
    }

    try {
        if (!resetting)
            hooks().FreeBASS();
        if (!libraryFile.empty())
            run.BassVersion = hooks().audioLibraryFileVersion(inProgramFolder(run, libraryFile));
        Console("Bass : " + run.BassVersion, 0);
        trace.fill("BASS");
        bar(80);
        pump();
        const auto damaged = setAsideDamagedFiles(run);
        setLaterValues(settings, run);
        QDir::setCurrent(QString::fromStdString(programFolder));
        // Writes that a crash or a kill cut short leave their temporary files beside the data files, and a
        // restore beside the files it put back, wherever it put them.
        if (const int stale = os::RemoveStaleTempFilesOf(programFolder))
            Console("Removed " + std::to_string(stale) + " temporary files of unfinished writes", 0);
        dataFilesAndSettings(settings, run, trace);
        midiAndTexts(settings, run, trace);
        windows(trace);
        audioAndMainWindow(settings, run, CtrlDown, trace);

        hooks().streamCaretToEnd();
        pump();
        programValues().StartupDone = -1;
        unloadSplash(runWindows());
        hooks().OpenFile(settings.PaletteIndex);
        hooks().OpenFileHotJingles();
        if (ConsoleOpen() && consoleWindow())
            consoleWindow()->raise();
        hooks().focusMainWindow(CtrlDown);
        if (!damaged.empty())
            hooks().noticeMessage(config::DamagedFilesNotice(programFolder, damaged));
        if (resetting)
            return StartResult::Running;

        hooks().loadSearchWindow();
        hooks().startLevelMeterTimer();
        if (traceWanted)
            trace.write(inProgramFolder(run, "Trace_start.log"));
    } catch (const MissingShippedFile& missing) {
        unloadSplash(runWindows());
        hooks().ErrLog(missing.name, " " + missing.name + " does not exist!", false);
        hooks().fatalMessage("The file " + missing.name + " does not exist! Install " + kProgramName +
                                 " again to restore it.",
                             kProgramName);
        return StartResult::EndAtOnce;
    } catch (const std::exception& e) {
        // The always-on-top splash would cover the report, and stay when the start goes no further.
        unloadSplash(runWindows());
        hooks().ErrorTrap("Main (core/startup/startup_main.cpp)", e);
    } catch (...) {
        unloadSplash(runWindows());
        hooks().ErrorTrap("Main (core/startup/startup_main.cpp)", VbError(51, "Internal error"));
    }
    return StartResult::Running;
}

bool ResetSettings(config::Settings& settings, config::RunState& run,
                   const std::function<void()>& afterStart) {
    struct EndOfReset {
        config::RunState& run;
        ~EndOfReset() { run.ResettingSettings = 0; }
    } end{run};
    run.ResettingSettings = 1;
    for (const std::string* path : {&run.SRiniPath, &run.AccountIniPath}) {
        const QString file = QString::fromStdString(*path);
        // A file that is already missing counts as deleted.
        if (QFileInfo::exists(file) && !QFile::remove(file))
            throw VbError(75, "Path/File access error: " + *path);
    }
    Main(settings, run, {}, run.programFolder);
    if (programValues().StartupDone != -1)
        return false; // start-up stopped on an error it has reported
    if (afterStart)
        afterStart();
    return true;
}

} // namespace sr::startup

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

void pump(StartupHooks& h) {
    h.pump();
}
// On the splash of the run, which the program's hooks were made with.
void stage(StartupHooks& h, const char* text) {
    splash(h.windows()).setStage(QString::fromUtf8(text));
}
void bar(StartupHooks& h, double percent) {
    splash(h.windows()).setPercent(percent);
}

bool argsAskForTrace(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a.find("-t") != std::string::npos)
            return true;
    return false;
}

// Steps 1 to 6 and 11 to 13: the values the rest of the program starts from.
void setStartingValues(config::Settings& s, config::RunState& run) {
    run.StartupDone = 0;
    s.ResultsInSearch = 1;
    s.InputEnabled = 1;
}

void setLaterValues(StartupHooks& h, config::Settings& s, config::RunState& run) {
    run.SiteUrl = IsCompiled() ? kPublicSiteUrl : kDevelopmentSiteUrl;
    // The setting "SiteUrl" names another site (a mirror, a test server): an https address only, so that
    // the account never travels in the clear.
    const std::string site = run.SRini.ReadValue("SiteUrl");
    if (site.rfind("https://", 0) == 0 && site.find_first_of(" /?#@", 8) == std::string::npos)
        run.SiteUrl = site;
    h.resetWorkingValues();
    s.ShadeOffsetVal = 32;
}

// Step 17: the monitor the program starts on, and the splash centred on it.
void placeOnMonitor(StartupHooks& h, config::Settings& s, config::RunState& run) {
    const std::vector<MonitorRect> monitors = h.LoadMonitors();
    config::LoadMonitorKey(s, run, static_cast<int>(monitors.size()));
    run.MonitorOriginLeft = run.MonitorOriginTop = 0;
    const int m = s.Monitor;
    if (m >= 0 && m < static_cast<int>(monitors.size())) {
        const MonitorRect& r = monitors[static_cast<std::size_t>(m)];
        run.MonitorOriginLeft = static_cast<int32_t>(r.left);
        run.MonitorOriginTop = static_cast<int32_t>(r.top);
        splash(h.windows())
            .moveTwips((r.width - kSplashWidthTwips) / 2 + r.left,
                       (r.height - kSplashHeightTwips) / 2 + r.top);
    }
}

// A damaged data file is kept aside before anything reads it, so that neither the settings nor the
// palette backups take its garbage; the user is told once the main window shows.
std::vector<std::pair<std::string, std::string>> setAsideDamagedFiles(StartupHooks& h,
                                                                      const config::RunState& r) {
    std::vector<std::pair<std::string, std::string>> damaged;
    for (const std::string* path :
         {&r.SRiniPath, &r.PaletteIniPath, &r.HotJinglesIniPath, &r.MIDIiniPath, &r.LanguageIniPath}) {
        const std::string aside = config::SetAsideIfDamaged(*path);
        if (aside.empty())
            continue;
        const std::string name = QFileInfo(QString::fromStdString(*path)).fileName().toStdString();
        damaged.emplace_back(name, aside);
        h.ErrLog(name, " " + name + " was damaged: kept as " + aside, true);
        // The shipped language file replaces a damaged one whole (what is left of it could mix languages).
        const std::string shipped = inProgramFolder(r, "language_original.ini");
        if (path == &r.LanguageIniPath && fileExists(shipped))
            config::copyFile(shipped, *path);
    }
    return damaged;
}

void dataFilesAndSettings(StartupHooks& h, config::Settings& s, config::RunState& run, StartupTrace& trace) {
    const std::string& folder = run.programFolder;
    const bool resetting = run.ResettingSettings == 1;

    bar(h, 2);
    stage(h, "Loading ini files");
    // The settings start from their defaults before any key is read, so that the keys read here
    // (Monitor, ErrorLog) keep the values the file holds.
    config::applyDefaults(s, run, resetting, h.settingsLoad());
    // Every key that the start writes into sr.ini (Monitor, ErrorLog, the load's defaults) reaches the
    // disk in one rewrite: a start cut short leaves the old file or the new one.
    IniWriteBatch settingsWrites(run.SRini);
    run.SRiniTimeNs = fileTimeNs(run.SRiniPath);
    trace.fill("sr.ini");

    placeOnMonitor(h, s, run);
    if (!resetting)
        splash(h.windows()).show();

    config::LoadErrorLogKey(s, run);
    h.ErrLog("", "---8<-------8<-------8<-------8<-------8<-------8<-------8<---", false);
    h.ErrLog("", "Starting program", false);
    pump(h);

    const std::string shippedLanguage = inProgramFolder(run, "language_original.ini");
    if (fileExists(shippedLanguage))
        config::RefreshLanguageFile(run.LanguageIniPath, shippedLanguage);
    else if (fileExists(run.LanguageIniPath))
        h.ErrLog("language_original.ini",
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
    h.preparePlaylistFile(folder);

    const std::string urls = inProgramFolder(run, "urls.txt");
    config::CreateUrlsFileIfMissing(urls);
    const std::string program = inProgramFolder(run, kProgramName);
    if (fileExists(program) && fileTimeNs(program) > fileTimeNs(urls))
        h.SortURLs();
    trace.fill("urls.txt");

    config::CreateDISPpresetsIfMissing(run.DISPpresetsPath);
    trace.fill("DISPpresets.ini");
    config::CreateVUpresetsIfMissing(run.VUpresetsPath);
    trace.fill("VUpresets.ini");
    config::CreateFXpresetsIfMissing(run.FXpresetsPath);
    trace.fill("FXpresets.ini");

    bar(h, 6);
    pump(h);
    stage(h, "Loading settings");
    pump(h);
    config::LoadSRini(s, run, h.settingsLoad());
    settingsWrites.Commit();
    pump(h);
    trace.fill("LoadSRini");
    bar(h, 7);
    pump(h);

    config::createEmptyIfMissing(run.HotJinglesIniPath);
    config::RotateBackups(folder, "HotJingles");
    trace.fill("HotJingles.ini");
}

void midiAndTexts(StartupHooks& h, const config::Settings& s, const config::RunState& run,
                  StartupTrace& trace) {
    stage(h, "Loading MIDI settings");
    pump(h);
    pump(h);
    trace.fill("LnStrings(frmMain)");
    bar(h, 18);
    pump(h);

    config::createEmptyIfMissing(run.MIDIiniPath);
    if (s.MIDIEnabled == 1) {
        h.EnableDisableMIDIInOut("in", true);
        h.loadMainWindow();
        h.startMIDIDeviceTimer();
        h.TimerMIDIDevices_Timer();
        h.LoadMIDIPresets();
    } else {
        h.EnableDisableMIDIInOut("in", false);
    }
    if (s.MIDIOutFixedEnabled == 1) {
        h.EnableDisableMIDIInOut("out", true);
        h.loadMainWindow();
        h.startMIDIDeviceTimer();
        h.TimerMIDIDevices_Timer();
        h.SetMIDIOutFixedDevice();
    } else {
        h.EnableDisableMIDIInOut("out", false);
    }
    trace.fill("MIDI.ini");

    stage(h, "Loading Time announce file");
    pump(h);
    trace.fill("Time announce file");
    bar(h, 18);
    pump(h);
    if (!s.TimeAnnouncer.empty() && QFileInfo::exists(QString::fromStdString(s.TimeAnnouncer)) &&
        QFileInfo(QString::fromStdString(s.TimeAnnouncer)).isFile()) {
        h.markTimeAnnouncerFound();
    } else {
        h.loadMainWindow();
        h.markTimeAnnouncerMissing();
    }

    stage(h, "Loading main window language");
    pump(h);
    for (const char* form : {"frmMain", "frmShortcuts", "frmRenameFile"}) {
        h.LnStrings(form);
        pump(h);
        trace.fill(std::string("LnStrings(") + form + ")");
        pump(h);
    }
    bar(h, 23);
    pump(h);
    stage(h, "Loading settings window language");
    pump(h);
    for (const char* form : {"frmSett", "frmMixer", "frmMIDI"}) {
        h.LnStrings(form);
        pump(h);
        trace.fill(std::string("LnStrings(") + form + ")");
        pump(h);
    }
    bar(h, 30);
    pump(h);
}

void windows(StartupHooks& h, StartupTrace& trace) {
    stage(h, "Loading main interface");
    pump(h);
    h.loadMainWindow();
    pump(h);
    trace.fill("Load frmMain");
    bar(h, 30);
    pump(h);

    stage(h, "Building main interface");
    pump(h);
    h.FormsLoad("frmMain");
    pump(h);
    h.FormsLoad("frmShortcuts");
    pump(h);
    trace.fill("FormsLoad frmMain");
    bar(h, 70);
    pump(h);

    stage(h, "Building settings interface");
    pump(h);
    for (const char* form : {"frmMixer", "frmSett", "frmMinViewElmts", "frmMIDISettings"})
        h.FormsLoad(form);
    pump(h);
    trace.fill("FormsLoad frmSett");
    bar(h, 75);
    pump(h);

    stage(h, "Building other interfaces");
    pump(h);
    h.FormsLoad("frmSearchJing");
    pump(h);
    trace.fill("FormsLoad frmSearchJing");
    pump(h);
    h.FormsLoad("frmFX");
    pump(h);
    trace.fill("FormsLoad frmFX");
    bar(h, 90);
    pump(h);
}

void audioAndMainWindow(StartupHooks& h, config::Settings& s, config::RunState& run, std::int16_t CtrlDown,
                        StartupTrace& trace) {
    if (run.ResettingSettings != 1) {
        stage(h, "Starting audio devices");
        bar(h, 95);
        pump(h);
        h.ListOutDev();
        if (s.DeviceSingleActive == 1)
            h.bassini(0);
        else
            h.SetupMixers();
        h.ListInDev();
        if (s.InputEnabled == 1)
            h.OpenMic();
    }
    if (s.ClockEnabled == 1 && s.MinimalView == 1) {
        h.requestIdleClock();
        h.startClock();
    }
    pump(h);
    stage(h, "Enjoy!");
    bar(h, 100);
    pump(h);

    h.showMainWindow();
    h.lstPalRefresh();
    s.PaletteIndex = h.CheckSection(s.PaletteIndex);
    h.selectPalette(s.PaletteIndex);
    run.MainNotReady = 0;
    h.FormDraw("init");
    h.startMainPositionTimer();
    if (s.CenterLstPal == 1)
        h.centrePaletteList();
    trace.fill("frmMain.Show");
    if (s.AlwaysOnTop == 1)
        h.makeMainWindowTopMost();

    // Ctrl held through start-up selects the development site only in a development build, so that
    // the support account is never sent to another host by a released program.
    if (!IsCompiled() && CtrlDown == -1)
        run.SiteUrl = kDevelopmentSiteUrl;

    if (s.CheckUpdate == 1) {
        h.prepareUpdateWindow();
        h.IsUpToDate("start");
        AccountAction = "notif";
        h.CheckNotif();
    }
}

} // namespace

StartResult Main(StartupHooks& h, config::Settings& settings, config::RunState& run,
                 const std::vector<std::string>& args, const std::string& programFolder) {
    const bool resetting = run.ResettingSettings == 1;
    config::BindIniObjects(run, programFolder);
    // The splash's unload reveals the main window's controls.
    h.windows().splashUnloaded = &h;
    ErrorCount = 0;
    ErrorCountMax = 4;
    // Ctrl as held when the program starts, before any window reads the keyboard (-1 held, 0 not).
    const std::int16_t CtrlDown = h.ctrlHeld() ? -1 : 0;
    setStartingValues(settings, run);
    const bool traceWanted = argsAskForTrace(args) || !IsCompiled();
    splash(h.windows()).setVersionCaption(QString::fromStdString(versionCaption()));
    run.DefaultLabelFont = "MS Sans Serif";
    stage(h, "Starting Stingrack");
    bar(h, 0);
    run.MainNotReady = 1;
    // Each run of start-up times its own steps.
    StartupTrace trace;
    trace.reset();
    trace.fill("Start");

    const std::string libraryFile = h.audioLibraryFile();
    if (!libraryFile.empty()) {
        const std::string libraryPath = inProgramFolder(run, libraryFile);
        if (!h.audioLibraryPresent(libraryPath)) {
            unloadSplash(h.windows());
            h.ErrLog(libraryFile, " " + libraryFile + " does not exist!", false);
            h.fatalMessage("The file " + libraryFile + " does not exist!", libraryFile);
            return StartResult::EndAtOnce;
        }
        if ((h.BASS_GetVersion() >> 16) != kAudioLibraryVersion) {
            unloadSplash(h.windows());
            h.ErrLog(libraryFile, " BASS version 2.4 was not loaded", false);
            h.fatalMessage("BASS module version  2.4 was not loaded", libraryFile);
            return StartResult::EndAtOnce;
        }
    }

    try {
        if (!resetting)
            h.FreeBASS();
        if (!libraryFile.empty())
            run.BassVersion = h.audioLibraryFileVersion(inProgramFolder(run, libraryFile));
        Console("Bass : " + run.BassVersion, 0);
        trace.fill("BASS");
        bar(h, 80);
        pump(h);
        const auto damaged = setAsideDamagedFiles(h, run);
        setLaterValues(h, settings, run);
        QDir::setCurrent(QString::fromStdString(programFolder));
        // Writes that a crash or a kill cut short leave their temporary files beside the data files, and a
        // restore beside the files it put back, wherever it put them.
        if (const int stale = os::RemoveStaleTempFilesOf(programFolder))
            Console("Removed " + std::to_string(stale) + " temporary files of unfinished writes", 0);
        dataFilesAndSettings(h, settings, run, trace);
        midiAndTexts(h, settings, run, trace);
        windows(h, trace);
        audioAndMainWindow(h, settings, run, CtrlDown, trace);

        h.streamCaretToEnd();
        pump(h);
        run.StartupDone = -1;
        unloadSplash(h.windows());
        h.OpenFile(settings.PaletteIndex);
        h.OpenFileHotJingles();
        if (ConsoleOpen() && consoleWindow())
            consoleWindow()->raise();
        h.focusMainWindow(CtrlDown);
        if (!damaged.empty())
            h.noticeMessage(config::DamagedFilesNotice(programFolder, damaged));
        if (resetting)
            return StartResult::Running;

        h.loadSearchWindow();
        h.startLevelMeterTimer();
        if (traceWanted)
            trace.write(inProgramFolder(run, "Trace_start.log"));
    } catch (const MissingShippedFile& missing) {
        unloadSplash(h.windows());
        h.ErrLog(missing.name, " " + missing.name + " does not exist!", false);
        h.fatalMessage("The file " + missing.name + " does not exist! Install " + kProgramName +
                           " again to restore it.",
                       kProgramName);
        return StartResult::EndAtOnce;
    } catch (const std::exception& e) {
        // The always-on-top splash would cover the report, and stay when the start goes no further.
        unloadSplash(h.windows());
        h.ErrorTrap("Main (core/startup/startup_main.cpp)", e);
    } catch (...) {
        unloadSplash(h.windows());
        h.ErrorTrap("Main (core/startup/startup_main.cpp)", VbError(51, "Internal error"));
    }
    return StartResult::Running;
}

bool ResetSettings(StartupHooks& hooks, config::Settings& settings, config::RunState& run,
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
    Main(hooks, settings, run, {}, run.programFolder);
    if (run.StartupDone != -1)
        return false; // start-up stopped on an error it has reported
    if (afterStart)
        afterStart();
    return true;
}

} // namespace sr::startup

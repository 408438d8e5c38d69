/*
 * Gives core's services, the settings load and start-up their way into the rest of the program.
 * Three hook objects, made through the assembly, forward each call to the subsystem concerned,
 * mostly fetching that subsystem's state from the assembly at the time of the call. Start-up's
 * sequence drives the largest of them: it loads and draws forms, sets up audio and MIDI, and shows
 * the main window. BindStartup must run before either accessor at the end is used, since it makes
 * the objects they return.
 */
#include "app/startup_wiring.h"

#include "app/assembly.h"
#include <memory>

#include "app/editing_wiring.h"
#include "app/effects_wiring.h"
#include "app/live_wiring.h"
#include "app/mixer_wiring.h"
#include "app/online_wiring.h"
#include "app/program_state.h"
#include "app/settings_wiring.h"
#include "app/time_announce_wiring.h"
#include "audio/audio_devices.h"
#include "audio/device_lists.h"
#include "audio/engine_links.h"
#include "core/config/load_hooks.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/core_hooks.h"
#include "core/error_trap_state.h"
#include "core/startup/program_values.h"
#include "core/startup/splash_window.h"
#include "core/startup/startup_hooks.h"
#include "core/widgets/error_report_window.h"
#include "core/widgets/window_utils.h"
#include "editing/edit_context.h"
#include "editing/editing_events.h"
#include "editing/jingle_menu.h"
#include "editing/playlists.h"
#include "editing/search_window.h"
#include "language/ln_strings.h"
#include "live/live_source.h"
#include "live/time_announce.h"
#include "mainwindow/captions.h"
#include "mainwindow/colour_helpers.h"
#include "mainwindow/display_clock.h"
#include "mainwindow/display_layout.h"
#include "mainwindow/forms_load.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/jingle_buttons.h"
#include "mainwindow/live_grid_wiring.h"
#include "mainwindow/main_form_load.h"
#include "mainwindow/main_values.h"
#include "mainwindow/main_window_entry.h"
#include "mainwindow/monitor_table.h"
#include "mainwindow/palette_list.h"
#include "mainwindow/window_state.h"
#include "midi/midi_bindings.h"
#include "midi/midi_devices.h"
#include "midi/midi_feedback.h"
#include "midi/midi_state.h"
#include "midi/midi_supervision.h"
#include "online/services/update_window.h"
#include "palette/palette_open.h"
#include "settings/dialog_fill.h"
#include "settings/dialog_state.h"
#include "settings/midi_options.h"

namespace sr::app {
namespace {

// Core's services read the loaded settings and start-up's values.
class ProgramCoreHooks final : public CoreHooks {
public:
    // Both arguments are kept as references and read afresh on each call, so a setting changed
    // later is seen at once by core's services.
    ProgramCoreHooks(const config::RunState& run, const config::Settings& settings)
        : m_run(run), m_settings(settings) {}
    // ErrorLog counts as on for a number other than 0, while the switches below must equal 1
    // exactly. A value of 2 would turn the log on, but would leave AlwaysOnTop, AutoSave or
    // MinimalView off.
    bool errorLogOn() override { return m_settings.ErrorLog.toNumber() != 0; }
    bool alwaysOnTop() override { return m_settings.AlwaysOnTop == 1; }
    bool autoSave() override { return m_settings.AutoSave == 1; }
    bool minimalView() override { return m_settings.MinimalView == 1; }
    std::string language() override { return m_settings.Language; }
    std::string durationPrefix() override { return m_settings.DurationPrefix; }
    std::string durationSuffix() override { return m_settings.DurationSuffix; }
    std::string versionSuffix() override { return startup::kVersionSuffix; }
    std::string siteUrl() override { return m_run.SiteUrl; }
    int lastAudioErrorCode() override { return sr::audio::LastErrorCode(); }
    QDateTime now() override { return QDateTime::currentDateTime(); }

private:
    const config::RunState& m_run;
    const config::Settings& m_settings;
};

// The settings load's caption-font check and tool-colour shading are the main window's rules.
class ProgramLoadHooks final : public config::LoadHooks {
public:
    // The MIDI context is copied, while the dialog's state is held by reference and must outlive
    // these hooks.
    ProgramLoadHooks(const midi::MidiContext& midi, settings::DialogState& settingsDialog)
        : m_midi(midi), m_settingsDialog(settingsDialog) {}
    bool fontExists(const std::string& fontName) override { return mainwindow::FontExists(fontName); }
    int32_t shadeColor(int32_t colour, int16_t offset) override {
        return mainwindow::ShadeColor(colour, offset);
    }
    // Writes into the fixed data of the MIDI control that the context leads to, using the
    // context's own settings.
    void loadMIDIOutFixeddatas() override {
        midi::LoadMIDIOutFixeddatas(m_midi.control.fixed, m_midi.settings);
    }
    void prepareSettingsWindow() override { settings::PrepareSettingsWindow(m_settingsDialog); }
    // The locale and the date come from the config module's defaults, so the program adds no rule
    // of its own to these two.
    int threadLocale() override { return config::defaultThreadLocale(); }
    std::string today() override { return config::defaultToday(); }

private:
    midi::MidiContext m_midi;
    settings::DialogState& m_settingsDialog;
};

// The grid's build advances the splash bar while start-up shows it; afterwards there is no bar to move.
class ProgramGroupProgress final : public mainwindow::GroupProgress {
public:
    explicit ProgramGroupProgress(startup::StartupWindows& windows) : m_windows(windows) {}
    // The step is added to the percentage the bar shows now, and no total is kept here: a bar at
    // 40 given a step of 2.5 goes to 42.5. Nothing is clamped here, so the steps of one build must
    // add up to the share meant for it.
    void addSplashPercent(double percentStep) override {
        if (!startup::splashLoaded(m_windows))
            return;
        startup::SplashWindow& s = startup::splash(m_windows);
        s.setPercent(s.percent() + percentStep);
    }

private:
    startup::StartupWindows& m_windows;
};

// What start-up calls in the subsystems. The audio library's checks, the error reporting, the message
// boxes, the event pump and the held keys are start-up's own.
class ProgramStartupHooks final : public startup::StartupHooks {
public:
    // The startup windows are fetched once and kept as a reference, whereas most other state is
    // looked up through m_player on each call. The report host and the load hooks must outlive
    // this object too.
    ProgramStartupHooks(Assembly& player, QtErrorReportHost& reportHost, const midi::MidiContext& midi,
                        config::LoadHooks& load)
        : m_player(player), m_reportHost(reportHost), m_midi(midi), m_windows(ProgramStartupWindows(player)),
          m_load(load), m_groupProgress(m_windows) {
        // Start-up's own hooks need the run state by pointer; it is set here, before a call can be
        // forwarded to them.
        m_own.run = &ProgramRunState(player);
    }

    std::string audioLibraryFile() override { return m_own.audioLibraryFile(); }
    bool audioLibraryPresent(const std::string& path) override { return m_own.audioLibraryPresent(path); }
    uint32_t BASS_GetVersion() override { return m_own.BASS_GetVersion(); }
    std::string audioLibraryFileVersion(const std::string& path) override {
        return m_own.audioLibraryFileVersion(path);
    }
    void FreeBASS() override { sr::audio::FreeBASS(ProgramEngine(m_player)); }
    void ListOutDev() override { sr::audio::ListOutDev(ProgramEngine(m_player), m_midi.settings); }
    void SetupMixers() override { sr::audio::SetupMixers(ProgramEngine(m_player)); }
    void ListInDev() override {
        sr::audio::ListInDev(ProgramEngine(m_player), m_midi.settings, ProgramRunState(m_player).SRini);
    }
    void OpenMic() override { sr::audio::OpenMic(ProgramEngine(m_player).graph, m_midi.settings); }
    // The engine takes the device number as one byte. Numbers from 0 to 255 pass unchanged; others
    // wrap, so 256 would arrive as 0 and -1 as 255.
    void bassini(int device) override { sr::audio::bassini(ProgramEngine(m_player), std::uint8_t(device)); }

    // Refreshes the program's monitor table first, then returns a copy of its rectangles converted
    // to double, in the table's order. The table stays filled for the main window's side; changing
    // the returned list does not touch it.
    std::vector<startup::MonitorRect> LoadMonitors() override {
        mainwindow::MonitorTable& table = ProgramMonitors(m_player);
        mainwindow::LoadMonitors(table);
        std::vector<startup::MonitorRect> out;
        for (const mainwindow::ScreenMonitor& m : table.Monitors)
            out.push_back({double(m.Left), double(m.Top), double(m.Width), double(m.Height)});
        return out;
    }
    void loadMainWindow() override {
        // Runs on every call; only the binding below the flag check happens once.
        mainwindow::LoadMainWindow(m_midi.settings, ProgramRunState(m_player), ProgramEngine(m_player),
                                   ProgramWindowState(m_player), ProgramMainValues(m_player),
                                   ProgramGridTimers(m_player), ProgramGridMidi(m_player));
        if (m_windowBound) // start-up asks for it at several of its steps
            return;
        // Set before the binding starts, so a nested or later call returns above and cannot build
        // the jingle menu a second time.
        m_windowBound = true;
        mainwindow::frmMain& f = mainwindow::MainForm();
        // The menu and the editing controls are attached to the form, so they come after
        // LoadMainWindow.
        editing::BuildJingleMenu(ProgramEditing(m_player), f, MenuLinksOf(m_player));
        editing::ConnectEditingControls(ProgramEditing(m_player), m_midi.settings, ToggleLinksOf(m_player),
                                        ProgramPlaylists(m_player));
        SetProcessPriority(m_midi.settings.ProcPriority);
        // From here on error reports have the main window as their owner. Reports raised earlier
        // in start-up have none from this object.
        m_reportHost.SetMainWindow(&f);
    }
    QWidget* mainWindow() override { return &mainwindow::MainForm(); }
    void FormsLoad(const std::string& formName) override {
        // Loads the named form with the group progress passed along, so that building the grid can
        // move the splash bar through addSplashPercent.
        mainwindow::LoadFormAtStart(m_midi.settings, ProgramRunState(m_player), ProgramEngine(m_player),
                                    ProgramWindowState(m_player), ProgramMainValues(m_player),
                                    ProgramGridTimers(m_player), ProgramGridMidi(m_player),
                                    SaveHooksOf(m_player), formName, &m_groupProgress);
        // The four steps after the load each get the form's name and decide for themselves whether
        // it concerns them; the time announcement, for one, acts only on "frmMain". They must
        // follow the load, because they fill controls it has made.
        FillEffectsEditorOnLoad(m_player, formName);
        FillLiveSourcesOnLoad(m_player, formName);
        AttachTimeAnnounceOnLoad(m_player, formName);
        FillMicAndMixerOnLoad(m_player, formName);
    }
    void FormDraw(const std::string& drawType) override {
        mainwindow::DrawMainWindow(m_midi.settings, ProgramGridMidi(m_player), drawType);
        // Unlike the guarded binding in loadMainWindow, this runs after every draw, so
        // ConnectEditingControls has to cope with being called again for the same window.
        editing::ConnectEditingControls(ProgramEditing(m_player), m_midi.settings, ToggleLinksOf(m_player),
                                        ProgramPlaylists(m_player));
    }
    void showMainWindow() override {
        mainwindow::ShowMainWindowAtStart();
        // Names the owner again now that the window has been shown, in addition to the call made
        // at its first load.
        m_reportHost.SetMainWindow(&mainwindow::MainForm());
    }
    void hideStartupCover() override { mainwindow::HideStartupCover(); }
    void lstPalRefresh() override {
        mainwindow::lstPalRefresh(ProgramPaletteFiles(m_player), ProgramGrid(m_player));
    }
    void selectPalette(const std::string& palette) override {
        mainwindow::SelectPalette(ProgramGrid(m_player), palette);
    }
    void centrePaletteList() override { mainwindow::CentreList(ProgramGrid(m_player)); }
    void startMainPositionTimer() override {
        mainwindow::StartMainPositionTimer(ProgramGridTimers(m_player).TimerMainPos);
    }
    // Only sets the flag in the display state; nothing is drawn or started here. The clock itself
    // is started by startClock, which is given the same display state.
    void requestIdleClock() override { ProgramWindowState(m_player).display.IdleClockShown = 1; }
    void startClock() override {
        mainwindow::StartClock(m_midi.settings, ProgramGrid(m_player), ProgramEngine(m_player).state,
                               ProgramWindowState(m_player).display, ProgramGridTimers(m_player).TimerClock);
    }
    void makeMainWindowTopMost() override { SetTopMostWindow(&mainwindow::MainForm(), 1); }
    // Found is stored as -1, so readers must test for nonzero rather than for 1, as the settings
    // dialog's fill does with TimeAnnouncerFound != 0.
    void markTimeAnnouncerFound() override { ProgramMainValues(m_player).TimeAnnouncerFound = -1; }
    void markTimeAnnouncerMissing() override { live::MarkTimeAnnouncerMissing(ProgramGrid(m_player)); }
    void streamCaretToEnd() override { live::StreamCaretToEnd(ProgramGrid(m_player)); }
    void focusMainWindow(std::int16_t ctrlDown) override {
        // The start values, among them the state of the Ctrl key, go to the engine and the display
        // before the window is activated, so they are in place when the user can first act on it.
        mainwindow::HandStartValuesToEngine(ProgramEngine(m_player).state,
                                            ProgramWindowState(m_player).display, ProgramMainValues(m_player),
                                            ctrlDown);
        mainwindow::frmMain& f = mainwindow::MainForm();
        f.raise();
        f.activateWindow();
        // A report raised during start-up stays above the window it belongs to.
        m_reportHost.RaiseReportWindow();
    }
    void loadSearchWindow() override { editing::LoadSearchWindow(ProgramEditing(m_player), m_midi.settings); }
    void resetWorkingValues() override { ResetWorkingValues(m_player); }
    void preparePlaylistFile(const std::string& programFolder) override {
        editing::PlaylistState& playlists = ProgramPlaylists(m_player);
        const editing::EditContext& edit = ProgramEditing(m_player);
        // The switch is read from the program's ini into the playlist state first, because
        // PreparePlaylistFile works on that same state.
        editing::ReadPlaylistsSwitch(playlists, edit.engine, edit.run.SRini);
        editing::PreparePlaylistFile(playlists, programFolder);
    }
    void startLevelMeterTimer() override {
        mainwindow::StartLevelMeterTimer(ProgramGridTimers(m_player).TimerVU, m_midi.settings);
    }
    void SortURLs() override { live::SortURLs(ProgramRunState(m_player)); }
    void EnableDisableMIDIInOut(const std::string& kind, bool enable) override {
        settings::EnableDisableMIDIInOut(ProgramDialogState(m_player), kind, enable);
    }
    // Only enables the timer, and a Qt or similar event loop turn is needed before it ticks. The
    // call below runs the tick's work directly, without waiting for the timer.
    void startMIDIDeviceTimer() override { midi::TimerMIDIDevices().setEnabled(true); }
    void TimerMIDIDevices_Timer() override { midi::TimerMIDIDevices_Timer(m_midi); }
    void LoadMIDIPresets() override { midi::LoadMIDIPresets(m_midi.tables, m_midi.actions); }
    void SetMIDIOutFixedDevice() override { midi::SetMIDIOutFixedDevice(m_midi); }
    void LnStrings(const std::string& formName) override {
        language::LnStrings(ProgramLanguage(m_player), m_midi.settings, formName);
    }
    std::string CheckSection(const std::string& palette) override {
        return palette::CheckSection(ProgramPaletteFiles(m_player), palette);
    }
    void OpenFile(const std::string& palette) override {
        // OpenFile takes a string it may change, so it gets a local copy. Whatever it does to the
        // name stays here and does not reach start-up's own string.
        std::string name = palette;
        palette::OpenFile(ProgramPaletteFiles(m_player), m_midi.settings, name);
    }
    void OpenFileHotJingles() override { palette::OpenFileHotJingles(ProgramPaletteFiles(m_player)); }
    void prepareUpdateWindow() override {
        // The update window's load gives it the theme's colours and its first state.
        mainwindow::FormsLoad(m_midi.settings, ProgramTheme(m_player), "frmUpdateNews");
        online::UpdateNews(UpdateNewsLinksOf(m_player)).ArrangeForStart();
    }
    void IsUpToDate(const std::string& mode) override {
        online::UpdateNews(UpdateNewsLinksOf(m_player)).IsUpToDate(mode);
    }
    void CheckNotif() override { online::UpdateNews(UpdateNewsLinksOf(m_player)).CheckNotif(); }
    // The error, message, event and key calls from here on go unchanged to start-up's plain hooks,
    // as do the audio library checks at the top.
    void ErrorTrap(const std::string& site, const std::exception& e) override { m_own.ErrorTrap(site, e); }
    void ErrLog(const std::string& text, const std::string& context, bool force) override {
        m_own.ErrLog(text, context, force);
    }
    void fatalMessage(const std::string& text, const std::string& title) override {
        m_own.fatalMessage(text, title);
    }
    void noticeMessage(const std::string& text) override { m_own.noticeMessage(text); }
    void pump() override { m_own.pump(); }
    bool ctrlHeld() override { return m_own.ctrlHeld(); }
    startup::StartupWindows& windows() override { return m_windows; }
    config::LoadHooks& settingsLoad() override { return m_load; }

private:
    Assembly& m_player;
    QtErrorReportHost& m_reportHost;
    // Turns true at the first loadMainWindow and is not reset, so the one-time binding lasts for
    // the life of this object.
    bool m_windowBound = false;
    midi::MidiContext m_midi;
    startup::PlainStartupHooks m_own;
    // Must stay declared before m_groupProgress: members are initialised in the order of
    // declaration, and m_groupProgress is built from this reference.
    startup::StartupWindows& m_windows;
    config::LoadHooks& m_load;
    ProgramGroupProgress m_groupProgress;
};

} // namespace

// The order matters: the core hooks come first, so the services that read them have them while the
// rest is built, and the load hooks come before the start-up hooks, which take them as an
// argument. Other places then receive only plain pointers, so the assembly must keep these objects
// for as long as the pointers are used.
void BindStartup(Assembly& parts, QtErrorReportHost& reportHost, const midi::MidiContext& midi) {
    errorTrapState().hooks = &parts.make<ProgramCoreHooks>(ProgramRunState(parts), ProgramSettings(parts));
    config::LoadHooks& load = parts.makeOne<ProgramLoadHooks>(midi, ProgramDialogState(parts));
    ProgramStartupHooks& hooks = parts.makeOne<ProgramStartupHooks>(parts, reportHost, midi, load);
    // The dialog's state and start-up share one and the same hooks object, so a reset run from the
    // dialog goes through the same m_windowBound flag and does not bind the main window again.
    ProgramDialogState(parts).startup = &hooks;
    startup::InstallStartupHooks(&hooks);
}

// Looks up the object made by BindStartup by its concrete type and returns it as the interface, so
// callers stay independent of the class above.
config::LoadHooks& ProgramSettingsLoad(Assembly& parts) {
    return parts.one<ProgramLoadHooks>();
}

startup::StartupHooks& StartupHooksOf(Assembly& parts) {
    return parts.one<ProgramStartupHooks>();
}

} // namespace sr::app

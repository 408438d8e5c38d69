/*
 * Ties the backup, restore and purge commands to the running program. ProgramBackup answers what
 * the commands ask about files and places and carries out the reload after a restore, while
 * SettingsPanel shows a run in the settings window. BindBackupCommands keeps the needed references
 * and connects the three buttons; the commands themselves are built at first use by
 * BackupParts::commands and dropped by ReleaseBackupCommands. Cancelling goes through one shared
 * flag, CancelBackup in the settings window: the close guard's host raises it and the panel
 * reports it to the run.
 */
#include "app/backup_wiring.h"

#include "app/assembly.h"
#include "app/program_state.h"
#include "app/startup_wiring.h"
#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "audio/slot_load.h"
#include "core/cimpulse.h"
#include "core/config/load_hooks.h"
#include "core/config/run_state.h"
#include "core/config/settings_load.h"
#include "core/config/settings_save.h"
#include "core/config/settings_values.h"
#include "core/file_utils.h"
#include "core/installed.h"
#include "core/path_utils.h"
#include "core/program_folder.h"
#include "core/startup/startup_hooks.h"
#include "core/vb_strings.h"
#include "core/version.h"
#include "core/widgets/window_utils.h"
#include "language/lang_text.h"
#include "mainwindow/form_draw.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/palette_list.h"
#include "mainwindow/stop_tabs.h"
#include "midi/midi_bindings.h"
#include "midi/midi_state.h"
#include "palette/palette_links.h"
#include "palette/palette_open.h"
#include "platform/ini/profile.h"
#include "platform/os/shell_open.h"
#include "platform/os/special_folders.h"
#include "platform/ui/message_box.h"

#include "backup/close_guard.h"
#include "backup/restore_reload.h"
#include "effects/frm_fx.h"
#include "live/time_announce.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/main_lifecycle.h"
#include "mainwindow/settings_fill.h"
#include "platform/ui/events.h"
#include "settings/backup_row.h"
#include "settings/dialog_state.h"
#include "settings/frm_sett.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>
#include <sys/stat.h>

namespace sr::app {
namespace {

// The main window's close held while a backup or restore runs.
class ProgramCloseGuardHost final : public backup::CloseGuardHost {
public:
    ProgramCloseGuardHost(mainwindow::GridState& grid, const config::RunState& run)
        : m_grid(grid), m_run(run) {}
    QObject* mainWindow() override { return mainwindow::GridForm(m_grid); }
    // Only raises the flag and returns. The run learns of it when it next calls cancelRequested,
    // which SettingsPanel answers from the same field; showRunning(true) clears it for the next
    // run.
    void cancelRun() override { settings::Sett().CancelBackup = true; }
    bool sessionEnding() override { return m_grid.ExitWithoutQuestion; }
    bool exitWithoutQuestion() override { return mainwindow::ExitWithoutQuestion(m_grid, m_run); }
    void closeMainWindow() override { mainwindow::CloseMainWindow(m_grid); }

private:
    mainwindow::GridState& m_grid;
    const config::RunState& m_run;
};

// Bytes of a regular file, or 0 for anything else: a missing path, a folder, a failing stat. An
// empty file gives 0 as well, so the caller cannot tell it from a missing one.
double sizeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? double(st.st_size) : 0;
}

backup::PathPlaces currentPlaces() {
    backup::PathPlaces p;
    p.programFolder = programFolder();
    p.specialFolderIds = {39, 13, 14, 16, 5, 40};
    for (int id : p.specialFolderIds)
        p.specialFolders[id] = os::GetSpecialFolder(id);
    return p;
}

// One object plays four roles, so that a restore, the reload it leads to and a purge work on the
// same settings and run state. restoreHost, purgeHost and reloadConfiguration all pass on this
// very object. Apart from the MIDI context it holds references only, and what they refer to must
// outlive it.
class ProgramBackup final : public backup::BackupProgram,
                            public backup::RestoreHost,
                            public backup::RestoreReload,
                            public backup::PurgeHost {
public:
    ProgramBackup(backup::BackupPanel& panel, backup::CloseGuard& guard, const midi::MidiContext& midi,
                  config::RunState& run, config::LoadHooks& load, config::SaveHooks& save,
                  startup::StartupHooks& startup, palette::PaletteFileState& files,
                  live::TimeAnnounceState& announce, const double& partLimit)
        : m_panel(panel), m_guard(guard), m_midi(midi), m_settings(midi.settings), m_run(run), m_load(load),
          m_save(save), m_startup(startup), m_files(files), m_announce(announce), m_partLimit(partLimit) {}

    // The program's keeping.
    backup::SelectionInput selectionInput() override {
        const auto& s = m_settings;
        return {programFolder(), s.SampleDir, m_run.PaletteIniPath, int(s.MaxJID), audio::AudioExtensions()};
    }
    backup::ItemSizes fileSizes() override {
        const auto& r = m_run;
        backup::ItemSizes z;
        z.srIni = sizeOf(r.SRiniPath);
        z.midiIni = sizeOf(r.MIDIiniPath);
        z.accountIni = sizeOf(r.AccountIniPath);
        z.hotJinglesIni = sizeOf(r.HotJinglesIniPath);
        z.paletteIni = sizeOf(r.PaletteIniPath);
        z.urls = sizeOf(InProgramFolder("urls.txt"));
        z.fxPresets = sizeOf(r.FXpresetsPath);
        z.dispVuPresets = sizeOf(r.VUpresetsPath) + sizeOf(r.DISPpresetsPath);
        z.taFile = sizeOf(GetFullPath(m_settings.TimeAnnouncer));
        return z;
    }
    backup::BackupItems offeredBackupItems() override {
        const auto& s = m_settings;
        backup::BackupItems o;
        o.config = o.hotJingles = o.palette = o.dispPresets = o.fxPresets = o.urls = true;
        // Needs both a section in the loaded table and a non-empty file on disk.
        o.midiPresets = m_midi.tables.MIDIini.SectionCount() > 0 && sizeOf(m_run.MIDIiniPath) > 0;
        o.account = !s.SupportUsername.empty() || !s.SupportPassword.empty();
        return o;
    }
    std::string storedTimeAnnouncer() override {
        // Read from the file and not from m_settings, so that a value just written by
        // setTimeAnnouncer is found even before the settings are loaded again. A missing entry
        // gives an empty string.
        return ini::GetPrivateProfileString("Settings", "TimeAnnouncer", "", 1024, m_run.SRiniPath);
    }
    backup::PathPlaces pathPlaces() override { return currentPlaces(); }
    // Zero or a negative limit falls back to kMaxPartSize, so SetBackupPartLimit with 0 brings the
    // usual size back.
    double maxPartSize() override { return m_partLimit > 0 ? m_partLimit : backup::kMaxPartSize; }
    void saveSettings() override { config::SaveSRini(m_settings, m_run, m_save); }
    void stopAll() override {
        mainwindow::evStop(m_settings, m_announce.context.theme, m_announce.context.grid, m_midi.engine,
                           m_midi.jingles);
    }
    bool alwaysOnTop() override { return m_settings.AlwaysOnTop == 1; }
    backup::RestoreHost& restoreHost() override { return *this; }
    backup::PurgeHost& purgeHost() override { return *this; }
    void showFiles(const std::vector<std::string>& paths) override {
        if (!paths.empty())
            os::ShellOpenTarget(GetPath(paths.front()));
    }
    void tell(const std::string& message) override { m_guard.tell(message); }

    // The restore's side.
    backup::RestorePlaces places() override {
        backup::RestorePlaces p;
        static_cast<backup::PathPlaces&>(p) = currentPlaces();
        p.sampleDir = m_settings.SampleDir;
        p.importFolderName = m_settings.ImportFolderName;
        return p;
    }
    void settingsFileRestored() override { config::LoadSRini(m_settings, m_run, m_load); }
    void resetDefaultFolder(const std::string& folder) override {
        // Memory takes the folder as given, the file takes it through GetRelPath. Both are
        // written, so that the setting in use and the one read at the next load name the same
        // place.
        m_settings.SampleDir = folder;
        ini::WritePrivateProfileString("Settings", "SampleDir", GetRelPath(folder), m_run.SRiniPath);
    }
    void setTimeAnnouncer(const std::string& path) override {
        // Changes the file only. m_settings.TimeAnnouncer keeps its old value until the settings
        // are loaded again, and the path is stored as given, without GetRelPath.
        ini::WritePrivateProfileString("Settings", "TimeAnnouncer", path, m_run.SRiniPath);
    }
    void reloadConfiguration(const backup::BackupItems& items) override {
        backup::ReloadAfterRestore(items, *this);
    }
    void tellUser(const std::string& message) override { tell(message); }
    bool confirmOutside(const std::vector<backup::OutsidePlace>& places) override {
        std::string question = language::LangText(
            "ioMsgBoxImportOutside", "These files go back to places outside the program folder:");
        // Every file that would be replaced is named; of the others the first few.
        constexpr std::size_t kListed = 15;
        // listed counts the places that replace nothing, more those past the limit. With 20 places
        // of which 2 replace a file, both are named with the note, 15 of the other 18 are named
        // plainly, and the line after them says 3 more.
        std::size_t listed = 0, more = 0;
        for (const backup::OutsidePlace& p : places) {
            if (p.replaces)
                question += "\r\n" + p.destination + " (" +
                            language::LangText("ioMsgBoxImportReplaces", "replaces the file there") + ")";
            else if (listed++ < kListed)
                question += "\r\n" + p.destination;
            else
                ++more;
        }
        if (more > 0)
            question += "\r\n" + Replace(language::LangText("ioMsgBoxImportMore", "and %1 more"), "%1",
                                         std::to_string(more));
        question += "\r\n\r\n" + language::LangText("ioMsgBoxImportOutsideAsk",
                                                    "Restore them there? (No leaves them out.)");
        // vbDefaultButton2 makes No the preset answer, and only vbYes counts as consent; any other
        // result returns false.
        return ui::MsgBox(QString::fromStdString(question),
                          ui::vbYesNo + ui::vbExclamation + ui::vbDefaultButton2, kProgramName,
                          m_panel.window()) == ui::vbYes;
    }
    void progress(const std::string& name, double fraction) override { m_panel.progress(name, fraction); }
    bool cancelRequested() override { return m_panel.cancelRequested(); }

    // The reload's steps.
    void reloadHotJingleNames() override { palette::hotJinglesIni(m_files).LoadSectionNames(); }
    void reloadPaletteNames() override { palette::paletteIni(m_files).LoadSectionNames(); }
    void refreshEffectsPresets() override { effects::FXpresetsRefreshOpen(); }
    void refreshDialogPresets() override {
        mainwindow::OpenDialogPresetsRefresh(m_announce.context.mainValues);
    }
    void reloadStreamList() override { Installed(Handed(m_files.engine).links).ListPlayStreams(); }
    void reloadAnnounceSound() override { live::ReloadAnnounceSound(m_announce, storedTimeAnnouncer()); }
    void refreshPaletteList() override { mainwindow::lstPalRefresh(m_files, m_announce.context.grid); }
    void showFirstStopTab() override { mainwindow::ChangeTab(m_settings, m_announce.context.grid, 0); }
    void putSettingsWindowAside() override { settings::SettAsideForReload(); }
    void reloadSettings() override { config::LoadSRini(m_settings, m_run, m_load); }
    void reloadMainWindow() override {
        m_startup.FormsLoad("frmMain");
        mainwindow::FormDraw(m_settings, "init");
    }
    void reloadMidiPresets() override { midi::LoadMIDIPresets(m_midi.tables, m_midi.actions); }
    std::string checkStoredPalette() override {
        auto& s = m_settings;
        // The stored palette may be absent from the restored file. What CheckSection answers is
        // written back before it is returned, so the settings and the caller go on with the same
        // name.
        s.PaletteIndex = palette::CheckSection(m_files, s.PaletteIndex);
        return s.PaletteIndex;
    }
    void selectPalette(const std::string& palette) override {
        mainwindow::SelectPalette(m_announce.context.grid, palette);
    }
    void openPalette(const std::string& palette) override {
        // A modifiable copy of the const parameter, for OpenFile. The parameter's name does not
        // hide the namespace: before :: only namespaces and types are looked up, so
        // palette::OpenFile still finds the function.
        std::string name = palette;
        palette::OpenFile(m_files, m_settings, name);
        palette::OpenFileHotJingles(m_files);
    }
    void bringMainWindowToFront() override {
        SetTopMostWindow(&mainwindow::MainForm(), m_settings.AlwaysOnTop);
        mainwindow::MainForm().activateWindow();
    }

    // The purge's side.
    backup::PurgeInput purgeInput() override {
        backup::PurgeInput in;
        in.programFolder = programFolder();
        in.sampleDir = m_settings.SampleDir;
        in.iniFiles = {m_run.PaletteIniPath, m_run.HotJinglesIniPath};
        // Taken from the slots in memory and not from the ini files, so a sound loaded since the
        // last save is held too. Nothing is filtered: a slot with an empty Path adds an empty
        // entry.
        for (const auto& slot : Handed(m_files.engine).slotTable.jingles)
            in.heldPaths.push_back(slot.Path);
        in.heldPaths.push_back(m_settings.TimeAnnouncer);
        in.audioExt = audio::AudioExtensions();
        return in;
    }
    bool confirmPurge(const std::string& question) override {
        return ui::MsgBox(QString::fromStdString(question),
                          ui::vbYesNo + ui::vbExclamation + ui::vbDefaultButton2, kProgramName,
                          m_panel.window()) == ui::vbYes;
    }
    void showPurgeDone(const std::string& message) override { tell(message); }

private:
    backup::BackupPanel& m_panel;
    backup::CloseGuard& m_guard;
    const midi::MidiContext m_midi;
    config::Settings& m_settings; // the program's one object, which MIDI's context holds too
    config::RunState& m_run;
    config::LoadHooks& m_load;
    config::SaveHooks& m_save;
    startup::StartupHooks& m_startup;
    palette::PaletteFileState& m_files;
    live::TimeAnnounceState& m_announce;
    // Kept by reference so that SetBackupPartLimit also reaches commands already made. The
    // variable must outlive this object; a temporary would bind too, but only for the length of
    // the call.
    const double& m_partLimit;
};

// Holds the program's side for as long as the commands live.
class OwnedCommands final : public backup::BackupCommands {
public:
    // The base is built first, from *program while the parameter still owns it. Moving the pointer
    // afterwards does not move the object, so the base's reference stays good.
    OwnedCommands(backup::BackupPanel& panel, std::unique_ptr<ProgramBackup> program)
        : BackupCommands(panel, *program), m_program(std::move(program)) {}

private:
    std::unique_ptr<ProgramBackup> m_program;
};

// The settings window's side: its Backup, Restore and Purge buttons and the progress display in their
// place while a run is under way.
class SettingsPanel final : public backup::BackupPanel {
public:
    explicit SettingsPanel(backup::CloseGuard& guard) : m_guard(guard) {}
    QWidget* window() override { return &settings::Sett(); }
    void setExportCaption(const std::string& caption) override {
        settings::Sett().btExport->setCaption(QString::fromStdString(caption));
    }
    void showRunning(bool running) override {
        settings::frmSett& f = settings::Sett();
        // Cleared at the start only: a cancel left from an earlier run must not stop this one, and
        // after the end the flag can still be read.
        if (running)
            f.CancelBackup = false;
        f.labProgress->setCaption({});
        f.picProgBar->setWidth(0);
        f.picProgBar->setLeft(f.labProgress->Left() + 15);
        for (QWidget* w : {static_cast<QWidget*>(f.labProgress), static_cast<QWidget*>(f.picProgBar),
                           static_cast<QWidget*>(f.FloppyIn)})
            w->setVisible(running);
        for (ui::lvButtons_H* b : {f.btExport, f.btImport, f.btPurge})
            b->setVisible(!running);
        m_lastCaption.invalidate();
        m_guard.setRunning(running);
    }
    void progress(const std::string& name, double fraction) override {
        settings::frmSett& f = settings::Sett();
        // The bar grows with the label's width: at width 400 a fraction of 0.25 gives 100. The
        // clamp keeps the bar within that width, so 1.3 gives 400 and a negative fraction 0.
        f.picProgBar->setWidth(f.labProgress->Width() * std::clamp(fraction, 0.0, 1.0));
        // Lets waiting events through, so the bar is painted and a cancel or close can be noticed
        // during the run. Other handlers may run inside this call as well.
        ui::DoEvents();
        // Captions change only when more than 50 ms have passed since the last one: with names
        // arriving at 0, 20, 40 and 60 ms, the first and the last are shown. showRunning
        // invalidates the timer, so a run's first name appears at once. The bar moves on each
        // call.
        if (!m_lastCaption.isValid() || m_lastCaption.elapsed() > 50) {
            f.labProgress->setCaption(QString::fromStdString(name));
            ui::DoEvents();
            m_lastCaption.start();
        }
    }
    bool cancelRequested() override { return settings::Sett().CancelBackup; }

private:
    backup::CloseGuard& m_guard;
    QElapsedTimer m_lastCaption;
};

struct BoundCommands {
    explicit BoundCommands(backup::CloseGuard& guard) : panel(guard) {}
    SettingsPanel panel;
    std::unique_ptr<backup::BackupCommands> commands;
};

} // namespace

std::unique_ptr<backup::BackupCommands>
MakeBackupCommands(backup::BackupPanel& panel, backup::CloseGuard& guard, const midi::MidiContext& midi,
                   config::RunState& run, config::LoadHooks& load, config::SaveHooks& save,
                   startup::StartupHooks& startup, palette::PaletteFileState& files,
                   live::TimeAnnounceState& announce, const double& partLimit) {
    // The returned object owns program; panel, guard and the rest stay with the caller and must
    // outlive it.
    auto program = std::make_unique<ProgramBackup>(panel, guard, midi, run, load, save, startup, files,
                                                   announce, partLimit);
    return std::make_unique<OwnedCommands>(panel, std::move(program));
}

namespace {

// The close guard over the main window and the settings window's commands, made at their first use
// (their windows are made with them).
struct BackupParts {
    BackupParts(const midi::MidiContext& m, config::RunState& r, config::LoadHooks& l, config::SaveHooks& s,
                startup::StartupHooks& st, palette::PaletteFileState& f, live::TimeAnnounceState& a,
                mainwindow::GridState& grid)
        : midi(m), run(r), load(l), save(s), startup(st), files(f), announce(a), host(grid, r) {}
    const midi::MidiContext midi;
    config::RunState& run;
    config::LoadHooks& load;
    config::SaveHooks& save;
    startup::StartupHooks& startup;
    palette::PaletteFileState& files;
    live::TimeAnnounceState& announce;
    ProgramCloseGuardHost host;
    backup::CloseGuard guard{host};
    double partLimit = backup::kMaxPartSize; // before the commands, which keep a reference to it
    // Last member, hence destroyed first, before the guard, limit and context the commands refer
    // to.
    std::unique_ptr<BoundCommands> bound;

    BoundCommands& commands() {
        if (!bound) {
            // Stored before the commands are made, because they need the panel inside it at its
            // lasting address. After ReleaseBackupCommands the next call builds a new set.
            bound = std::make_unique<BoundCommands>(guard);
            bound->commands = MakeBackupCommands(bound->panel, guard, midi, run, load, save, startup, files,
                                                 announce, partLimit);
        }
        return *bound;
    }
};

} // namespace

} // namespace sr::app

namespace sr::app {
namespace {

// Asks commands() at each click instead of keeping a pointer: the first click builds the commands,
// and no stale pointer is left after a release.
class ProgramBackupButtons final : public settings::BackupButtonLinks {
public:
    explicit ProgramBackupButtons(BackupParts& parts) : m_parts(parts) {}
    void btExport_Click() override { m_parts.commands().commands->btExport_Click(); }
    void btImport_Click() override { m_parts.commands().commands->btImport_Click(); }
    void btPurge_Click() override { m_parts.commands().commands->btPurge_Click(); }

private:
    BackupParts& m_parts;
};

} // namespace

void BindBackupCommands(Assembly& parts, const midi::MidiContext& midi, live::TimeAnnounceState& announce) {
    // Registered by type for the three functions below; BackupParts cannot be made from nothing,
    // so calling one of them before this ends the program.
    BackupParts& backup = parts.makeOne<BackupParts>(
        midi, ProgramRunState(parts), ProgramSettingsLoad(parts), SaveHooksOf(parts), StartupHooksOf(parts),
        ProgramPaletteFiles(parts), announce, ProgramGrid(parts));
    ProgramDialogState(parts).backupButtons = &parts.make<ProgramBackupButtons>(backup);
    // A filter on the application object sees events before the window they are meant for, so the
    // guard can catch the main window's close without being attached to that window. The
    // application object must exist by now.
    QCoreApplication::instance()->installEventFilter(&backup.guard);
}

void ReleaseBackupCommands(Assembly& parts) {
    // Ends commands and panel. The guard stays in BackupParts, still installed as the event
    // filter.
    parts.one<BackupParts>().bound.reset();
}

backup::BackupCommands& boundBackupCommands(Assembly& parts) {
    return *parts.one<BackupParts>().commands().commands;
}

void SetBackupPartLimit(Assembly& parts, double limit) {
    parts.one<BackupParts>().partLimit = limit;
}

} // namespace sr::app

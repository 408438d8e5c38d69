#include "app/backup_wiring.h"

#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "core/cimpulse.h"
#include "core/config/run_state.h"
#include "core/config/settings_load.h"
#include "core/config/settings_save.h"
#include "core/config/settings_values.h"
#include "core/file_utils.h"
#include "core/ini_objects.h"
#include "core/path_utils.h"
#include "core/program_folder.h"
#include "core/startup/program_values.h"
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
#include "palette/palette_open.h"
#include "platform/ini/profile.h"
#include "platform/os/shell_open.h"
#include "platform/os/special_folders.h"
#include "platform/ui/message_box.h"

#include "effects/frm_fx.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/main_lifecycle.h"
#include "mainwindow/settings_fill.h"
#include "platform/ui/events.h"
#include "settings/backup_row.h"
#include "settings/frm_sett.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>
#include <sys/stat.h>

namespace sr::app {
namespace {

// A close of the main window asked for while a backup or restore runs.
struct CloseState {
    bool running = false, closeWhenDone = false, sessionEnd = false;
};
CloseState& closeState() {
    static CloseState state;
    return state;
}

double sizeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? double(st.st_size) : 0;
}

std::vector<std::string> audioExtensions() {
    const auto& ext = startup::programValues().AudioExt;
    return {ext.begin(), ext.end()};
}

backup::PathPlaces currentPlaces() {
    backup::PathPlaces p;
    p.programFolder = ProgramFolder();
    p.specialFolder = [](int id) { return os::GetSpecialFolder(id); };
    const auto& ids = startup::programValues().SpecialFolderIds;
    p.specialFolderIds.assign(ids.begin(), ids.end());
    return p;
}

class ProgramBackup final : public backup::BackupProgram,
                            public backup::RestoreHost,
                            public backup::PurgeHost {
public:
    explicit ProgramBackup(backup::BackupPanel& panel) : m_panel(panel) {}

    // The program's keeping.
    backup::SelectionInput selectionInput() override {
        const auto& s = config::settings();
        return {ProgramFolder(), s.SampleDir, config::runState().PaletteIniPath, int(s.MaxJID),
                audioExtensions()};
    }
    backup::ItemSizes fileSizes() override {
        const auto& r = config::runState();
        backup::ItemSizes z;
        z.srIni = sizeOf(r.SRiniPath);
        z.midiIni = sizeOf(r.MIDIiniPath);
        z.accountIni = sizeOf(r.AccountIniPath);
        z.hotJinglesIni = sizeOf(r.HotJinglesIniPath);
        z.paletteIni = sizeOf(r.PaletteIniPath);
        z.urls = sizeOf(InProgramFolder("urls.txt"));
        z.fxPresets = sizeOf(r.FXpresetsPath);
        z.dispVuPresets = sizeOf(r.VUpresetsPath) + sizeOf(r.DISPpresetsPath);
        z.taFile = sizeOf(GetFullPath(config::settings().TimeAnnouncer));
        return z;
    }
    backup::BackupItems offeredBackupItems() override {
        const auto& s = config::settings();
        backup::BackupItems o;
        o.config = o.hotJingles = o.palette = o.dispPresets = o.fxPresets = o.urls = true;
        o.midiPresets = MIDIini.SectionCount() > 0 && sizeOf(config::runState().MIDIiniPath) > 0;
        o.account = !s.SupportUsername.empty() || !s.SupportPassword.empty();
        return o;
    }
    std::string storedTimeAnnouncer() override {
        return ini::GetPrivateProfileString("Settings", "TimeAnnouncer", "", 1024,
                                            config::runState().SRiniPath);
    }
    backup::PathPlaces pathPlaces() override { return currentPlaces(); }
    double maxPartSize() override {
        const double limit = startup::programValues().MaxPartSize;
        return limit > 0 ? limit : backup::kMaxPartSize;
    }
    void saveSettings() override { config::SaveSRini(); }
    void stopAll() override { mainwindow::evStop(); }
    bool alwaysOnTop() override { return config::settings().AlwaysOnTop == 1; }
    backup::RestoreHost& restoreHost() override { return *this; }
    backup::PurgeHost& purgeHost() override { return *this; }
    void showFiles(const std::vector<std::string>& paths) override {
        if (!paths.empty())
            ShellOpenTarget(GetPath(paths.front()));
    }
    void tell(const std::string& message) override {
        if (closeState().closeWhenDone) // the program is closing: nobody waits for the message
            return;
        ui::MsgBox(QString::fromStdString(message), ui::vbOKOnly, kProgramName);
    }

    // The restore's side.
    backup::RestorePlaces places() override {
        backup::RestorePlaces p;
        static_cast<backup::PathPlaces&>(p) = currentPlaces();
        p.sampleDir = config::settings().SampleDir;
        p.importFolderName = config::settings().ImportFolderName;
        p.makeFolders = [](const std::string& folder) { return MkDirs(folder); };
        return p;
    }
    void settingsFileRestored() override { config::LoadSRini(); }
    void resetDefaultFolder(const std::string& folder) override {
        config::settings().SampleDir = folder;
        ini::WritePrivateProfileString("Settings", "SampleDir", GetRelPath(folder),
                                       config::runState().SRiniPath);
    }
    void setTimeAnnouncer(const std::string& path) override {
        ini::WritePrivateProfileString("Settings", "TimeAnnouncer", path, config::runState().SRiniPath);
    }
    void reloadConfiguration(const backup::BackupItems& items) override {
        if (items.hotJingles)
            HotJinglesIni.LoadSectionNames();
        if (items.palette)
            PaletteIni.LoadSectionNames();
        // The effects editor reads its presets afresh when it opens; an open one lists them now.
        if (items.fxPresets && effects::FXLoaded())
            effects::FX().FXpresetsRefresh();
        if (items.dispPresets)
            if (mainwindow::SettingsDialogControls* dialog = mainwindow::SettingsDialogNow()) {
                mainwindow::DISPpresetsRefresh(*dialog);
                mainwindow::VUpresetsRefresh(*dialog);
            }
        if (items.urls)
            Links().ListPlayStreams();
        if (items.timeAnnounceFile && items.config)
            restoreReloads().announceSoundReload();
        mainwindow::lstPalRefresh();
        mainwindow::ChangeTab(0);
        // In its normal width the settings window goes, so that the reloaded main window shows.
        if (settings::SettLoaded() && settings::Sett().Width() < 13000) {
            settings::Sett().Hide();
            startup::programValues().SettingsOpen = 0;
        }
        config::LoadSRini();
        startup::startupHooks().FormsLoad("frmMain"); // the main window's controls from the restored settings
        mainwindow::FormDraw("init");
        midi::LoadMIDIPresets();
        mainwindow::lstPalRefresh();
        auto& s = config::settings();
        s.PaletteIndex = palette::CheckSection(s.PaletteIndex);
        mainwindow::SelectPalette(s.PaletteIndex);
        std::string palette = s.PaletteIndex;
        palette::OpenFile(palette);
        palette::OpenFileHotJingles();
        SetTopMostWindow(&mainwindow::MainForm(), s.AlwaysOnTop);
        mainwindow::MainForm().activateWindow();
    }
    void tellUser(const std::string& message) override { tell(message); }
    bool confirmOutside(const std::vector<backup::OutsidePlace>& places) override {
        std::string question = language::LangText(
            "ioMsgBoxImportOutside", "These files go back to places outside the program folder:");
        // Every file that would be replaced is named; of the others the first few.
        constexpr std::size_t kListed = 15;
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
        return ui::MsgBox(QString::fromStdString(question),
                          ui::vbYesNo + ui::vbExclamation + ui::vbDefaultButton2, kProgramName,
                          m_panel.window()) == ui::vbYes;
    }
    void progress(const std::string& name, double fraction) override { m_panel.progress(name, fraction); }
    bool cancelRequested() override { return m_panel.cancelRequested(); }

    // The purge's side.
    backup::PurgeInput purgeInput() override {
        backup::PurgeInput in;
        in.programFolder = ProgramFolder();
        in.sampleDir = config::settings().SampleDir;
        in.iniFiles = {config::runState().PaletteIniPath, config::runState().HotJinglesIniPath};
        for (const auto& slot : Jingles())
            in.heldPaths.push_back(slot.Path);
        in.heldPaths.push_back(config::settings().TimeAnnouncer);
        in.audioExt = audioExtensions();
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
};

// Holds the program's side for as long as the commands live.
class OwnedCommands final : public backup::BackupCommands {
public:
    OwnedCommands(backup::BackupPanel& panel, std::unique_ptr<ProgramBackup> program)
        : BackupCommands(panel, *program), m_program(std::move(program)) {}

private:
    std::unique_ptr<ProgramBackup> m_program;
};

// The settings window's side: its Backup, Restore and Purge buttons and the progress display in their
// place while a run is under way.
class SettingsPanel final : public backup::BackupPanel {
public:
    QWidget* window() override { return &settings::Sett(); }
    void setExportCaption(const std::string& caption) override {
        settings::Sett().btExport->setCaption(QString::fromStdString(caption));
    }
    void showRunning(bool running) override {
        settings::frmSett& f = settings::Sett();
        CloseState& c = closeState();
        c.running = running;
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
        if (!running && c.closeWhenDone) {
            // The program was asked to close during the run: it closes once the run has returned.
            const bool session = c.sessionEnd;
            QTimer::singleShot(0, [session] {
                closeState() = {};
                if (!session || !mainwindow::ExitWithoutQuestion())
                    mainwindow::CloseMainWindow();
            });
        }
    }
    void progress(const std::string& name, double fraction) override {
        settings::frmSett& f = settings::Sett();
        f.picProgBar->setWidth(f.labProgress->Width() * std::clamp(fraction, 0.0, 1.0));
        ui::DoEvents();
        if (!m_lastCaption.isValid() || m_lastCaption.elapsed() > 50) {
            f.labProgress->setCaption(QString::fromStdString(name));
            ui::DoEvents();
            m_lastCaption.start();
        }
    }
    bool cancelRequested() override { return settings::Sett().CancelBackup; }

private:
    QElapsedTimer m_lastCaption;
};

struct BoundCommands {
    SettingsPanel panel;
    std::unique_ptr<backup::BackupCommands> commands;
};

std::unique_ptr<BoundCommands>& bound() {
    static std::unique_ptr<BoundCommands> b;
    return b;
}

BoundCommands& boundCommands() {
    if (!bound()) {
        bound() = std::make_unique<BoundCommands>();
        bound()->commands = MakeBackupCommands(bound()->panel);
    }
    return *bound();
}

// Holds the main window's close while a backup or restore runs; its windows stay, hidden or not.
class CloseGuard final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        CloseState& c = closeState();
        if (event->type() == QEvent::Close && c.running && watched == mainwindow::GridForm()) {
            // The run is cancelled and the close comes back after it.
            settings::Sett().CancelBackup = true;
            c.closeWhenDone = true;
            c.sessionEnd = c.sessionEnd || mainwindow::grid().ExitWithoutQuestion;
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

RestoreReloads& restoreReloads() {
    static RestoreReloads reloads;
    return reloads;
}

std::unique_ptr<backup::BackupCommands> MakeBackupCommands(backup::BackupPanel& panel) {
    auto program = std::make_unique<ProgramBackup>(panel);
    return std::make_unique<OwnedCommands>(panel, std::move(program));
}

} // namespace sr::app

namespace sr::app {
namespace {

class ProgramBackupButtons final : public settings::BackupButtonLinks {
public:
    void btExport_Click() override { boundCommands().commands->btExport_Click(); }
    void btImport_Click() override { boundCommands().commands->btImport_Click(); }
    void btPurge_Click() override { boundCommands().commands->btPurge_Click(); }
};

} // namespace

void BindBackupCommands() {
    static ProgramBackupButtons buttons;
    settings::InstallBackupButtonLinks(&buttons);
    static CloseGuard guard;
    QCoreApplication::instance()->installEventFilter(&guard);
}

void ReleaseBackupCommands() {
    bound().reset();
}

backup::BackupCommands& BoundBackupCommands() {
    return *boundCommands().commands;
}

} // namespace sr::app

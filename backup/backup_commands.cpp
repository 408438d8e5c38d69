#include "backup/backup_commands.h"

#include "backup/backup_busy.h"
#include "backup/export_sr.h"
#include "backup/zip/zip_archive.h"
#include "core/error_trap.h"
#include "core/path_utils.h"
#include "core/vb_strings.h"
#include "core/widgets/window_utils.h"
#include "language/lang_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QThreadPool>
#include <QWidget>

namespace sr::backup {
namespace {

// The key's text in the interface language, else the built-in one.
std::string text(const char* key, const char* builtin) {
    return language::LangText(key, builtin);
}

ArchiveListing ReadArchiveListing(const std::string& archive) {
    ArchiveListing listing;
    zip::cZipArchive zip;
    listing.opened = zip.OpenArchive(archive);
    for (int i = 0; i < zip.FileCount(); ++i) {
        const zip::ZipInfo info = zip.FileInfo(i, 0);
        if (const std::string* n = std::get_if<std::string>(&info.value))
            listing.names.push_back(*n);
    }
    return listing;
}

QString zipFilter() {
    return QString::fromStdString(language::LangText("sZipFiles")) + QStringLiteral(" (*.zip)|*.zip");
}

// Ends a preparation or a run: whatever happened, backup, restore and purge are available again.
struct ReleaseOnError {
    bool armed = true;
    ~ReleaseOnError() {
        if (armed)
            BackupBusy = 0;
    }
};

// The progress display stands in place of the buttons for one run, whatever way it ends.
class Running {
public:
    explicit Running(BackupPanel& panel) : m_panel(panel) { m_panel.showRunning(true); }
    ~Running() { m_panel.showRunning(false); }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    BackupPanel& m_panel;
};

} // namespace

std::string OfferedBackupName(const QDateTime& now) {
    return now.toString(QStringLiteral("yyyy-MM-dd hh'h'mm'm'ss's'")).toStdString();
}

BackupCommands::BackupCommands(BackupPanel& panel, BackupProgram& program)
    : m_panel(panel), m_program(program), m_cmDlg(panel.window()) {
    // The dialog belongs to these commands, not to the window it opens over: the window deletes its
    // children when it goes, and this one is a member here.
    m_cmDlg.setParent(nullptr);
    m_lastZipDir = RPP(program.pathPlaces().programFolder);
}

BackupCommands::~BackupCommands() {
    delete m_chooser.data();
}

frmExpImpOptions& BackupCommands::chooser() {
    if (!m_chooser) {
        m_chooser = new frmExpImpOptions(*this);
        QObject::connect(m_chooser.data(), &QObject::destroyed, [this] {
            if (m_choosing) {
                m_choosing = false;
                BackupBusy = 0;
            }
        });
        m_chooser->Load();
        // Centred on the settings window when first shown; where the user leaves it afterwards.
        if (QWidget* owner = m_panel.window())
            m_chooser->move(owner->frameGeometry().center() -
                            QPoint(m_chooser->width() / 2, m_chooser->height() / 2));
    }
    m_chooser->Load();
    return *m_chooser;
}

void BackupCommands::setLastZipDir(const QString& file) {
    m_lastZipDir = RPP(GetPath(file.toStdString()));
}

void BackupCommands::btExport_Click() {
    if (BackupBusy == 1)
        return;
    m_cmDlg.CancelError = false;
    m_cmDlg.FileName.clear();
    m_cmDlg.InitDir = QString::fromStdString(m_lastZipDir);
    m_cmDlg.Filter = zipFilter();
    m_cmDlg.Flags = ui::cdlOFNOverwritePrompt;
    m_cmDlg.FileName = QString::fromStdString(OfferedBackupName(QDateTime::currentDateTime()));
    if (!m_cmDlg.ShowSave() || m_cmDlg.FileName.isEmpty())
        return;
    // Every backup can give its settings back: only a ".zip" part carries them.
    if (!m_cmDlg.FileName.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive))
        m_cmDlg.FileName += QStringLiteral(".zip");
    BackupBusy = 1;
    setLastZipDir(m_cmDlg.FileName);
    ExportSROption();
}

void BackupCommands::btImport_Click() {
    if (BackupBusy == 1)
        return;
    m_cmDlg.CancelError = false;
    m_cmDlg.FileName.clear();
    m_cmDlg.Filter = zipFilter();
    m_cmDlg.InitDir = QString::fromStdString(m_lastZipDir);
    if (!m_cmDlg.ShowOpen() || m_cmDlg.FileName.isEmpty())
        return;
    BackupBusy = 1;
    setLastZipDir(m_cmDlg.FileName);
    ImportSROption();
}

void BackupCommands::btPurge_Click() {
    PurgeClick(m_program.purgeHost(), "frmSett.btPurge_Click");
}

void BackupCommands::ExportSROption() {
    ReleaseOnError release;
    Trap("frmSett.ExportSROption", [&] {
        m_panel.setExportCaption(text("GenWait", "Wait"));
        m_program.saveSettings(); // the backup holds the settings as they are now
        m_selection = PrepareBackupSelection(m_program.selectionInput());
        ItemSizes sizes = m_program.fileSizes();
        sizes.paletteFiles = m_selection.paletteFilesSize;
        sizes.defFolderUsed = m_selection.defFolderUsedSize;
        sizes.defFolderExtra = m_selection.defFolderExtraSize;
        BackupItems offered = m_program.offeredBackupItems();
        offered.timeAnnounceFile = sizes.taFile > 0;
        offered.paletteFiles = sizes.paletteFiles > 0;
        offered.defaultFolderFiles = m_selection.defaultFolderHasFiles;
        m_panel.setExportCaption(text("sbtExport", "Backup"));
        frmExpImpOptions& c = chooser();
        c.prepareBackup(sizes, offered, m_program.maxPartSize());
        SetTopMostWindow(&c, m_program.alwaysOnTop() ? 1 : 0);
        release.armed = false; // OK or Cancel gives the mark back
        m_choosing = true;
        c.Show(ui::vbModal);
    });
}

// The archive is read on the global pool: a large or slow file must not hold the window. A file that
// opens as no archive is told before any chooser shows.
void BackupCommands::ImportSROption() {
    ReleaseOnError release;
    Trap("frmSett.ImportSROption", [&] {
        const std::string archive = m_cmDlg.FileName.toStdString();
        std::weak_ptr<void> alive = m_alive;
        QThreadPool::globalInstance()->start([this, alive, archive] {
            auto listing = std::make_shared<ArchiveListing>(ReadArchiveListing(archive));
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    app,
                    [this, alive, archive, listing] {
                        if (!alive.expired())
                            offerRestore(archive, *listing);
                    },
                    Qt::QueuedConnection);
        });
        release.armed = false; // the listing's arrival gives the mark back or hands it to the chooser
    });
}

void BackupCommands::offerRestore(const std::string& archive, const ArchiveListing& listing) {
    ReleaseOnError release;
    Trap("frmSett.ImportSROption", [&] {
        if (!listing.opened) {
            m_program.tell(Replace(text("ioMsgBoxImportNotArchive",
                                        "%1 is not a ZIP archive that can be read: there is nothing to "
                                        "restore from it."),
                                   "%1", archive));
            // The box hands the activation to the main window: the keyboard goes on where Restore was.
            if (QWidget* w = m_panel.window(); w && w->isVisible())
                w->activateWindow();
            return;
        }
        frmExpImpOptions& c = chooser();
        c.prepareRestore(OfferedRestoreItems(listing.names));
        release.armed = false;
        m_choosing = true;
        c.Show(ui::vbModeless, m_panel.window());
        SetTopMostWindow(&c, m_program.alwaysOnTop() ? 1 : 0);
        c.activateWindow();
    });
}

void BackupCommands::chooserOk(BackupMode mode, const BackupItems& items) {
    m_choosing = false;
    if (mode == BackupMode::Import) {
        m_program.stopAll();
        runRestore(items);
    } else {
        runBackup(items);
    }
}

void BackupCommands::chooserCancel() {
    m_choosing = false;
    BackupBusy = 0;
    SetTopMostWindow(m_panel.window(), m_program.alwaysOnTop() ? 1 : 0);
}

void BackupCommands::runBackup(const BackupItems& items) {
    ReleaseOnError release;
    Trap("frmSett.ExportSR", [&] {
        ExportInput in;
        in.target = m_cmDlg.FileName.toStdString();
        in.storedTimeAnnouncer = m_program.storedTimeAnnouncer();
        in.paletteFiles = m_selection.paletteFiles;
        in.defaultFolderPaletteFiles = m_selection.defaultFolderPaletteFiles;
        in.defaultFolderOtherFiles = m_selection.defaultFolderOtherFiles;
        in.places = m_program.pathPlaces();
        in.maxPartSize = m_program.maxPartSize();
        ExportResult r;
        {
            Running running(m_panel);
            r = ExportSR(items, in, m_panel);
        }
        if (items.openFolder && !r.cancelled)
            m_program.showFiles(r.archives);
        std::string message;
        if (r.cancelled) {
            message = language::LangText("ioMsgBoxBackupCancelled", "The backup was cancelled.");
        } else if (r.problems.empty()) {
            message = language::LangText("ioMsgBoxBackupDone", "Backup done.");
        } else {
            message = language::LangText("ioMsgBoxBackupProblems", "The backup is incomplete:");
            for (const std::string& p : r.problems)
                message += "\r\n" + p;
        }
        m_program.tell(message);
    });
}

void BackupCommands::runRestore(const BackupItems& items) {
    ReleaseOnError release;
    Trap("frmSett.ImportSR", [&] {
        Running running(m_panel);
        RestoreInput in;
        in.archive = m_cmDlg.FileName.toStdString();
        in.programFolder = m_program.pathPlaces().programFolder;
        in.audioExt = m_program.selectionInput().audioExt;
        in.userFolders = {QDir::homePath().toStdString()};
        ImportSR(items, in, m_program.restoreHost());
    });
}

} // namespace sr::backup

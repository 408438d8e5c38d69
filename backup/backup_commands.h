#pragma once
// The Backup, Restore and Purge commands of the settings window: the file dialog, the busy mark, the
// preparation of the item chooser, and the backup or restore its OK starts. UI thread only.
#include "backup/archive_paths.h"
#include "backup/backup_selection.h"
#include "backup/frm_exp_imp_options.h"
#include "backup/import_sr.h"
#include "backup/purge.h"
#include "platform/ui/common_dialog.h"

#include <QDateTime>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace sr::backup {

// The settings window's side: its buttons and progress display.
class BackupPanel : public ArchiveProgress {
public:
    virtual QWidget* window() = 0;
    virtual void setExportCaption(const std::string& caption) = 0;
    // While a backup or restore runs the three command buttons hide and the progress display shows.
    virtual void showRunning(bool running) = 0;
};

// The program's side: what it keeps and how it reloads.
class BackupProgram {
public:
    virtual ~BackupProgram() = default;
    virtual SelectionInput selectionInput() = 0;
    virtual ItemSizes fileSizes() = 0; // root files and the announce sound
    virtual BackupItems
    offeredBackupItems() = 0; // MIDI presets and account only when there is something to keep
    virtual std::string storedTimeAnnouncer() = 0;
    virtual PathPlaces pathPlaces() = 0;
    // The size at which a backup opens its next part.
    virtual double maxPartSize() { return kMaxPartSize; }
    virtual void saveSettings() = 0;
    virtual void stopAll() = 0;
    virtual bool alwaysOnTop() = 0;
    virtual RestoreHost& restoreHost() = 0;
    virtual PurgeHost& purgeHost() = 0;
    virtual void showFiles(const std::vector<std::string>& paths) = 0;
    virtual void tell(const std::string& message) = 0;
};

// The entry names of an archive, and whether it opened as one.
struct ArchiveListing {
    bool opened = false;
    std::vector<std::string> names;
};

class BackupCommands : public ChooserActions {
public:
    BackupCommands(BackupPanel& panel, BackupProgram& program);
    ~BackupCommands() override;

    void btExport_Click();
    void btImport_Click();
    void btPurge_Click();

    frmExpImpOptions& chooser();
    const std::string& lastZipDir() const { return m_lastZipDir; }

    void chooserOk(BackupMode mode, const BackupItems& items) override;
    void chooserCancel() override;

private:
    void ExportSROption();
    void ImportSROption();
    void offerRestore(const std::string& archive, const ArchiveListing& listing);
    void runBackup(const BackupItems& items);
    void runRestore(const BackupItems& items);
    void setLastZipDir(const QString& file);

    BackupPanel& m_panel;
    BackupProgram& m_program;
    ui::CommonDialog m_cmDlg;
    std::string m_lastZipDir;
    BackupSelection m_selection;
    // The chooser has one owner at a time: these commands until it is shown over the settings window,
    // then that window, which deletes it when it goes; the pointer follows it either way.
    QPointer<frmExpImpOptions> m_chooser;
    // A chooser shown and not yet answered holds the busy mark; one that goes unanswered gives it back.
    bool m_choosing = false;
    // Gone with these commands: an archive listing that arrives after them is dropped.
    std::shared_ptr<void> m_alive = std::make_shared<int>(0);
};

// The name offered for a new backup: the date and time, as "2024-03-05 14h07m09s".
std::string OfferedBackupName(const QDateTime& now);

} // namespace sr::backup

#pragma once
// The configuration backup's row on the dialog's Audio tab: the Backup, Restore and Purge buttons and the
// progress display that takes their place while a backup or restore runs. What the buttons do is bound by
// the assembly (the backup commands live outside the dialog). UI thread only.

namespace sr::settings {

class BackupButtonLinks {
public:
    virtual ~BackupButtonLinks() = default;
    virtual void btExport_Click() = 0;
    virtual void btImport_Click() = 0;
    virtual void btPurge_Click() = 0;
};

} // namespace sr::settings

#pragma once
// The configuration backup's row on the dialog's Audio tab: the Backup, Restore and Purge buttons and the
// progress display that takes their place while a backup or restore runs. What the buttons do is bound by
// the assembly (the backup commands live outside the dialog). UI thread only.
#include <functional>

namespace sr::settings {

struct BackupButtonLinks {
    std::function<void()> btExport_Click, btImport_Click, btPurge_Click;
};
BackupButtonLinks& backupButtonLinks();

} // namespace sr::settings

#pragma once
// Backup, restore and purge as the running program sees them: what it keeps (settings, palettes, the
// 120 slots, the announce sound), how it stops playback, and the steps of the reload after a restore.
// The settings window hands its own side (buttons, progress) as a BackupPanel. UI thread only.
#include "backup/backup_commands.h"

#include <memory>

namespace sr::backup {
class CloseGuard;
}
namespace sr::midi {
struct MidiContext;
}
namespace sr::config {
class LoadHooks;
class SaveHooks;
struct RunState;
} // namespace sr::config
namespace sr::live {
struct TimeAnnounceState;
}
namespace sr::palette {
struct PaletteFileState;
}
namespace sr::startup {
class StartupHooks;
}

namespace sr::app {

class Assembly;

// The commands of the settings window's Backup, Restore and Purge buttons, over the real program; a
// backup saves the settings first through `save`, a restore loads them again with `load`, loads the main
// window again through start-up's `startup`, reloads the palette list and the open palette of `files`
// and opens the announce sound of `announce` again, and an archive closes a part at `partLimit` bytes
// (read at each backup).
std::unique_ptr<backup::BackupCommands>
MakeBackupCommands(backup::BackupPanel& panel, backup::CloseGuard& guard, const midi::MidiContext& midi,
                   config::RunState& run, config::LoadHooks& load, config::SaveHooks& save,
                   startup::StartupHooks& startup, palette::PaletteFileState& files,
                   live::TimeAnnounceState& announce, const double& partLimit);

// Binds the settings window's Backup, Restore and Purge buttons to the commands (made on first use) and
// keeps the main window from closing while a backup or restore runs: a close then cancels the run and
// comes again when it has ended.
void BindBackupCommands(Assembly& parts, const midi::MidiContext& midi, live::TimeAnnounceState& announce);
// The commands and their windows go before the application object does.
void ReleaseBackupCommands(Assembly& parts);
// The commands as bound (made on first use); for tests of the assembled program.
backup::BackupCommands& boundBackupCommands(Assembly& parts);
// The size at which the bound commands' archives close a part; tests lower it to see a backup in parts.
void SetBackupPartLimit(Assembly& parts, double limit);

} // namespace sr::app

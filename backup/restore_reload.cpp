#include "backup/restore_reload.h"

namespace sr::backup {

void ReloadAfterRestore(const BackupItems& items, RestoreReload& reload) {
    if (items.hotJingles)
        reload.reloadHotJingleNames();
    if (items.palette)
        reload.reloadPaletteNames();
    if (items.fxPresets)
        reload.refreshEffectsPresets();
    if (items.dispPresets)
        reload.refreshDialogPresets();
    if (items.urls)
        reload.reloadStreamList();
    // The announce file's key is in sr.ini: without it the old sound stays named.
    if (items.timeAnnounceFile && items.config)
        reload.reloadAnnounceSound();
    reload.refreshPaletteList();
    reload.showFirstStopTab();
    reload.putSettingsWindowAside();
    reload.reloadSettings();
    reload.reloadMainWindow();
    reload.reloadMidiPresets();
    reload.refreshPaletteList(); // again, into the main window filled afresh
    const std::string palette = reload.checkStoredPalette();
    reload.selectPalette(palette);
    reload.openPalette(palette);
    reload.bringMainWindowToFront();
}

} // namespace sr::backup

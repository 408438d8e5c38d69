#pragma once
// The program's reload after a restore: everything that reads the replaced files loads them again, in
// the one order that works (the settings before the main window's controls, the palette list before the
// palette opened from it). UI thread only.
#include "backup/backup_items.h"

#include <string>

namespace sr::backup {

// The parts a restore loads again, each through its own procedure (the program implements them).
class RestoreReload {
public:
    virtual ~RestoreReload() = default;
    virtual void reloadHotJingleNames() = 0; // the sections of the hot jingles file
    virtual void reloadPaletteNames() = 0;   // the sections of the palette file
    // The effects editor reads its presets afresh when it opens; an open one lists them now.
    virtual void refreshEffectsPresets() = 0;
    // An open settings dialog lists the display and meter presets again.
    virtual void refreshDialogPresets() = 0;
    virtual void reloadStreamList() = 0;
    virtual void reloadAnnounceSound() = 0;
    virtual void refreshPaletteList() = 0;
    virtual void showFirstStopTab() = 0;
    // In its normal width the settings window goes, so that the reloaded main window shows.
    virtual void putSettingsWindowAside() = 0;
    virtual void reloadSettings() = 0;
    virtual void reloadMainWindow() = 0; // its controls from the restored settings, drawn afresh
    virtual void reloadMidiPresets() = 0;
    // The stored palette when the palette file still has it, else its first one; stored and returned.
    virtual std::string checkStoredPalette() = 0;
    virtual void selectPalette(const std::string& palette) = 0;
    virtual void openPalette(const std::string& palette) = 0; // with the hot jingles
    virtual void bringMainWindowToFront() = 0;                // on top when the settings say so
};

void ReloadAfterRestore(const BackupItems& items, RestoreReload& reload);

} // namespace sr::backup

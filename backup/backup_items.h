#pragma once
#include <string>
// What a backup or a restore takes: one flag per item of the chooser.

namespace sr::backup {

struct BackupItems {
    bool config = false;             // sr.ini
    bool midiPresets = false;        // MIDI.ini
    bool account = false;            // account.ini
    bool timeAnnounceFile = false;   // the time-announce sound (and, restoring, its key in sr.ini)
    bool fxPresets = false;          // FXpresets.ini
    bool dispPresets = false;        // DISPpresets.ini and VUpresets.ini
    bool hotJingles = false;         // HotJingles.ini
    bool palette = false;            // palette.ini
    bool paletteFiles = false;       // the palettes' audio files
    bool defaultFolderFiles = false; // the default folder's audio files (backup only)
    bool urls = false;               // urls.txt
    bool openFolder = false;         // show the written archives when done (backup only)
};

// Progress and cancel of one backup or restore run, as the settings window shows them.
class ArchiveProgress {
public:
    virtual ~ArchiveProgress() = default;
    // The entry being written or read (its display name) and how far the archive is, 0 to 1. Lets
    // window events run.
    virtual void progress(const std::string& entryName, double fraction) = 0;
    // True once the user asked to stop (the settings window was closed).
    virtual bool cancelRequested() = 0;
};

} // namespace sr::backup

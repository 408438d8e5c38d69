#pragma once
// Restoring a backup: the chosen configuration files back into the program folder, the audio files to
// the places they had (or under the default folder's import folder), the palette and announce paths
// rewritten to where the files now lie, then the whole configuration loaded again. User-interface
// thread (progress lets window events run between blocks).
#include "backup/archive_paths.h"
#include "backup/backup_items.h"

#include <map>
#include <string>
#include <vector>

namespace sr::backup {

// A file the restore would put outside the program folder.
struct OutsidePlace {
    std::string destination;
    bool replaces = false; // a file is there already
};

// What the restore needs of the running program.
class RestoreHost : public ArchiveProgress {
public:
    // The places the reverse mapping uses; asked again after sr.ini came back (it names the default folder).
    virtual RestorePlaces places() = 0;
    // Saves the settings in memory, so that a restore without sr.ini keeps them when it reloads.
    virtual void saveSettings() = 0;
    // sr.ini, MIDI.ini or account.ini was replaced: load the settings from it.
    virtual void settingsFileRestored() = 0;
    // The restored default folder cannot be created: use `folder` from now on and store it at once.
    virtual void resetDefaultFolder(const std::string& folder) = 0;
    // The TimeAnnouncer key of sr.ini names the restored announce file.
    virtual void setTimeAnnouncer(const std::string& path) = 0;
    // Everything that reads the replaced files loads them again: presets, stream list, palettes, hot
    // jingles, main window, MIDI presets, the announce sound.
    virtual void reloadConfiguration(const BackupItems& items) = 0;
    virtual void tellUser(const std::string& message) = 0;
    // The files the restore would put outside the program folder, each with whether a file is there
    // already (it would be replaced): true restores them there, false leaves them out. Asked once, before
    // any of them is written, and only when there is one.
    virtual bool confirmOutside(const std::vector<OutsidePlace>& places) = 0;
};

struct RestoreInput {
    std::string archive; // part 1 (or any part: only a ".zip" part gives the root files)
    std::string programFolder;
    std::vector<std::string> audioExt; // only entries with one of these extensions are put anywhere
    // The user's own folders (the home folder): no entry is put outside them, the program folder and the
    // default jingle folder.
    std::vector<std::string> userFolders;
};

struct RestoreResult {
    int parts = 0;
    std::vector<std::string> restored;  // destinations written
    std::vector<std::string> problems;  // entries refused or not extracted, and why
    std::vector<std::string> rewritten; // palette paths rewritten: "section|key|path"
    // Where each audio entry taken was put (whether or not it arrived), by its name with "/" separators.
    std::map<std::string, std::string> placed;
    // Audio entries refused for their place, by name with "/" separators: the index of their problem line.
    std::map<std::string, std::size_t> refusedPlaces;
    bool defaultFolderMoved = false;
    bool jinglesMoved = false;
};

RestoreResult ImportSR(const BackupItems& items, const RestoreInput& input, RestoreHost& host);

} // namespace sr::backup

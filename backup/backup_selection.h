#pragma once
// What a backup can take and what a restore can give back: the audio files the palettes name and those
// of the default folder, with their sizes; the items an archive holds. Any thread but the audio thread.
#include "backup/backup_items.h"

#include <string>
#include <vector>

namespace sr::backup {

struct SelectionInput {
    std::string programFolder; // without a trailing separator
    std::string sampleDir;     // the default jingle folder
    std::string paletteIniPath;
    int maxJid = 95;                   // the last button of the grid
    std::vector<std::string> audioExt; // "wav", "mp3", ...
};

struct BackupSelection {
    std::vector<std::string> paletteFiles;              // each existing file once, as palette.ini stores it
    std::vector<std::string> defaultFolderPaletteFiles; // those inside the default folder
    std::vector<std::string> defaultFolderOtherFiles;   // every other audio file below the default folder
    double paletteFilesSize = 0, defFolderUsedSize = 0, defFolderExtraSize = 0;
    bool defaultFolderHasFiles = false;
};

// The three lists sorted ascending without regard to case. The default folder is walked whole (files in
// subfolders of a folder without a file of its own included), never following links.
BackupSelection PrepareBackupSelection(const SelectionInput& input);

// Whether a file name (a path with "/" or "\" between folders) carries one of the audio extensions, in the
// same letter case; an entry is a pattern ("aif*" takes aif, aiff and aifc), one without "*" matches
// only itself (wav, not wavx). Backup, restore and purge judge a file alike.
bool IsAudioFileName(const std::string& name, const std::vector<std::string>& audioExt);

// The restore items an archive's entry names (with "\" between folders) offer.
BackupItems OfferedRestoreItems(const std::vector<std::string>& entryNames);

} // namespace sr::backup

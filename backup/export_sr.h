#pragma once
// Creating a backup: the chosen configuration files and audio files written as a set of ZIP archives
// with the map "Files.map" of where each audio file came from. User-interface thread (progress lets
// window events run between blocks).
#include "backup/archive_paths.h"
#include "backup/backup_items.h"

#include <string>
#include <vector>

namespace sr::backup {

struct ExportInput {
    std::string target;                                 // part 1, the chosen file
    std::string storedTimeAnnouncer;                    // the TimeAnnouncer key as sr.ini stores it
    std::vector<std::string> paletteFiles;              // each once, as palette.ini stores it
    std::vector<std::string> defaultFolderPaletteFiles; // the palette files inside the default folder
    std::vector<std::string> defaultFolderOtherFiles;   // the default folder's other audio files
    PathPlaces places;
    double maxPartSize = kMaxPartSize;
};

struct ExportResult {
    std::vector<std::string> archives; // the parts attempted, part 1 first
    std::vector<std::string> mapLines; // the map as stored, without line ends
    std::vector<std::string> problems; // files that could not be read, parts that could not be written
    bool cancelled = false;
};

// The display name of an entry while it is written: the file name, without its extension unless that
// is "txt" or "ini".
std::string ProgressName(const std::string& entryName);

ExportResult ExportSR(const BackupItems& items, const ExportInput& input, ArchiveProgress& progress);

} // namespace sr::backup

#pragma once
// Where a backup keeps each audio file and where a restore puts it back: the archive set's part names,
// the portable archive path of a file (and back), and the part boundaries. Paths of files the backup
// saw on another system keep their forms: "D:\x.wav" maps to "D/x.wav", "\\srv\share\x.wav" to
// "NETSHARES/srv/share/x.wav"; a file in one of the user's well-known folders to "CSIDL/<id>/...";
// any other absolute path of this system to "ROOT/..."; a path inside the program folder stays
// relative. Any thread but the audio thread.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sr::backup {

inline constexpr double kMaxPartSize = 2100000000.0;
inline constexpr const char* kTimeAnnouncerPrefix = "TimeAnnouncer/";
inline constexpr const char* kMapFileName = "Files.map";

// Part 1 is the chosen name; part N >= 2 is the name less its last four characters, ".part" and N.
std::string PartName(const std::string& target, int part);
// The part that follows `current` when restoring: the text up to and including its last ".", "part"
// and the number.
std::string NextPartName(const std::string& current, int part);

struct PathPlaces {
    std::string programFolder;                 // without a trailing separator
    std::map<int, std::string> specialFolders; // by id, with a trailing "/"; a missing one absent or ""
    std::vector<int> specialFolderIds{39, 13, 14, 16, 5, 40};
};

struct ExportMapping {
    std::string source;      // the absolute file to read
    std::string archivePath; // "/" separators, no ":"
};
// A path as listed (relative to the program folder, or absolute).
ExportMapping ExportGetSourceAndDest(const std::string& listed, const PathPlaces& places);

struct RestorePlaces : PathPlaces {
    std::string sampleDir;        // the default jingle folder (absolute)
    std::string importFolderName; // its import subfolder
};

struct ImportMapping {
    std::string entryName;   // the name as given, "TimeAnnouncer\" in front for the announce file
    std::string destination; // local path
    bool moved = false;      // put under the import folder because its own place cannot be used
};
// An archive path with "\" (or "/") separators. No result for a name with an empty, "." or ".." part,
// or a special-folder component that is not a number: such an entry is never extracted anywhere.
// `makeFolders` tells whether a folder can hold the file (making it, or only looking).
std::optional<ImportMapping>
ImportGetSourceAndDest(const std::string& name, const RestorePlaces& places,
                       const std::function<bool(const std::string&)>& makeFolders);

// The index of the first entry of each part after the first, given the audio entries' sizes in order:
// a part closes before the entry that brings the running total to kMaxPartSize or more.
std::vector<std::size_t> PartBoundaries(const std::vector<double>& sizes, double limit = kMaxPartSize);

} // namespace sr::backup

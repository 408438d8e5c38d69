/*
 * Translates between the paths of audio files and their names inside a backup archive, and decides
 * where an archive is split into parts. Export picks a root for each file (NETSHARES, CSIDL with a
 * folder id, ROOT, a drive letter or none) and then normalises the separators. Import splits the
 * name, refuses unusable parts, and turns the root back into a local folder. When that folder
 * cannot be used, the file goes by its bare name into the import folder. A change to a root on one
 * side has to be matched on the other.
 */
#include "backup/archive_paths.h"

#include "core/vb_strings.h"

#include <algorithm>

namespace sr::backup {
namespace {

std::string slashes(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// The patterns are looked for anywhere in the text, not just at its start.
bool windowsAbsolute(const std::string& path) {
    return path.find(":\\") != std::string::npos || path.find("\\\\") != std::string::npos ||
           path.find(":/") != std::string::npos;
}

bool startsWith(const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
}

// Empty parts are kept, so "a\\b" written with two separators gives "a", "" and "b", and the
// import can refuse it. The result holds at least one part even for an empty name, which makes
// parts[0] and parts.back() valid.
std::vector<std::string> splitParts(const std::string& name) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t sep = name.find('\\', start);
        parts.push_back(name.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
        if (sep == std::string::npos)
            return parts;
        start = sep + 1;
    }
}

std::string joinFrom(const std::vector<std::string>& parts, std::size_t first) {
    std::string out;
    for (std::size_t k = first; k < parts.size(); ++k)
        out += (k > first ? "/" : "") + parts[k];
    return out;
}

std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// A folder that is not listed and one listed as empty both come back as "", so callers need a
// single test.
std::string specialFolder(const PathPlaces& places, int id) {
    const auto it = places.specialFolders.find(id);
    return it == places.specialFolders.end() ? std::string() : it->second;
}

} // namespace

std::string PartName(const std::string& target, int part) {
    if (part <= 1)
        return target;
    // "Set.zip" with part 2 gives "Set.part2"; a target shorter than four characters leaves just
    // ".part2".
    return target.substr(0, target.size() >= 4 ? target.size() - 4 : 0) + ".part" + std::to_string(part);
}

std::string NextPartName(const std::string& current, int part) {
    // "Set.zip" with part 2 gives "Set.part2", and "Set.part2" with part 3 gives "Set.part3". A
    // name without a dot gets one added.
    const std::size_t dot = current.find_last_of('.');
    const std::string stem = dot == std::string::npos ? current + "." : current.substr(0, dot + 1);
    return stem + "part" + std::to_string(part);
}

ExportMapping ExportGetSourceAndDest(const std::string& listed, const PathPlaces& places) {
    ExportMapping m;
    std::string base = listed;
    // Tested first, because a path starting with "//" would also pass the test for "/" below.
    if (startsWith(listed, "\\\\") || startsWith(listed, "//")) {
        base = "NETSHARES\\" + listed.substr(2);
        m.source = listed;
    } else if (windowsAbsolute(listed) || startsWith(listed, "/")) {
        m.source = listed;
        bool matched = false;
        // The first id that matches wins, so where one folder lies inside another the order of the
        // ids decides.
        for (int id : places.specialFolderIds) {
            const std::string folder = specialFolder(places, id);
            // A path of this system matches a folder it lies in; a Windows path from an older palette
            // is searched for the folder's text anywhere.
            const bool inFolder = startsWith(listed, "/") ? startsWith(listed, folder)
                                                          : listed.find(folder) != std::string::npos;
            // The empty test is needed because every path starts with an empty text, so an absent
            // folder would match them all.
            if (!folder.empty() && inFolder) {
                // With id 13 at "/m/Music/", "/m/Music/a.wav" becomes "CSIDL\13\a.wav", and
                // "CSIDL/13/a.wav" once the separators are turned.
                base = "CSIDL\\" + std::to_string(id) + "\\" + Replace(listed, folder, "");
                matched = true;
                break;
            }
        }
        // An absolute path of this system outside those folders: a root of its own, so that the restore
        // does not take it for a path inside the program folder.
        if (!matched && startsWith(listed, "/"))
            base = "ROOT" + listed;
    } else {
        const std::string folder = places.programFolder;
        m.source = folder + (!folder.empty() && folder.back() == '/' ? "" : "/") + slashes(listed);
    }
    std::string archive = slashes(base);
    // The loop below repeats because one pass can leave a pair behind: "a///b" becomes "a//b" and
    // then "a/b".
    archive.erase(std::remove(archive.begin(), archive.end(), ':'), archive.end());
    // Never an absolute or doubled separator in an entry name.
    while (archive.find("//") != std::string::npos)
        archive = Replace(archive, "//", "/");
    m.archivePath = archive;
    return m;
}

std::optional<ImportMapping>
ImportGetSourceAndDest(const std::string& given, const RestorePlaces& places,
                       const std::function<bool(const std::string&)>& makeFolders) {
    std::string name = given;
    if (name.find("TimeAnnouncer/") != std::string::npos)
        std::replace(name.begin(), name.end(), '/', '\\');
    std::replace(name.begin(), name.end(), '/', '\\');
    const bool announce = name.find("TimeAnnouncer\\") != std::string::npos;
    if (announce)
        name = Replace(name, "TimeAnnouncer\\", "");

    // Split after the separators are unified, so that "a/../b" and "a\..\b" are refused alike.
    const std::vector<std::string> parts = splitParts(name);
    for (const std::string& p : parts)
        if (p.empty() || p == "." || p == "..")
            return std::nullopt;

    ImportMapping m;
    const std::string importFolder = withSlash(places.sampleDir) + places.importFolderName;
    // The place of last resort: the file name alone, without the folders it came from.
    const std::string flat = importFolder + "/" + parts.back();

    std::string dest;
    bool fallback = false;
    if (parts[0] == "CSIDL" && parts.size() >= 3) {
        const std::string& id = parts[1];
        // At most nine digits get through, so the largest id, 999999999, still fits the int that
        // stoi returns.
        if (id.empty() || !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            id.size() > 9)
            return std::nullopt;
        const std::string folder = specialFolder(places, std::stoi(id));
        if (folder.empty())
            fallback = true;
        else
            dest = withSlash(folder) + joinFrom(parts, 2);
    } else if (parts[0] == "NETSHARES" && parts.size() >= 2) {
        // Network shares are not created on this system: their files come back under the import folder.
        dest = importFolder + "/" + joinFrom(parts, 1);
        m.moved = true;
    } else if (parts[0] == "ROOT" && parts.size() >= 2) {
        // Undoes the export's ROOT: "ROOT/data/x.wav" returns to "/data/x.wav".
        dest = "/" + joinFrom(parts, 1);
    } else if (parts[0].size() != 1) {
        dest = withSlash(places.programFolder) + joinFrom(parts, 0);
    } else {
        // A drive letter: no such drive here.
        dest = importFolder + "/" + joinFrom(parts, 0);
        m.moved = true;
    }
    // A destination of 255 characters is kept and one of 256 goes to the flat name, even when its
    // folders could be made.
    if (!fallback) {
        const std::size_t sep = dest.find_last_of('/');
        if (!makeFolders(dest.substr(0, sep + 1)))
            fallback = true;
        else if (dest.size() >= 256)
            fallback = true;
    }
    if (fallback) {
        dest = flat;
        m.moved = true;
        // The flat name lies directly in the import folder, which no earlier call needs to have
        // made.
        makeFolders(importFolder + "/");
    }
    m.entryName = (announce ? "TimeAnnouncer\\" : "") + name;
    m.destination = dest;
    return m;
}

std::vector<std::size_t> PartBoundaries(const std::vector<double>& sizes, double limit) {
    std::vector<std::size_t> out;
    double total = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // With sizes 900, 900 and 500 and a limit of 2000, the total reaches 2300 at index 2, so
        // the second part starts there. Reaching the limit exactly also closes a part.
        total += sizes[i];
        if (total >= limit) {
            out.push_back(i);
            // The entry that closed the part belongs to the next one, so the total restarts at its
            // size and not at 0.
            total = sizes[i];
        }
    }
    return out;
}

} // namespace sr::backup

/*
 * Works out which audio files a backup can take and which items an archive can give back.
 * PrepareBackupSelection first reads the paths stored in palette.ini, then walks the default
 * folder; the second pass needs the first one's list to tell unused files from those a palette
 * already names. Sizes add up beside the lists, and sorting comes last. IsAudioFileName filters
 * the walk only, so palette entries are taken whatever their extension. OfferedRestoreItems stands
 * apart and goes by entry names alone.
 */
#include "backup/backup_selection.h"

#include "backup/zip/zip_pattern.h"
#include "core/path_utils.h"
#include "platform/ini/profile.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace sr::backup {
namespace {

namespace fs = std::filesystem;

bool regularSize(const std::string& path, double& size) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    size = double(st.st_size);
    return true;
}

bool caseLess(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// A stored path holding ":\" or a double backslash counts as absolute and stays as it is. Other
// relative paths start at the program folder with their backslashes turned: "Sounds\a.wav" becomes
// programFolder + "/Sounds/a.wav".
std::string fullPath(const std::string& stored, const std::string& programFolder) {
    if (IsAbsolutePath(stored) || stored.find(":\\") != std::string::npos ||
        stored.find("\\\\") != std::string::npos)
        return stored;
    std::string rel = stored;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    return programFolder + "/" + rel;
}

} // namespace

BackupSelection PrepareBackupSelection(const SelectionInput& in) {
    BackupSelection out;
    // The default folder as palette.ini names it: relative when inside the program folder.
    std::string defaultText = in.sampleDir;
    const std::string prefix = in.programFolder + "/";
    if (defaultText.compare(0, prefix.size(), prefix) == 0)
        defaultText.erase(0, prefix.size());

    std::set<std::string> seen;
    double fileSize = 0;
    if (regularSize(in.paletteIniPath, fileSize) && fileSize > 3) {
        for (const std::string& section : ini::GetPrivateProfileSectionNames(in.paletteIniPath)) {
            // One read per section; the buttons in number order, as the grid shows them.
            std::vector<std::string> paths(std::size_t(std::max(in.maxJid, -1) + 1));
            for (const std::string& entry : ini::GetPrivateProfileSection(section, in.paletteIniPath)) {
                const std::size_t eq = entry.find('=');
                if (eq == std::string::npos || entry.compare(0, 5, "Path_") != 0)
                    continue;
                // The prefix test above guarantees that eq is at least 5, as "Path_" holds no
                // equals sign, so the subtraction cannot wrap.
                const std::string number = entry.substr(5, eq - 5);
                if (number.empty() || number.size() > 3 ||
                    !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
                    continue;
                // Three digits at most keep stoi from overflowing. "Path_7" and "Path_007" share
                // slot 7 and the later one wins; with maxJid 95, "Path_96" is dropped.
                const int k = std::stoi(number);
                if (k <= in.maxJid)
                    paths[std::size_t(k)] = entry.substr(eq + 1);
            }
            for (const std::string& value : paths) {
                double size = 0;
                if (value.empty() || seen.count(value) ||
                    !regularSize(fullPath(value, in.programFolder), size))
                    continue;
                seen.insert(value);
                out.paletteFiles.push_back(value);
                out.paletteFilesSize += size;
                if (value.find(defaultText) != std::string::npos) {
                    out.defaultFolderPaletteFiles.push_back(value);
                    out.defFolderUsedSize += size;
                }
            }
        }
    }

    const std::set<std::string> used(out.defaultFolderPaletteFiles.begin(),
                                     out.defaultFolderPaletteFiles.end());
    std::error_code ec;
    // The increment resets ec, so trouble with a single entry skips just that entry, while a
    // failed start or step ends the walk with what was found so far.
    for (fs::recursive_directory_iterator it(in.sampleDir, fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->is_symlink(ec))
            continue;
        const std::string path = it->path().string();
        if (GetFileName(path).rfind('.', 0) == 0 || !IsAudioFileName(path, in.audioExt))
            continue;
        // Set before the check against used: a folder whose files are all on palettes still counts
        // as having files.
        out.defaultFolderHasFiles = true;
        std::string listed = path;
        if (listed.compare(0, prefix.size(), prefix) == 0)
            listed.erase(0, prefix.size());
        double size = 0;
        if (used.count(listed) || !regularSize(path, size))
            continue;
        out.defaultFolderOtherFiles.push_back(listed);
        out.defFolderExtraSize += size;
    }
    // Names that differ only in case keep the order they were found in.
    for (auto* list : {&out.paletteFiles, &out.defaultFolderPaletteFiles, &out.defaultFolderOtherFiles})
        std::stable_sort(list->begin(), list->end(), caseLess);
    return out;
}

bool IsAudioFileName(const std::string& name, const std::vector<std::string>& audioExt) {
    const std::size_t dot = name.find_last_of('.');
    const std::size_t sep = name.find_last_of("\\/");
    // The dot must belong to the file name and have something after it: "my.set/track" and
    // "track." both fail.
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep) || dot + 1 == name.size())
        return false;
    const std::string_view ext = std::string_view(name).substr(dot + 1);
    return std::any_of(audioExt.begin(), audioExt.end(), [&](std::string_view e) {
        if (!e.empty() && e.front() == '.')
            e.remove_prefix(1);
        // Once a leading dot is dropped, an empty entry or a bare "*" is refused, since "*" would
        // take every extension.
        return !e.empty() && e != "*" && zip::likeMatch(ext, e);
    });
}

BackupItems OfferedRestoreItems(const std::vector<std::string>& names) {
    BackupItems o;
    for (const std::string& n : names) {
        if (!n.empty() && (n.back() == '\\' || n.back() == '/'))
            continue;
        o.config |= n == "sr.ini";
        o.midiPresets |= n == "MIDI.ini";
        o.account |= n == "account.ini";
        o.timeAnnounceFile |= n.rfind("TimeAnnouncer\\", 0) == 0;
        o.hotJingles |= n == "HotJingles.ini";
        o.palette |= n == "palette.ini";
        const std::size_t sep = n.find('\\');
        // "Sounds\a.wav" has its separator at 6 and offers palette files; an entry under
        // "TimeAnnouncer\" does not, having its own flag above.
        o.paletteFiles |=
            sep != std::string::npos && sep >= 1 && n.find("TimeAnnouncer\\") == std::string::npos;
        o.fxPresets |= n == "FXpresets.ini";
        o.dispPresets |= n == "DISPpresets.ini";
        o.urls |= n == "urls.txt";
    }
    return o;
}

} // namespace sr::backup

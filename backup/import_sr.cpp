#include "backup/import_sr.h"

#include "backup/archive_events.h"
#include "backup/backup_selection.h"
#include "backup/zip/zip_archive.h"
#include "core/cimpulse.h"
#include "core/file_utils.h"
#include "core/path_utils.h"
#include "core/text_utils.h"
#include "core/vb_strings.h"
#include "language/lang_text.h"
#include "platform/ini/profile.h"
#include "platform/os/atomic_file.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace sr::backup {
namespace {

constexpr int kPaletteButtons = 96;

std::string entryName(const zip::cZipArchive& zip, int i) {
    const zip::ZipInfo info = zip.FileInfo(i, 0);
    const std::string* name = std::get_if<std::string>(&info.value);
    return name ? *name : std::string();
}

int rootIndex(const zip::cZipArchive& zip, const std::string& name) {
    for (int i = 0; i < zip.FileCount(); ++i)
        if (entryName(zip, i) == name)
            return i;
    return -1;
}

bool isLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool isAbsoluteReference(const std::string& value) {
    return IsAbsolutePath(value) || value.find("\\\\") != std::string::npos ||
           value.find(":\\") != std::string::npos;
}

struct MapLine {
    std::string source, archive;
};

std::vector<MapLine> parseMap(const zip::ByteArray& bytes) {
    std::vector<MapLine> lines;
    std::string text(bytes.begin(), bytes.end());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t bar = line.find('|');
        if (line.find("TimeAnnouncer=") != std::string::npos || bar == std::string::npos)
            continue;
        lines.push_back({line.substr(0, bar), line.substr(bar + 1)});
    }
    return lines;
}

// The nearest folder of `path` (or `path` itself) that exists.
std::string nearestExisting(std::string path) {
    struct stat st {};
    while (!path.empty() && ::stat(path.c_str(), &st) != 0) {
        const std::size_t sep = path.find_last_of('/');
        path = sep == std::string::npos ? std::string() : path.substr(0, sep);
    }
    return path.empty() ? std::string("/") : path;
}

// `path` with the links of its existing part resolved: where a write would really land.
std::string resolved(const std::string& path) {
    const std::string existing = nearestExisting(path);
    char buf[PATH_MAX];
    if (!::realpath(existing.c_str(), buf))
        return path;
    std::string out = buf;
    if (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out + path.substr(std::min(existing.size(), path.size()));
}

bool below(const std::string& path, std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return !folder.empty() &&
           (path == folder || path.compare(0, folder.size() + 1, folder + "/") == 0 || folder == "/");
}

// Whether `folder` exists as a writable folder or could be made: its nearest existing part is one.
bool folderUsable(const std::string& folder) {
    const std::string existing = nearestExisting(folder);
    struct stat st {};
    return ::stat(existing.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(existing.c_str(), W_OK | X_OK) == 0;
}

// The system's own folders: no restore puts a file there, whoever runs it.
bool inSystemFolder(const std::string& path) {
    static const char* const kSystem[] = {"/bin",   "/boot",   "/dev", "/etc",  "/lib",  "/lib32",
                                          "/lib64", "/libx32", "/opt", "/proc", "/root", "/run",
                                          "/sbin",  "/sys",    "/usr", "/var"};
    if (path.find('/', 1) == std::string::npos)
        return true; // a file right in the root folder
    return std::any_of(std::begin(kSystem), std::end(kSystem), [&](const char* f) {
        return path.compare(0, std::strlen(f) + 1, std::string(f) + "/") == 0;
    });
}

std::string withoutSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string text(const char* key, const char* builtin) {
    return language::LangText(key, builtin);
}

// An entry name as the user reads it: with this system's separator.
std::string shown(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// Why an entry is left out, after its name.
std::string leftOut(const std::string& name, const std::string& reason) {
    return shown(name) + ": " + reason;
}

// An entry a Unix archiver marked as a symbolic link: its data are the link's target, no file's content.
bool isLinkEntry(const zip::ZipEntry& e) {
    return ((static_cast<std::uint32_t>(e.Attributes) >> 16) & S_IFMT) == S_IFLNK;
}

// Where one chosen audio entry goes, decided before anything of the audio is written.
struct AudioPlan {
    std::string destination;
    bool write = false;
};

// One part's reading shown by entry name, as the fraction of the entry done; a cancel asked for ends it.
class PartProgress final : public ProgressEvents {
public:
    PartProgress(const zip::cZipArchive& zip, RestoreHost& host) : m_zip(zip), m_host(host) {}

    void Progress(std::int32_t idx, std::int64_t current, std::int64_t total, bool& cancel) override {
        m_host.progress(GetFileName(entryName(m_zip, idx)),
                        total > 0 ? double(current) / double(total) : 0.0);
        cancel = m_host.cancelRequested();
    }

private:
    const zip::cZipArchive& m_zip;
    RestoreHost& m_host;
};

// An archive part opened for reading, with its progress shown.
struct OpenPart {
    zip::cZipArchive zip;
    PartProgress shown;
    explicit OpenPart(RestoreHost& host) : shown(zip, host) { zip.SetEvents(&shown); }
};

class PartRestore {
public:
    PartRestore(const BackupItems& items, const RestoreInput& input, RestoreHost& host, RestoreResult& result)
        : m_items(items), m_input(input), m_host(host), m_result(result) {}

    static bool carriesRoot(const std::string& part) {
        const std::size_t dot = part.find_last_of('.');
        return dot != std::string::npos && part.substr(dot + 1) == "zip";
    }

    // The root files and the map come only from a ".zip" part.
    void restoreRoot(const std::string& part, zip::ByteArray& map, bool& haveMap) {
        OpenPart p(m_host);
        if (carriesRoot(part) && p.zip.OpenArchive(part))
            restoreRootFiles(p.zip, map, haveMap);
    }

    // The root files this restore takes, by name.
    std::vector<std::string> chosenRootFiles() const {
        std::vector<std::string> names;
        auto take = [&](bool chosen, std::initializer_list<const char*> files) {
            if (chosen)
                names.insert(names.end(), files.begin(), files.end());
        };
        take(m_items.hotJingles, {"HotJingles.ini"});
        take(m_items.palette, {"palette.ini"});
        take(m_items.config, {"sr.ini"});
        take(m_items.midiPresets, {"MIDI.ini"});
        take(m_items.account, {"account.ini"});
        take(m_items.fxPresets, {"FXpresets.ini"});
        take(m_items.dispPresets, {"DISPpresets.ini", "VUpresets.ini"});
        take(m_items.urls, {"urls.txt"});
        return names;
    }

    // Where a chosen audio entry of this name would go with these places; nothing for an entry not taken,
    // with `problem` set when it is refused.
    std::optional<ImportMapping> chosenAudio(const zip::ZipEntry& entry, const RestorePlaces& places,
                                             std::string* problem) const {
        const std::string& name = entry.FileName;
        // A folder entry (as "zip -r" and most archivers write one for every folder): its files come on
        // their own, it is no file to restore.
        if (!name.empty() && (name.back() == '\\' || name.back() == '/'))
            return std::nullopt;
        // A name from the root of a file system or a share belongs to no item: told, never written.
        if (!name.empty() && name[0] == '\\') {
            if (problem && (m_items.paletteFiles || m_items.timeAnnounceFile))
                *problem = leftOut(
                    name, text("ioMsgBoxImportAbsoluteName", "refused, its name is an absolute path"));
            return std::nullopt;
        }
        const bool announce = name.rfind("TimeAnnouncer\\", 0) == 0;
        const std::size_t sep = name.find('\\');
        const bool inFolder =
            name.find("TimeAnnouncer\\") == std::string::npos && sep != std::string::npos && sep >= 1;
        if (!(announce && m_items.timeAnnounceFile) && !(inFolder && m_items.paletteFiles))
            return std::nullopt;
        if (!IsAudioFileName(name, m_input.audioExt)) {
            if (problem)
                *problem = leftOut(name, text("ioMsgBoxImportNotAudio", "not an audio file"));
            return std::nullopt;
        }
        if (isLinkEntry(entry)) {
            if (problem)
                *problem = leftOut(name, text("ioMsgBoxImportLinkEntry", "refused, it is a symbolic link"));
            return std::nullopt;
        }
        auto mapped = ImportGetSourceAndDest(name, places, folderUsable);
        if (!mapped && problem)
            *problem = leftOut(name, text("ioMsgBoxImportRefusedName", "refused name"));
        return mapped;
    }

    // Every entry of the parts that open, in order.
    template <class F> static void forEachEntry(const std::vector<std::string>& parts, F f) {
        for (const std::string& part : parts) {
            zip::cZipArchive zip;
            if (!zip.OpenArchive(part))
                continue;
            for (int i = 0; i < zip.FileCount(); ++i)
                f(part, zip, i, entryName(zip, i));
        }
    }

    // Declared sizes against the free space of the file systems they go to; false (and told) when they
    // do not fit.
    bool sizesFit(const std::vector<std::string>& parts) {
        const RestorePlaces places = m_host.places();
        std::map<dev_t, std::pair<std::string, double>> need; // file system: a folder of it, bytes
        auto add = [&](const std::string& destination, double bytes) {
            const std::string folder = nearestExisting(
                GetPath(destination).empty() ? destination : withoutSlash(GetPath(destination)));
            struct stat st {};
            if (::stat(folder.c_str(), &st) != 0)
                return;
            auto& n = need[st.st_dev];
            if (n.first.empty())
                n.first = folder;
            n.second += bytes;
        };
        const std::vector<std::string> rootFiles = chosenRootFiles();
        forEachEntry(parts, [&](const std::string& part, const zip::cZipArchive& zip, int i,
                                const std::string& name) {
            const double size = double(std::max<std::int64_t>(zip.entries()[std::size_t(i)].Size, 0));
            if (carriesRoot(part) && std::find(rootFiles.begin(), rootFiles.end(), name) != rootFiles.end())
                add(m_input.programFolder + "/" + name, size);
            else if (const auto mapped = chosenAudio(zip.entries()[std::size_t(i)], places, nullptr))
                add(mapped->destination, size);
        });
        for (const auto& [dev, n] : need) {
            struct statvfs fs {};
            if (::statvfs(n.first.c_str(), &fs) != 0)
                continue;
            const double free = double(fs.f_bavail) * double(fs.f_frsize);
            // A margin: the file system's own bookkeeping, and room for the program's own writes after.
            if (n.second + n.second / 100 + 16.0 * 1024 * 1024 <= free)
                continue;
            m_host.tellUser(Replace(Replace(Replace(text("ioMsgBoxImportNoSpace",
                                                         "The backup needs %1 of free space in %2, where "
                                                         "only %3 are free: nothing was restored."),
                                                    "%1", BytesToUnits(n.second, 2)),
                                            "%2", n.first),
                                    "%3", BytesToUnits(free, 2)));
            return false;
        }
        return true;
    }

    // Where each chosen audio entry goes: refused when its place is a system folder or cannot be written,
    // and left out when it lies outside the program folder and the user does not confirm it.
    void planAudio(const std::vector<std::string>& parts) {
        const RestorePlaces places = m_host.places();
        std::vector<std::string> allowed{resolved(withoutSlash(m_input.programFolder))};
        if (!places.sampleDir.empty())
            allowed.push_back(resolved(withoutSlash(places.sampleDir)));
        for (const std::string& f : m_input.userFolders)
            if (!f.empty())
                allowed.push_back(resolved(withoutSlash(f)));
        const std::string program = resolved(withoutSlash(m_input.programFolder));
        std::vector<OutsidePlace> outside;
        std::vector<std::string> outsideNames;
        forEachEntry(
            parts, [&](const std::string&, const zip::cZipArchive& zip, int i, const std::string& name) {
                if (m_plans.count(name))
                    return;
                std::string problem;
                const auto mapped = chosenAudio(zip.entries()[std::size_t(i)], places, &problem);
                if (!mapped) {
                    if (!problem.empty())
                        m_result.problems.push_back(problem);
                    return;
                }
                AudioPlan& plan = m_plans[name];
                plan.destination = mapped->destination;
                m_result.jinglesMoved = m_result.jinglesMoved || mapped->moved;
                const std::string real = resolved(mapped->destination);
                // A studio's shared folder or a mounted share is the user's to confirm, with the others
                // outside the program folder; only the system's folders and places the user cannot write are
                // refused.
                if (std::none_of(allowed.begin(), allowed.end(),
                                 [&](const std::string& f) { return below(real, f); }) &&
                    (inSystemFolder(real) ||
                     !folderUsable(GetPath(real).empty() ? real : withoutSlash(GetPath(real))))) {
                    m_result.refusedPlaces[shown(name)] = m_result.problems.size();
                    m_result.problems.push_back(
                        shown(name) + ": " +
                        Replace(text("ioMsgBoxImportRefusedPlace",
                                     "refused, its place %1 is a system folder or cannot be written to"),
                                "%1", mapped->destination));
                    return;
                }
                plan.write = true;
                if (!below(real, program)) {
                    struct stat st {};
                    outside.push_back({mapped->destination, ::lstat(mapped->destination.c_str(), &st) == 0});
                    outsideNames.push_back(name);
                }
            });
        if (outside.empty() || m_host.confirmOutside(outside))
            return;
        for (std::size_t k = 0; k < outside.size(); ++k) {
            m_plans[outsideNames[k]].write = false;
            m_result.problems.push_back(
                shown(outsideNames[k]) + ": " +
                Replace(
                    text("ioMsgBoxImportLeftOut", "left out, its place %1 lies outside the program folder"),
                    "%1", outside[k].destination));
        }
    }

    void restoreAudioPart(const std::string& part) {
        OpenPart p(m_host);
        if (!p.zip.OpenArchive(part))
            return;
        for (int i = 0; i < p.zip.FileCount() && !m_host.cancelRequested(); ++i)
            restoreAudio(p.zip, i);
    }

    // Opens every part once: those that cannot be read, or whose directory is missing, are told.
    void checkParts(const std::vector<std::string>& parts) {
        for (const std::string& part : parts) {
            zip::cZipArchive zip;
            if (!zip.OpenArchive(part)) {
                m_result.problems.push_back(part + ": " + zip.LastError());
                continue;
            }
            ++m_result.parts;
            if (zip.FoundByScan())
                m_result.problems.push_back(
                    part + ": " +
                    text("ioMsgBoxImportDamaged",
                         "the archive is damaged or incomplete; only what could be read was restored"));
        }
    }

private:
    void extractRoot(zip::cZipArchive& zip, const std::string& name) {
        const int i = rootIndex(zip, name);
        if (i < 0)
            return;
        const std::string dest = m_input.programFolder + "/" + name;
        if (isLinkEntry(zip.entries()[std::size_t(i)])) {
            m_result.problems.push_back(
                leftOut(name, text("ioMsgBoxImportLinkEntry", "refused, it is a symbolic link")));
            return;
        }
        if (isLink(dest)) {
            m_result.problems.push_back(
                leftOut(name, text("ioMsgBoxImportRootLink", "the file in the program folder is a link")));
            return;
        }
        // account.ini holds the support password: private from its temporary file on.
        zip.ExtractMode = name == "account.ini" ? 0600 : 0666;
        const bool done = zip.Extract(dest, zip::ZipFilter(std::int32_t(i)));
        zip.ExtractMode = 0666;
        if (done)
            m_result.restored.push_back(dest);
        else
            m_result.problems.push_back(leftOut(name, zip.LastError()));
    }

    void restoreRootFiles(zip::cZipArchive& zip, zip::ByteArray& map, bool& haveMap) {
        if (m_items.hotJingles)
            extractRoot(zip, "HotJingles.ini");
        if (m_items.palette)
            extractRoot(zip, "palette.ini");
        if (m_items.config) {
            extractRoot(zip, "sr.ini");
            m_host.settingsFileRestored();
            const RestorePlaces places = m_host.places();
            if (!MkDirs(places.sampleDir)) {
                m_host.resetDefaultFolder(m_input.programFolder + "/Audio_Sample");
                MkDirs(m_input.programFolder + "/Audio_Sample");
                m_result.defaultFolderMoved = true;
            }
        }
        if (m_items.midiPresets) {
            extractRoot(zip, "MIDI.ini");
            m_host.settingsFileRestored();
        }
        if (m_items.account) {
            extractRoot(zip, "account.ini");
            m_host.settingsFileRestored();
        }
        if (m_items.fxPresets)
            extractRoot(zip, "FXpresets.ini");
        if (m_items.dispPresets) {
            extractRoot(zip, "DISPpresets.ini");
            extractRoot(zip, "VUpresets.ini");
        }
        if (m_items.urls)
            extractRoot(zip, "urls.txt");
        if (m_items.paletteFiles || m_items.timeAnnounceFile) {
            // Read into memory: no map file is put into the program folder.
            const int i = rootIndex(zip, kMapFileName);
            map.clear();
            if (i >= 0 && zip.Extract(&map, zip::ZipFilter(std::int32_t(i))))
                haveMap = true;
            else
                m_result.problems.push_back(
                    leftOut(kMapFileName, i < 0 ? text("ioMsgBoxImportNotInArchive", "not in the archive")
                                                : zip.LastError()));
        }
    }

    void restoreAudio(zip::cZipArchive& zip, int i) {
        const std::string name = entryName(zip, i);
        const auto plan = m_plans.find(name);
        if (plan == m_plans.end() || !plan->second.write)
            return;
        const std::string& destination = plan->second.destination;
        if (isLink(destination)) {
            m_result.problems.push_back(
                leftOut(name, text("ioMsgBoxImportDestLink", "the destination is a link")));
            return;
        }
        std::string key = name;
        std::replace(key.begin(), key.end(), '\\', '/');
        m_result.placed[key] = destination;
        const std::string folder = GetPath(destination);
        if (!folder.empty() && !MkDirs(folder)) {
            m_result.problems.push_back(leftOut(
                name, Replace(text("ioMsgBoxImportNoFolder", "cannot create the folder %1"), "%1", folder)));
            return;
        }
        // The next start finds the temporary here should this run be cut short.
        if (m_noted.insert(folder).second)
            os::NoteTempFolder(m_input.programFolder, folder);
        if (zip.Extract(destination, zip::ZipFilter(std::int32_t(i))))
            m_result.restored.push_back(destination);
        else
            m_result.problems.push_back(leftOut(name, zip.LastError()));
    }

    const BackupItems& m_items;
    const RestoreInput& m_input;
    RestoreHost& m_host;
    RestoreResult& m_result;
    std::map<std::string, AudioPlan> m_plans; // by entry name
    std::set<std::string> m_noted;
};

// Palette and hot-jingle paths that named a file the map lists: the place it has now, relative when
// inside the program folder.
void rewritePaths(const std::vector<MapLine>& map, const RestoreInput& input, RestoreHost& host,
                  RestoreResult& result) {
    const std::string folderPrefix = input.programFolder + "/";
    struct PathFile {
        const char* name;
        int buttons; // buttons whose path may be rewritten; the hot jingles' numbers run above the palette's
    };
    for (const PathFile& pf :
         {PathFile{"palette.ini", kPaletteButtons}, PathFile{"HotJingles.ini", 1 << 16}}) {
        const std::string file = input.programFolder + "/" + pf.name;
        struct Write {
            std::string section, key, value;
        };
        std::vector<Write> writes;
        for (const std::string& section : ini::GetPrivateProfileSectionNames(file)) {
            for (const std::string& entry : ini::GetPrivateProfileSection(section, file)) {
                const std::size_t eq = entry.find('=');
                if (eq == std::string::npos || entry.compare(0, 5, "Path_") != 0)
                    continue;
                const std::string key = entry.substr(0, eq);
                const std::string value = entry.substr(eq + 1);
                if (value.empty() || !isAbsoluteReference(value) || std::atoi(key.c_str() + 5) >= pf.buttons)
                    continue;
                const MapLine* line = nullptr;
                for (const MapLine& l : map)
                    if (l.source == value)
                        line = &l;
                // Only a file the archive held is pointed at, where this restore put it: a map line
                // naming anything else changes nothing.
                const auto placed = line ? result.placed.find(line->archive) : result.placed.end();
                if (placed == result.placed.end())
                    continue;
                std::string dest = placed->second;
                if (dest.compare(0, folderPrefix.size(), folderPrefix) == 0)
                    dest.erase(0, folderPrefix.size());
                host.progress(GetFileName(dest), 1.0);
                writes.push_back({section, key, dest});
            }
        }
        if (writes.empty())
            continue;
        cImpulse ini(file);
        IniWriteBatch batch(ini);
        for (const Write& w : writes) {
            ini.WriteValue(w.key, 0, w.section, "", w.value);
            result.rewritten.push_back(w.section + "|" + w.key + "|" + w.value);
        }
        batch.Commit();
    }
}

// The palette buttons that still point at a file refused for its place are named after its reason: they
// will show the file as missing.
void nameRefusedButtons(const std::vector<MapLine>& map, const RestoreInput& input, RestoreResult& result) {
    if (result.refusedPlaces.empty())
        return;
    std::map<std::string, std::set<std::string>> refusedBySource; // a palette path: the refused entries
    for (const MapLine& l : map)
        if (result.refusedPlaces.count(l.archive))
            refusedBySource[l.source].insert(l.archive);
    if (refusedBySource.empty())
        return;
    const std::string file = input.programFolder + "/palette.ini";
    std::map<std::string, std::string> buttons; // a refused entry: the buttons that play it
    for (const std::string& section : ini::GetPrivateProfileSectionNames(file))
        for (const std::string& entry : ini::GetPrivateProfileSection(section, file)) {
            const std::size_t eq = entry.find('=');
            if (eq == std::string::npos || entry.compare(0, 5, "Path_") != 0)
                continue;
            const auto refused = refusedBySource.find(entry.substr(eq + 1));
            if (refused == refusedBySource.end())
                continue;
            const std::string button = section + " " + std::to_string(std::atoi(entry.c_str() + 5) + 1);
            for (const std::string& name : refused->second) {
                std::string& list = buttons[name];
                list += (list.empty() ? "" : ", ") + button;
            }
        }
    for (const auto& [name, list] : buttons)
        result.problems[result.refusedPlaces.at(name)] +=
            " (" + Replace(text("ioMsgBoxImportButtons", "buttons that play it: %1"), "%1", list) + ")";
}

} // namespace

RestoreResult ImportSR(const BackupItems& items, const RestoreInput& input, RestoreHost& host) {
    RestoreResult result;
    // The parts, found by name.
    std::vector<std::string> parts{input.archive};
    for (int number = 2;; ++number) {
        std::string next = NextPartName(parts.back(), number);
        if (next == parts.back()) // a later part chosen directly: it is not read twice
            next = NextPartName(parts.back(), ++number);
        if (!FileExists(next) || std::find(parts.begin(), parts.end(), next) != parts.end())
            break;
        parts.push_back(next);
    }
    PartRestore restore(items, input, host, result);
    // Nothing is written unless everything declared fits.
    if (!restore.sizesFit(parts))
        return result;
    restore.checkParts(parts);
    if (!items.config)
        host.saveSettings();
    // A map left behind by an older run must not be taken for this archive's.
    const std::string oldMap = input.programFolder + "/" + kMapFileName;
    if (!isLink(oldMap))
        ::unlink(oldMap.c_str());

    zip::ByteArray map;
    bool haveMap = false;
    restore.restoreRoot(parts.front(), map, haveMap);
    // The places as the restored settings give them, then the audio.
    restore.planAudio(parts);
    for (const std::string& part : parts) {
        if (host.cancelRequested())
            break;
        restore.restoreAudioPart(part);
    }

    if (haveMap && (items.paletteFiles || items.timeAnnounceFile)) {
        std::vector<MapLine> lines = parseMap(map);
        // The map is processed in sorted order, so that of two lines naming one file the same one decides
        // every time.
        std::stable_sort(lines.begin(), lines.end(), [](const MapLine& a, const MapLine& b) {
            return std::lexicographical_compare(a.source.begin(), a.source.end(), b.source.begin(),
                                                b.source.end(), [](char x, char y) {
                                                    return std::tolower(static_cast<unsigned char>(x)) <
                                                           std::tolower(static_cast<unsigned char>(y));
                                                });
        });
        if (items.timeAnnounceFile) {
            std::string announce;
            for (const MapLine& l : lines)
                if (l.archive.find("TimeAnnouncer/") != std::string::npos)
                    if (const auto placed = result.placed.find(l.archive); placed != result.placed.end())
                        announce = placed->second;
            if (!announce.empty())
                host.setTimeAnnouncer(announce);
        }
        if (items.paletteFiles) {
            rewritePaths(lines, input, host, result);
            nameRefusedButtons(lines, input, result);
        }
    }

    host.reloadConfiguration(items);

    std::string message;
    if (result.defaultFolderMoved)
        message =
            language::LangText("ioMsgBoxImportDefFoldMovedAdv",
                               "The default folder has been reset because the backup path was not available");
    if (result.defaultFolderMoved && result.jinglesMoved)
        message += "\r\n";
    if (result.jinglesMoved)
        message += language::LangText(
            "ioMsgBoxImportJMovedAdv",
            "Some jingles has bee restored in the default folder because their patch was not available");
    if (!result.problems.empty()) {
        // What did not come back is said, so a partial restore is never taken for a whole one.
        if (!message.empty())
            message += "\r\n\r\n";
        message += language::LangText("ioMsgBoxImportProblems", "Some items could not be restored:");
        for (const std::string& p : result.problems)
            message += "\r\n" + p;
    }
    if (!message.empty())
        host.tellUser(message);
    return result;
}

} // namespace sr::backup

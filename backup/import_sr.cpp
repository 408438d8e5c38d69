#include "backup/import_sr.h"

#include "backup/zip/zip_archive.h"
#include "core/cimpulse.h"
#include "core/file_utils.h"
#include "core/path_utils.h"
#include "language/lang_text.h"
#include "platform/ini/profile.h"

#include <algorithm>
#include <sys/stat.h>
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

bool hasAudioExtension(const std::string& name, const std::vector<std::string>& audioExt) {
    const std::size_t dot = name.find_last_of('.');
    const std::size_t sep = name.find_last_of("\\/");
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep))
        return false;
    const std::string ext = name.substr(dot + 1);
    return std::find(audioExt.begin(), audioExt.end(), ext) != audioExt.end();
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

class PartRestore {
public:
    PartRestore(const BackupItems& items, const RestoreInput& input, RestoreHost& host, RestoreResult& result)
        : m_items(items), m_input(input), m_host(host), m_result(result) {}

    // One part; the root files and the map come only from a ".zip" part.
    void run(const std::string& part, zip::ByteArray& map, bool& haveMap) {
        zip::cZipArchive zip;
        zip.Progress = [&](std::int32_t idx, std::int64_t current, std::int64_t total, bool& cancel) {
            m_host.progress(GetFileName(entryName(zip, idx)),
                            total > 0 ? double(current) / double(total) : 0.0);
            cancel = m_host.cancelRequested();
        };
        if (!zip.OpenArchive(part)) {
            m_result.problems.push_back(part + ": " + zip.LastError());
            return;
        }
        ++m_result.parts;
        const std::size_t dot = part.find_last_of('.');
        if (dot != std::string::npos && part.substr(dot + 1) == "zip")
            restoreRootFiles(zip, map, haveMap);
        for (int i = 0; i < zip.FileCount() && !m_host.cancelRequested(); ++i)
            restoreAudio(zip, i);
    }

private:
    void extractRoot(zip::cZipArchive& zip, const std::string& name) {
        const int i = rootIndex(zip, name);
        if (i < 0)
            return;
        const std::string dest = m_input.programFolder + "/" + name;
        if (isLink(dest)) {
            m_result.problems.push_back(name + ": the file in the program folder is a link");
            return;
        }
        if (zip.Extract(dest, zip::ZipFilter(std::int32_t(i)))) {
            m_result.restored.push_back(dest);
            if (name == "account.ini")
                ::chmod(dest.c_str(), 0600); // it holds the support password
        } else
            m_result.problems.push_back(name + ": " + zip.LastError());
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
                m_result.problems.push_back(std::string(kMapFileName) + ": " +
                                            (i < 0 ? std::string("not in the archive") : zip.LastError()));
        }
    }

    void restoreAudio(zip::cZipArchive& zip, int i) {
        const std::string name = entryName(zip, i);
        const bool announce = name.rfind("TimeAnnouncer\\", 0) == 0;
        const std::size_t sep = name.find('\\');
        const bool inFolder =
            name.find("TimeAnnouncer\\") == std::string::npos && sep != std::string::npos && sep >= 1;
        if (!(announce && m_items.timeAnnounceFile) && !(inFolder && m_items.paletteFiles))
            return;
        if (!hasAudioExtension(name, m_input.audioExt)) {
            m_result.problems.push_back(name + ": not an audio file");
            return;
        }
        const auto mapped = ImportGetSourceAndDest(name, m_host.places());
        if (!mapped) {
            m_result.problems.push_back(name + ": refused name");
            return;
        }
        m_result.jinglesMoved = m_result.jinglesMoved || mapped->moved;
        if (isLink(mapped->destination)) {
            m_result.problems.push_back(name + ": the destination is a link");
            return;
        }
        std::string key = name;
        std::replace(key.begin(), key.end(), '\\', '/');
        m_result.placed[key] = mapped->destination;
        if (zip.Extract(mapped->destination, zip::ZipFilter(std::int32_t(i))))
            m_result.restored.push_back(mapped->destination);
        else
            m_result.problems.push_back(name + ": " + zip.LastError());
    }

    const BackupItems& m_items;
    const RestoreInput& m_input;
    RestoreHost& m_host;
    RestoreResult& m_result;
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

} // namespace

RestoreResult ImportSR(const BackupItems& items, const RestoreInput& input, RestoreHost& host) {
    RestoreResult result;
    if (!items.config)
        host.saveSettings();
    // A map left behind by an older run must not be taken for this archive's.
    const std::string oldMap = input.programFolder + "/" + kMapFileName;
    if (!isLink(oldMap))
        ::unlink(oldMap.c_str());

    zip::ByteArray map;
    bool haveMap = false;
    PartRestore restore(items, input, host, result);
    std::string part = input.archive;
    for (int number = 2;; ++number) {
        restore.run(part, map, haveMap);
        std::string next = NextPartName(part, number);
        if (next == part) // a later part chosen directly: it is not read twice
            next = NextPartName(part, ++number);
        if (host.cancelRequested() || !FileExists(next))
            break;
        part = next;
    }

    if (haveMap && (items.paletteFiles || items.timeAnnounceFile)) {
        std::vector<MapLine> lines = parseMap(map);
        // The map is processed in sorted order, so that of two lines naming one file the same one decides
        // every time.
        std::stable_sort(lines.begin(), lines.end(), [](const MapLine& a, const MapLine& b) {
            return std::lexicographical_compare(
                a.source.begin(), a.source.end(), b.source.begin(), b.source.end(), [](char x, char y) {
                    return std::tolower((unsigned char)x) < std::tolower((unsigned char)y);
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
        if (items.paletteFiles)
            rewritePaths(lines, input, host, result);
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

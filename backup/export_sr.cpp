/*
 * Writes one backup as a set of zip archives. ExportSR gathers the audio entries and the map lines
 * that tie each stored path to its entry name, lets PartBoundaries split the audio by size, then
 * builds and compresses one archive per part; the first also carries the chosen root files and the
 * map. SetProgress turns the writer's byte counts into a fraction of the whole set and passes a
 * cancel back. Trouble with a single file or part is collected in problems and the run goes on;
 * only a cancel stops it early.
 */
#include "backup/export_sr.h"

#include "backup/archive_events.h"
#include "backup/zip/zip_archive.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sys/stat.h>

namespace sr::backup {
namespace {

struct AudioEntry {
    std::string source;
    std::string entryName;
    double size = 0;
};

bool fileSize(const std::string& path, double& size) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    size = double(st.st_size);
    return true;
}

// One part's writing shown as bytes done of the whole set's; a cancel asked for ends the part.
class SetProgress final : public ProgressEvents {
public:
    // before and doneBefore are held by reference: before is still empty at this point and fills
    // as entries are queued, so both must outlive the compressing.
    SetProgress(const zip::cZipArchive& zip, const std::vector<double>& before, const double& doneBefore,
                double grandTotal, ArchiveProgress& progress)
        : m_zip(zip), m_before(before), m_doneBefore(doneBefore), m_grandTotal(grandTotal),
          m_progress(progress) {}

    void Progress(std::int32_t idx, std::int64_t current, std::int64_t, bool& cancel) override {
        const zip::ZipInfo info = m_zip.FileInfo(idx, 0);
        const std::string* name = std::get_if<std::string>(&info.value);
        // With 600 bytes in earlier parts, 100 ahead of this entry, 50 done in it and a total of
        // 1000, the fraction is 0.75. The cap at 1 covers a file that grew after it was measured.
        const double at = m_doneBefore +
                          (idx >= 0 && std::size_t(idx) < m_before.size() ? m_before[std::size_t(idx)] : 0) +
                          double(current);
        m_progress.progress(ProgressName(name ? *name : std::string()),
                            m_grandTotal > 0 ? std::min(1.0, at / m_grandTotal) : 0.0);
        cancel = m_progress.cancelRequested();
    }

private:
    const zip::cZipArchive& m_zip;
    const std::vector<double>& m_before; // bytes of the part's entries ahead of each
    const double& m_doneBefore;          // bytes of the parts written before
    const double m_grandTotal;
    ArchiveProgress& m_progress;
};

std::vector<std::string> unwrittenEntries(const zip::cZipArchive& zip) {
    std::vector<std::string> out;
    for (const zip::ZipEntry& e : zip.entries())
        if (e.Offset < 0) {
            std::string name = e.FileName;
            std::replace(name.begin(), name.end(), '\\', '/');
            out.push_back(name);
        }
    return out;
}

// The order here is the order of the entries in the first part. A chosen file that is not on disk
// is passed over without a problem being noted.
std::vector<std::pair<std::string, bool>> rootFiles(const BackupItems& items) {
    return {{"HotJingles.ini", items.hotJingles},
            {"palette.ini", items.palette},
            {"sr.ini", items.config},
            {"MIDI.ini", items.midiPresets},
            {"account.ini", items.account},
            {"FXpresets.ini", items.fxPresets},
            {"DISPpresets.ini", items.dispPresets},
            {"VUpresets.ini", items.dispPresets},
            {"urls.txt", items.urls}};
}

} // namespace

// "Sounds\Intro 1.mp3" shows as "Intro 1" and "a.b.wav" as "a.b", while "sr.ini" keeps its
// extension. The compare minds letter case, so "X.INI" would show as "X".
std::string ProgressName(const std::string& entryName) {
    std::string name = entryName;
    for (char& c : name)
        if (c == '\\')
            c = '/';
    const std::size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) {
        const std::string ext = name.substr(dot + 1);
        if (ext != "txt" && ext != "ini")
            name.erase(dot);
    }
    return name;
}

ExportResult ExportSR(const BackupItems& items, const ExportInput& input, ArchiveProgress& progress) {
    ExportResult result;
    std::vector<AudioEntry> audio;
    std::set<std::string> taken;
    std::vector<std::string> mapHead;

    auto take = [&](const std::string& listed) {
        // The stored text is the key, so a file named by the palettes and again by the default
        // folder's lists is packed once.
        if (!taken.insert(listed).second)
            return;
        const ExportMapping m = ExportGetSourceAndDest(listed, input.places);
        AudioEntry e{m.source, m.archivePath, 0};
        // A file that cannot be measured stays in the list with size 0, adding nothing to the
        // split or the total.
        if (!fileSize(m.source, e.size))
            result.problems.push_back("cannot read " + m.source);
        result.mapLines.push_back(listed + "|" + e.entryName);
        audio.push_back(std::move(e));
    };

    bool announceTaken = false;
    if (items.timeAnnounceFile && !input.storedTimeAnnouncer.empty()) {
        const ExportMapping m = ExportGetSourceAndDest(input.storedTimeAnnouncer, input.places);
        double size = 0;
        if (fileSize(m.source, size)) {
            mapHead.push_back("TimeAnnouncer=" + input.storedTimeAnnouncer);
            // Keyed by source path, so a palette file listed with exactly that text is not packed
            // again; this needs the announcer to come before the lists.
            taken.insert(m.source);
            audio.push_back({m.source, kTimeAnnouncerPrefix + m.archivePath, size});
            result.mapLines.push_back(m.source + "|" + audio.back().entryName);
            announceTaken = true;
        }
    }
    if (items.paletteFiles)
        for (const std::string& f : input.paletteFiles)
            take(f);
    if (items.defaultFolderFiles) {
        for (const std::string& f : input.defaultFolderPaletteFiles)
            take(f);
        for (const std::string& f : input.defaultFolderOtherFiles)
            take(f);
    }
    // A backup of root files alone gets no map; choosing either audio item stores one even when
    // its lists are empty.
    const bool storeMap = announceTaken || items.paletteFiles || items.defaultFolderFiles;
    result.mapLines.insert(result.mapLines.begin(), mapHead.begin(), mapHead.end());

    // The map goes into the archive from memory: no Files.map is left behind in the program folder.
    zip::ByteArray map;
    for (const std::string& line : result.mapLines) {
        map.insert(map.end(), line.begin(), line.end());
        map.push_back('\r');
        map.push_back('\n');
    }

    std::vector<double> sizes;
    sizes.reserve(audio.size());
    for (const AudioEntry& e : audio)
        sizes.push_back(e.size);
    // Only audio sizes decide the split. Each bound is the index where the next part begins: {3,
    // 5} with seven files gives 0-2, 3-4 and 5-6. No bounds still means one part, which a backup
    // without audio needs for its root files.
    const std::vector<std::size_t> bounds = PartBoundaries(sizes, input.maxPartSize);

    // The progress bar shows bytes done of bytes to do over the whole set.
    std::vector<std::pair<std::string, std::string>> roots; // path, entry name
    double grandTotal = 0;
    for (const auto& [name, chosen] : rootFiles(items)) {
        const std::string path = input.places.programFolder + "/" + name;
        double size = 0;
        if (chosen && fileSize(path, size)) {
            roots.emplace_back(path, name);
            grandTotal += size;
        }
    }
    if (storeMap)
        grandTotal += double(map.size());
    for (double size : sizes)
        grandTotal += size;
    double doneBefore = 0;

    std::size_t next = 0;
    const std::size_t parts = bounds.size() + 1;
    for (std::size_t part = 0; part < parts && !result.cancelled; ++part) {
        zip::cZipArchive zip;
        zip.ArchiveMode = 0600;     // the set carries account.ini
        std::vector<double> before; // bytes of the part's entries ahead of each
        double partBytes = 0;
        // To be called once after each successful AddFile, in the same order, so that before lines
        // up with the entry index the writer reports. Sizes 10, 20 and 5 give 0, 10 and 30, with
        // partBytes at 35.
        auto queued = [&](double size) {
            before.push_back(partBytes);
            partBytes += size;
        };
        SetProgress shown(zip, before, doneBefore, grandTotal, progress);
        zip.SetEvents(&shown);
        if (part == 0) {
            for (const auto& [path, name] : roots)
                if (zip.AddFile(path, name, {}, {}, 0, -1))
                    queued(double(zip.entries()[std::size_t(zip.FileCount() - 1)].Size));
            if (storeMap && zip.AddFile(zip::ZipIo::copyOf(map), kMapFileName, {}, {}, 0, -1))
                queued(double(map.size()));
        }
        const std::size_t end = part < bounds.size() ? bounds[part] : audio.size();
        for (; next < end; ++next) {
            if (zip.AddFile(audio[next].source, audio[next].entryName, {}, {}, 0, -1))
                queued(double(zip.entries()[std::size_t(zip.FileCount() - 1)].Size));
            else
                result.problems.push_back("left out " + audio[next].source + ": " + zip.LastError());
        }
        const std::string name = PartName(input.target, int(part) + 1);
        result.archives.push_back(name);
        // Only the text of LastError tells a cancel from a failure, so the comparison must match
        // the writer's wording exactly. After a failure the next part is still tried.
        if (!zip.CompressArchive(name, {}, 8)) {
            // A part that failed or was cancelled leaves no file behind: it was written under a
            // temporary name.
            if (zip.LastError() == "User cancelled")
                result.cancelled = true;
            else
                result.problems.push_back(name + ": " + zip.LastError());
        } else if (const std::vector<std::string> missing = unwrittenEntries(zip); !missing.empty()) {
            // The writer went on past entries it could not write (a full disk): the part would pass for a
            // whole backup, its map naming files it lacks, so it goes.
            for (const std::string& entry : missing)
                result.problems.push_back("left out " + entry + ": " + zip.LastError());
            std::remove(name.c_str());
            result.archives.pop_back(); // gone, so not offered to be shown
            result.problems.push_back(name + ": not kept, it lacked the files above");
        }
        // Catches a cancel asked for after the writer's last report, even when the final part has
        // just been completed.
        if (progress.cancelRequested())
            result.cancelled = true;
        // Added only after compressing, because shown reads doneBefore while the part is written.
        // A failed part counts too, so the bar moves on.
        doneBefore += partBytes;
    }
    return result;
}

} // namespace sr::backup

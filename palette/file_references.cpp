/*
 * Finds the palette and hot jingle buttons that refer to one file and rewrites their stored paths.
 * referencesIn does the search for both public functions: one reports which affected data files
 * can't be written, the other changes the entries. Calling the check first lets a rename be
 * refused before anything is touched.
 */
#include "palette/file_references.h"

#include <QFileInfo>
#include <QString>

#include "core/cimpulse.h"
#include "core/config/run_state.h"
#include "core/path_utils.h"
#include "palette/palette_keys.h"
#include "platform/ini/profile.h"

namespace sr::palette {
namespace {

bool isPathKey(const std::string& key) {
    // More than five characters are required, so a bare "Path_" is rejected before the rest is
    // parsed.
    return key.size() > 5 &&
           QString::fromStdString(key.substr(0, 5)).compare("Path_", Qt::CaseInsensitive) == 0 &&
           ParseButtonKey(key);
}

struct Reference {
    std::string section, key;
};

std::vector<Reference> referencesIn(const std::string& file, const std::string& fullPath) {
    std::vector<Reference> found;
    if (!QFileInfo::exists(QString::fromStdString(file)))
        return found;
    for (const std::string& section : ini::GetPrivateProfileSectionNames(file))
        for (const std::string& entry : ini::GetPrivateProfileSection(section, file)) {
            // Cuts at the first equals sign, as a path may contain one: "Path_3=C:\a=b.mp3" gives
            // the value "C:\a=b.mp3".
            const auto eq = entry.find('=');
            if (eq == std::string::npos || !isPathKey(entry.substr(0, eq)))
                continue;
            // The stored path is expanded before an exact string comparison, so fullPath must be
            // in the form GetFullPath returns.
            if (GetFullPath(entry.substr(eq + 1)) == fullPath)
                found.push_back({section, entry.substr(0, eq)});
        }
    return found;
}

std::vector<std::string> dataFiles(const config::RunState& run) {
    return {run.PaletteIniPath, run.HotJinglesIniPath};
}

} // namespace

std::vector<std::string> UnwritableReferrers(const config::RunState& run, const std::string& fullPath) {
    std::vector<std::string> out;
    for (const std::string& file : dataFiles(run)) {
        if (referencesIn(file, fullPath).empty())
            continue;
        const QFileInfo info(QString::fromStdString(file));
        // The rewrite puts a new file beside the old one: the folder must take it.
        if (!info.isWritable() || !QFileInfo(info.absolutePath()).isWritable())
            out.push_back(file);
    }
    return out;
}

std::vector<std::string> RepointFileReferences(const config::RunState& run, const std::string& fullPath,
                                               const std::string& newPath) {
    std::vector<std::string> failed;
    const std::string stored = StoredPath(newPath);
    for (const std::string& file : dataFiles(run)) {
        // The references are collected before the batch opens, so the writes can't disturb the
        // search.
        const std::vector<Reference> refs = referencesIn(file, fullPath);
        if (refs.empty())
            continue;
        ini::ProfileBatch batch(file);
        cImpulse ini(file);
        for (const Reference& r : refs)
            ini.WriteValue(r.key, 0, r.section, "", stored);
        // A failed file is noted and the loop goes on, so one file may be repointed while the
        // other keeps the old path.
        if (!batch.Commit().ok())
            failed.push_back(file);
    }
    return failed;
}

} // namespace sr::palette

/*
 * Gathers every path still in use, from the ini files and from the running program, into one set,
 * then deletes the regular audio files of the sample folder that are not in it. References and
 * listed files go through the same normalising, so a plain string lookup decides; the set must be
 * complete before the first deletion. PurgeClick wraps the run with the busy mark, the question
 * and the final message, and turns an incomplete result into an error.
 */
#include "backup/purge.h"

#include "backup/backup_busy.h"
#include "backup/backup_selection.h"
#include "core/error_trap.h"
#include "core/file_utils.h"
#include "core/path_utils.h"
#include "core/text_utils.h"
#include "core/vb_strings.h"
#include "language/lang_text.h"
#include "platform/error/vb_error.h"
#include "platform/ini/profile.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace sr::backup {
namespace {

namespace fs = std::filesystem;

// One spelling per file: separators unified, "." and ".." folded, relative paths taken against the
// program folder. A reference written in another form than the listing still guards its file.
std::string normalKey(std::string path, const std::string& programFolder) {
    // Backslashes go first, because the path library splits only at "/" here. With program folder
    // "/p", "snd\..\a.wav" becomes "/p/a.wav". The folding is textual: the disk is not consulted
    // and links are not resolved.
    std::replace(path.begin(), path.end(), '\\', '/');
    if (!IsAbsolutePath(path))
        path = programFolder + "/" + path;
    return fs::path(path).lexically_normal().string();
}

void addIniReferences(const std::string& file, const std::string& programFolder,
                      std::set<std::string>& refs) {
    for (const std::string& section : ini::GetPrivateProfileSectionNames(file)) {
        for (const std::string& entry : ini::GetPrivateProfileSection(section, file)) {
            const auto eq = entry.find('=');
            if (eq == std::string::npos || entry.compare(0, 5, "Path_") != 0)
                continue;
            // Only the first "=" separates key and value, so "Path_3=a=b.wav" gives "a=b.wav".
            const std::string value = entry.substr(eq + 1);
            if (!value.empty())
                refs.insert(normalKey(value, programFolder));
        }
    }
}

} // namespace

PurgeResult PurgeUnreferenced(const PurgeInput& input) {
    PurgeResult result;
    std::set<std::string> refs;
    for (const std::string& file : input.iniFiles)
        addIniReferences(file, input.programFolder, refs);
    for (const std::string& held : input.heldPaths)
        if (!held.empty())
            refs.insert(normalKey(held, input.programFolder));

    // The listing is one string of paths separated by "|". The last piece may lack a bar; it then
    // ends at the text's end, and the next start lies past it, which ends the loop.
    const FolderList listing = ListFolder(input.sampleDir, true);
    std::size_t start = 0;
    const std::string& text = listing.list;
    while (start < text.size()) {
        std::size_t bar = text.find('|', start);
        if (bar == std::string::npos)
            bar = text.size();
        const std::string piece = text.substr(start, bar - start);
        start = bar + 1;
        if (piece.empty() || !IsAudioFileName(GetFileName(piece), input.audioExt))
            continue;
        const std::string full = normalKey(piece, input.programFolder);
        if (refs.count(full) != 0 || GetFileName(full).rfind('.', 0) == 0)
            continue;
        struct stat st {};
        // lstat: a link is never followed, and is not a file of the folder to delete.
        if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        PumpEvents();
        std::error_code ec;
        fs::remove(full, ec);
        if (ec) {
            // Files deleted so far stay in the result, completed stays false, and the empty
            // subfolders are not cleared.
            result.failure = "cannot delete " + full + ": " + ec.message();
            return result;
        }
        result.freed += double(st.st_size);
        result.deleted.push_back(piece + " DELETED " + std::to_string(st.st_size));
    }
    ClearEmptySubFolder(input.sampleDir);
    result.completed = true;
    return result;
}

void PurgeClick(PurgeHost& host, const std::string& site) {
    // Declared outside the trapped body, so the mark lasts until the run and its error handling
    // are over.
    BusyRun busy;
    if (!busy.owned())
        return;
    Trap(site, [&] {
        const std::string question = language::LangText(
            "sbtPurgeAdv", "Unused audio files of default folder will be definitivly deleted. Continue ?");
        if (!host.confirmPurge(question))
            return;
        // The input is fetched only after the Yes, so it reflects the program's state at that
        // moment.
        const PurgeResult r = PurgeUnreferenced(host.purgeInput());
        if (!r.completed)
            throw VbError(err::kPathFileAccess, r.failure);
        const std::string freed =
            Replace(language::LangText("sbtPurgeFreed", "<free> freed."), "<free>", BytesToUnits(r.freed, 2));
        host.showPurgeDone(language::LangText("sbtPurgeEnd", "Purge done!") + "\r\n" + freed);
    });
}

} // namespace sr::backup

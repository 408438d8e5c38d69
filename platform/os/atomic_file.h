#pragma once
// Whole-file reads and the one safe way to replace a file.
//
// Thread contract: any thread except the audio render thread (these calls do disk I/O and may block on
// fsync). The functions keep no shared state apart from the test hook below.
#include <string>
#include <string_view>

namespace sr::os {

// Replaces `path` with `bytes`: writes a temporary file beside the target (same folder, so the rename
// stays on one file system), flushes and fsyncs it, renames it over the target and fsyncs the folder.
// An existing target keeps its permission bits; a symbolic link is followed and its target replaced.
// On failure the old file is untouched, the temporary file is removed, `error` (when given) receives
// a readable reason and `errnoOut` (when given) the errno value; the call returns false.
bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error = nullptr,
                     int* errnoOut = nullptr);

// Puts a file the caller wrote beside `targetPath` (same folder) in its place: fsyncs it, renames it
// over the target and fsyncs the folder, so that a crash leaves the old target or the whole new file.
// For a file too large to hold in memory, written as it arrived. On failure the written file stays
// where it was, `error` receives a readable reason and the call returns false.
bool CommitFileAtomic(const std::string& writtenPath, const std::string& targetPath,
                      std::string* error = nullptr);

// From now on every write of `path` makes a file only its owner can read (0600) from its temporary file
// on, whatever the umask and whatever bits an earlier file had: for files that hold a password.
void KeepPrivate(const std::string& path);

// Removes from `folder` the temporary files that writes killed before their rename left behind
// (".<name>.tmp-" and eight lower-case letters or digits; the archive extractor's ".<name>.<pid>.<n>.tmp"
// of a process that is gone; regular files only). Only for a moment when no
// write into that folder can be under way, such as a start holding the folder's lock. Returns how many
// were removed.
int RemoveStaleTempFiles(const std::string& folder);

// Notes in the program folder's list that temporaries are about to be made in `folder` (outside the
// program folder, or in a folder of it): the next start looks there too. Before the first one is made.
void NoteTempFolder(const std::string& programFolder, const std::string& folder);
// At a start holding the program folder's lock: the program folder's stale temporaries and those of
// every folder noted, then the list goes. Returns how many were removed.
int RemoveStaleTempFilesOf(const std::string& programFolder);

// Reads a whole file. A missing file gives false with errno ENOENT in `errnoOut`.
bool ReadFileBytes(const std::string& path, std::string& out, std::string* error = nullptr,
                   int* errnoOut = nullptr);

namespace testing {
// Called after the temporary file is complete and synced, just before the rename. Returning false
// stops the write there, as if the process had died: the temporary file stays behind and the write
// reports failure. Pass nullptr to remove the hook. For tests only.
using BeforeRenameHook = bool (*)(const std::string& tempPath, const std::string& targetPath);
void SetBeforeRenameHook(BeforeRenameHook hook);
} // namespace testing

} // namespace sr::os

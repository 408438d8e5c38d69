#pragma once
// Files and folders: existence tests, folder chains, the folder list of the backup and purge, the
// removal of empty subfolders, the file checksum and the shell's open.
//
// Thread contract: user-interface thread (ListFolder and ClearEmptySubFolder pump window events as they
// walk; called elsewhere they simply do not pump). FileExists, FolderExists, MkDirs and GetFileChecksum
// may run on any thread but the audio thread.
#include <cstdint>
#include <functional>
#include <string>

namespace sr {

// True when the path is a file that can be opened for reading (not a folder, not unreadable).
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
// Creates every missing folder of the path; true on success (also when nothing was missing). A path
// ending in two separators creates nothing and gives true.
bool MkDirs(const std::string& path);

// The folder list kept between calls: count -1 while empty, else the number of files; each entry is
// "|" and the file's path (relative when inside the program folder).
struct FolderList {
    std::int32_t count = -1;
    std::string list;
};
// Adds the files of `folder` (subfolders first, then its own files, each in name order) to the list;
// `newList` starts the list afresh. A folder without an ordinary (not hidden) file of its own adds
// nothing, its subfolders included. Symbolic links to folders are never followed.
FolderList ListFolder(const std::string& folder, bool newList);

// Deletes, at every depth, the subfolders whose files hold no byte.
void ClearEmptySubFolder(const std::string& folder);

// CRC-32 of the file's bytes as a signed 32-bit value; a missing file raises VbError 53.
std::int32_t GetFileChecksum(const std::string& path);
std::uint32_t Crc32(const void* data, std::size_t size, std::uint32_t crc = 0);

bool IsCompiled();

// Opens a file or an address with the desktop's handler; always returns 0.
std::int32_t ShellOpen(const std::string& fileOrAddress, std::int32_t showCommand);

// Pumps pending window events when called on the user-interface thread.
void PumpEvents();

} // namespace sr

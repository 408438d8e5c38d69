/*
 * Lists, creates, measures, deletes and checksums files and folders through POSIX calls.
 * ReadFolder takes a snapshot of one folder, and the recursive walks of ListInto, TotalSize and
 * ClearEmptySubFolder build on it. ListInto appends to g_folderList, which outlives the call.
 * ReadFolder and RemoveTree raise VbError; ListFolder and ClearEmptySubFolder trap errors at their
 * own boundary, whereas GetFileChecksum lets them reach the caller.
 */
#include "core/file_utils.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <array>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/error_trap.h"
#include "core/program_folder.h"
#include "platform/error/vb_error.h"
#include "platform/os/shell_open.h"

namespace sr {
namespace {

FolderList g_folderList;

// Hidden names go into files but not into ordinaryFiles. Only the emptiness of ordinaryFiles is
// looked at, so it stays unsorted.
struct DirEntries {
    std::vector<std::string> folders, files, ordinaryFiles;
};

// Raises on a folder that cannot be read.
DirEntries ReadFolder(const std::string& folder) {
    DirEntries out;
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        throw VbError(errno == ENOENT ? err::kPathNotFound : err::kPermissionDenied,
                      "cannot read the folder " + folder);
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        // lstat describes a link itself, so a link to a folder never lands in folders and the
        // recursive walks cannot circle through one. An entry that cannot be examined is skipped.
        struct stat st {};
        if (::lstat((folder + "/" + name).c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            out.folders.push_back(name);
        } else if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) {
            if (S_ISLNK(st.st_mode)) {
                struct stat target {};
                if (::stat((folder + "/" + name).c_str(), &target) != 0 || S_ISDIR(target.st_mode))
                    continue; // a link to a folder is never followed; a dangling link is no file
            }
            out.files.push_back(name);
            if (name[0] != '.')
                out.ordinaryFiles.push_back(name);
        }
    }
    ::closedir(d);
    std::sort(out.folders.begin(), out.folders.end());
    std::sort(out.files.begin(), out.files.end());
    return out;
}

// Cuts out every match, not just a leading one. The search resumes at the cut, so a match formed
// across it from earlier text stays: removing "ab" from "aabb" leaves "ab".
std::string RemoveAll(std::string text, const std::string& part) {
    if (part.empty())
        return text;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
    return text;
}

void ListInto(const std::string& folder) {
    DirEntries entries;
    try {
        entries = ReadFolder(folder);
    } catch (const VbError&) {
        return; // a missing or unreadable folder yields nothing
    }
    if (entries.ordinaryFiles.empty())
        return;
    for (const auto& sub : entries.folders) {
        PumpEvents();
        ListInto(folder + "/" + sub);
    }
    const std::string prefix = programFolder() + "/";
    for (const auto& f : entries.files) {
        PumpEvents();
        g_folderList.list += "|" + RemoveAll(folder + "/" + f, prefix);
        // The first file takes the count from -1 straight to 1, so 0 never occurs: three files
        // give 1, 2, 3.
        g_folderList.count = g_folderList.count < 0 ? 1 : g_folderList.count + 1;
    }
}

// Bytes of every file below `folder`, links not followed.
long long TotalSize(const std::string& folder) {
    // An unreadable folder at any depth raises out of the whole sum, so a partial total is never
    // mistaken for an empty folder.
    DirEntries entries = ReadFolder(folder);
    long long total = 0;
    for (const auto& f : entries.files) {
        struct stat st {};
        if (::lstat((folder + "/" + f).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            total += st.st_size;
    }
    for (const auto& sub : entries.folders)
        total += TotalSize(folder + "/" + sub);
    return total;
}

// Works from the bottom up, because rmdir accepts only an empty folder. lstat makes a link be
// unlinked itself, leaving its target alone.
void RemoveTree(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        throw VbError(err::kPathNotFound, "cannot find " + path);
    if (S_ISDIR(st.st_mode)) {
        DIR* d = ::opendir(path.c_str());
        if (!d)
            throw VbError(err::kPermissionDenied, "cannot read the folder " + path);
        // The names are collected and the handle closed before anything is deleted, so removals
        // cannot disturb the scan and deep trees hold no chain of open handles.
        std::vector<std::string> names;
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        ::closedir(d);
        for (const auto& n : names)
            RemoveTree(path + "/" + n);
        if (::rmdir(path.c_str()) != 0)
            throw VbError(err::kPermissionDenied, "cannot delete the folder " + path);
    } else if (::unlink(path.c_str()) != 0) {
        throw VbError(err::kPermissionDenied, "cannot delete " + path);
    }
}

} // namespace

void PumpEvents() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents();
}

bool FileExists(const std::string& path) {
    // Only a regular file counts: opening a named pipe, socket or device to look would block or act on it.
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), R_OK) == 0;
}

bool FolderExists(const std::string& path) {
    return TrapOr("FolderExists (core/file_utils.cpp)", false, [&] {
        struct stat st {};
        return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    });
}

bool MkDirs(const std::string& pathIn) {
    std::string path = pathIn;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    if (path.empty())
        return false;
    if (path.back() == '/') {
        path.pop_back();
        if (!path.empty() && path.back() == '/')
            return true;
    }
    // The closing separator makes the loop visit the last folder too: "/a/b" becomes "/a/b/" and
    // yields the prefixes "/a" and "/a/b". Starting the search at 1 skips the root.
    path += '/';
    for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
        const std::string prefix = path.substr(0, at);
        if (FolderExists(prefix))
            continue;
        // Another thread or program may create the folder between the test and mkdir; EEXIST
        // counts as success only if a folder, not a file, is there.
        if (::mkdir(prefix.c_str(), 0777) != 0 && !(errno == EEXIST && FolderExists(prefix)))
            return false;
    }
    return true;
}

FolderList ListFolder(const std::string& folder, bool newList) {
    Trap("ListFolder (core/file_utils.cpp)", [&] {
        if (newList)
            g_folderList = FolderList{};
        std::string f = folder;
        while (f.size() > 1 && (f.back() == '/' || f.back() == '\\'))
            f.pop_back();
        ListInto(f);
    });
    return g_folderList;
}

void ClearEmptySubFolder(const std::string& folder) {
    Trap("ClearEmptySubFolder (core/file_utils.cpp)", [&] {
        DirEntries entries = ReadFolder(folder);
        for (const auto& sub : entries.folders) {
            PumpEvents();
            const std::string path = folder + "/" + sub;
            // Zero-length files count as nothing, so a subfolder with three empty files goes as a
            // whole. An error here ends this level's loop and is reported by Trap; folders removed
            // before it stay removed.
            if (TotalSize(path) == 0)
                RemoveTree(path);
            else
                ClearEmptySubFolder(path);
        }
    });
}

std::uint32_t Crc32(const void* data, std::size_t size, std::uint32_t crc) {
    // Each entry is the remainder of one byte value after eight shifts, low bit first. The table
    // is built once, on the first call.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Inverting on entry undoes the inversion on return, so a result can be passed back in to
    // continue: Crc32 of "ab" equals Crc32 of "b" started from that of "a". A size of 0 returns
    // crc unchanged.
    crc = ~crc;
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::int32_t GetFileChecksum(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw VbError(err::kFileNotFound, "File not found: " + path);
    std::uint32_t crc = 0;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            throw VbError(err::kPathFileAccess, "cannot read " + path);
        }
        if (n == 0)
            break;
        crc = Crc32(buf, static_cast<std::size_t>(n), crc);
    }
    ::close(fd);
    // Checksums from 0x80000000 up come out negative, for example 0xFFFFFFFF as -1.
    return static_cast<std::int32_t>(crc);
}

bool IsCompiled() {
    return true;
}

std::int32_t ShellOpen(const std::string& fileOrAddress, std::int32_t) {
    os::ShellOpenTarget(fileOrAddress);
    return 0;
}

} // namespace sr

/*
 * Replaces and reads whole files, and clears away temporaries that interrupted writes left behind.
 * WriteFileAtomic goes from resolving links through creating, filling and syncing a hidden
 * neighbour file to RenameIntoPlace, which CommitFileAtomic shares for files the caller wrote. The
 * temporary's name pattern ties the writer to the cleanup: what WriteFileAtomic builds, IsTempName
 * must recognise. Folders outside the program folder are found again through a journal that
 * NoteTempFolder extends before the first temporary is made there and RemoveStaleTempFilesOf
 * consumes at the next start. The set of private paths sits behind a mutex, the test hook in an
 * atomic.
 */
#include "platform/os/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/sync/lock.h"

namespace sr::os {
namespace {

std::atomic<testing::BeforeRenameHook> g_beforeRename{nullptr};

sync::Mutex g_privateMutex;
// Built on first use, under the mutex that guards it; SR_REQUIRES lets clang's analysis flag a
// caller that does not hold the lock.
std::set<std::string>& privatePaths() SR_REQUIRES(g_privateMutex) {
    static std::set<std::string> paths;
    return paths;
}

bool isPrivate(const std::string& path) {
    sync::LockGuard lock(g_privateMutex);
    return privatePaths().count(path) > 0;
}

// Either output may be null. The code comes in as a value, so a caller that must clean up first
// can save errno before close or unlink changes it.
void SetError(std::string* error, int* errnoOut, int code, const std::string& what) {
    if (errnoOut)
        *errnoOut = code;
    if (error)
        *error = what + ": " + std::strerror(code);
}

// Purely textual: "/a/b.txt" gives "/a", "/b.txt" gives "/" and a bare "b.txt" gives ".", so the
// result can always be opened as a folder.
std::string FolderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string RandomSuffix() {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    // The counter and the process id are mixed in so that threads and processes differ by more
    // than the random source alone.
    unsigned v = rd() ^ (counter.fetch_add(1, std::memory_order_relaxed) * 2654435761u) ^
                 static_cast<unsigned>(getpid());
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string s;
    for (int i = 0; i < 8; ++i) {
        s += digits[v % 36];
        v /= 36;
        // A 32-bit value runs out after at most seven base-36 digits, so it is drawn afresh;
        // otherwise the rest of the suffix would be all "a".
        if (v == 0)
            v = rd();
    }
    return s;
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped, and a call
// interrupted by a signal is repeated. Empty input succeeds at once. On false, errno still holds
// the reason for the caller.
bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Renames temp over path and syncs the folder that holds both; temp stays when the rename fails.
bool RenameIntoPlace(const std::string& temp, const std::string& path, std::string* error, int* errnoOut) {
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        SetError(error, errnoOut, errno, "cannot replace " + path);
        return false;
    }
    // Syncing the folder makes the new name itself durable. A folder that cannot be opened does
    // not turn the result into a failure, because the rename has already happened.
    int dfd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd); // best effort: the data itself is already safe
        ::close(dfd);
    }
    return true;
}

} // namespace

// Paths are compared as plain strings, so give the same spelling that WriteFileAtomic will later
// receive.
void KeepPrivate(const std::string& path) {
    sync::LockGuard lock(g_privateMutex);
    privatePaths().insert(path);
}

bool WriteFileAtomic(const std::string& pathIn, std::string_view bytes, std::string* error, int* errnoOut) {
    if (pathIn.empty()) {
        SetError(error, errnoOut, ENOENT, "empty file name");
        return false;
    }
    // Looked up before a link is resolved, since the set holds paths as callers spell them.
    const bool privateFile = isPrivate(pathIn);
    std::string path = pathIn;
    struct stat st {};
    bool haveOld = false;
    // lstat sees the link itself. Renaming over a link would replace the link, so the path is
    // switched to the file it points to, and st is read again for that file's permission bits.
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            char resolved[PATH_MAX];
            if (::realpath(path.c_str(), resolved))
                path = resolved;
            haveOld = ::stat(path.c_str(), &st) == 0;
        } else {
            haveOld = true;
        }
        if (haveOld && S_ISDIR(st.st_mode)) {
            SetError(error, errnoOut, EISDIR, path);
            return false;
        }
    }

    // Taken from the resolved path: the temporary must lie beside the real file, as rename cannot
    // cross file systems.
    const std::string folder = FolderOf(path);
    const std::string base =
        path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    std::string temp;
    int fd = -1;
    // O_EXCL refuses a name already in use, and only that refusal is worth another suffix; any
    // other error ends the write at once.
    for (int attempt = 0; attempt < 20 && fd < 0; ++attempt) {
        // The root folder becomes an empty prefix to avoid "//". For "/a/b.txt" the name is
        // "/a/.b.txt.tmp-" plus eight characters, the shape IsTempName looks for.
        temp = (folder == "/" ? std::string() : folder) + "/." + base + ".tmp-" + RandomSuffix();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, privateFile ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) {
            SetError(error, errnoOut, errno, "cannot create a temporary file beside " + path);
            return false;
        }
    }
    if (fd < 0) {
        SetError(error, errnoOut, EEXIST, "cannot create a temporary file beside " + path);
        return false;
    }

    // Only for use while fd is open. errno is saved first because close and unlink may overwrite
    // it.
    auto fail = [&](const std::string& what) {
        int code = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        SetError(error, errnoOut, code, what);
        return false;
    };
    // The umask trims the mode given to open, so fchmod sets the exact bits. The mask 07777 drops
    // the file type: 0100644 becomes 0644. A new file that is not private keeps what the umask
    // left.
    if (privateFile ? ::fchmod(fd, 0600) != 0 : haveOld && ::fchmod(fd, st.st_mode & 07777) != 0)
        return fail("cannot set the permissions of " + temp);
    if (!WriteAll(fd, bytes))
        return fail("cannot write " + temp);
    // Must come before the rename, or a crash could leave the target's name on a file whose data
    // never reached the disk.
    if (::fsync(fd) != 0)
        return fail("cannot flush " + temp);
    // Handled apart from fail, which would close the descriptor a second time; by then another
    // thread might have been given the same number.
    if (::close(fd) != 0) {
        int code = errno;
        ::unlink(temp.c_str());
        SetError(error, errnoOut, code, "cannot close " + temp);
        return false;
    }

    if (auto hook = g_beforeRename.load(std::memory_order_acquire)) {
        if (!hook(temp, path)) {
            SetError(error, errnoOut, EINTR, "write of " + path + " interrupted before the rename");
            return false;
        }
    }

    if (!RenameIntoPlace(temp, path, error, errnoOut)) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// fsync works on the file, not on one descriptor's writes, so a fresh read-only descriptor also
// flushes what the caller wrote through its own. Unlike WriteFileAtomic, this neither follows a
// link at the target nor copies the old permission bits.
bool CommitFileAtomic(const std::string& writtenPath, const std::string& targetPath, std::string* error) {
    const int fd = ::open(writtenPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, nullptr, errno, "cannot open " + writtenPath);
        return false;
    }
    if (::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        SetError(error, nullptr, code, "cannot flush " + writtenPath);
        return false;
    }
    ::close(fd);
    return RenameIntoPlace(writtenPath, targetPath, error, nullptr);
}

namespace {
bool IsTempName(const std::string& name) {
    static constexpr std::string_view kMark = ".tmp-";
    // The shortest match has 15 characters, a dot, one name character, the mark and the suffix, as
    // in ".a.tmp-abcdefgh"; there the mark starts at 15 - 8 - 5 = 2. The check also keeps that
    // subtraction from wrapping.
    if (name.size() < 1 + 1 + kMark.size() + 8 || name[0] != '.')
        return false;
    const std::size_t mark = name.size() - 8 - kMark.size();
    if (name.compare(mark, kMark.size(), kMark) != 0)
        return false;
    for (std::size_t i = mark + kMark.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// A temporary of the archive extractor: ".<name>.<pid>.<count>.tmp", its process gone (or this one,
// which has written nothing yet).
bool IsExtractTempName(const std::string& name) {
    static constexpr std::string_view kEnd = ".tmp";
    if (name.size() < 1 + 1 + 4 + kEnd.size() || name[0] != '.' ||
        name.compare(name.size() - kEnd.size(), kEnd.size(), kEnd) != 0)
        return false;
    const std::string stem = name.substr(0, name.size() - kEnd.size());
    const std::size_t countDot = stem.find_last_of('.');
    if (countDot == std::string::npos || countDot == 0)
        return false;
    // Searches backwards from before the last dot; countDot is not 0 here, so the subtraction
    // cannot wrap. In ".a.12.3" the dots are at 5 and 2, giving count "3" and pid "12".
    const std::size_t pidDot = stem.find_last_of('.', countDot - 1);
    if (pidDot == std::string::npos || pidDot == 0)
        return false;
    const std::string count = stem.substr(countDot + 1), pid = stem.substr(pidDot + 1, countDot - pidDot - 1);
    auto digits = [](const std::string& t) {
        return !t.empty() && t.size() <= 10 &&
               std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(count) || !digits(pid))
        return false;
    const long id = std::strtol(pid.c_str(), nullptr, 10);
    // Signal 0 only tests whether the process exists. ESRCH means it is gone; a refusal for lack
    // of permission means it is alive, so its file stays. Zero is handled before kill, where it
    // would address the whole process group.
    return id == ::getpid() || id <= 0 || (::kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH);
}

std::string TempJournal(const std::string& programFolder) {
    return programFolder + "/.temporary-places";
}
} // namespace

void NoteTempFolder(const std::string& programFolder, const std::string& folder) {
    std::string listed;
    ReadFileBytes(TempJournal(programFolder), listed);
    std::string line = folder;
    while (line.size() > 1 && line.back() == '/')
        line.pop_back();
    // The newlines on both sides force a match of a whole line, so a listed "/a/b" does not hide a
    // new "/a".
    if (("\n" + listed).find("\n" + line + "\n") != std::string::npos)
        return;
    // The whole list is rewritten atomically, so a crash here leaves either the old list or the
    // extended one.
    WriteFileAtomic(TempJournal(programFolder), listed + line + "\n");
}

int RemoveStaleTempFilesOf(const std::string& programFolder) {
    int removed = RemoveStaleTempFiles(programFolder);
    std::string listed;
    if (!ReadFileBytes(TempJournal(programFolder), listed))
        return removed;
    std::size_t start = 0;
    while (start < listed.size()) {
        // A last line without a newline still counts, ending at the end of the text.
        std::size_t end = listed.find('\n', start);
        if (end == std::string::npos)
            end = listed.size();
        const std::string folder = listed.substr(start, end - start);
        if (!folder.empty() && folder != programFolder)
            removed += RemoveStaleTempFiles(folder);
        start = end + 1;
    }
    ::unlink(TempJournal(programFolder).c_str());
    return removed;
}

int RemoveStaleTempFiles(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsTempName(name) && !IsExtractTempName(name))
            continue;
        const std::string path = folder + "/" + name;
        struct stat st {};
        // lstat does not follow links, so a link or folder that happens to bear a matching name is
        // left alone.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

bool ReadFileBytes(const std::string& path, std::string& out, std::string* error, int* errnoOut) {
    out.clear();
    // Without O_NONBLOCK the open of a named pipe waits for a writer; only a regular file is read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        SetError(error, errnoOut, errno, "cannot open " + path);
        return false;
    }
    struct stat st {};
    // Checked on the open descriptor, so the answer concerns the very file that is read. If fstat
    // fails, st is still zeroed and the error becomes EINVAL.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool folder = S_ISDIR(st.st_mode);
        ::close(fd);
        SetError(error, errnoOut, folder ? EISDIR : EINVAL, folder ? path : "not a regular file: " + path);
        return false;
    }
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int code = errno;
            ::close(fd);
            // Drops the part already read, so a caller never mistakes a fragment for the file.
            out.clear();
            SetError(error, errnoOut, code, "cannot read " + path);
            return false;
        }
        if (n == 0)
            break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

namespace testing {
void SetBeforeRenameHook(BeforeRenameHook hook) {
    g_beforeRename.store(hook, std::memory_order_release);
}
} // namespace testing

} // namespace sr::os

/*
 * Each operation makes its system or atomic-file call and turns a failure into a VbError through
 * raise, so callers get an exception instead of a return code. The three queries differ: they
 * answer false, -1 or 0 and do not throw. Copying and creating go through writeWholeFile and so
 * share its way of replacing the target.
 */
#include "core/config/file_ops.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/error/vb_error.h"
#include "platform/os/atomic_file.h"

namespace sr::config {
namespace {

// Sorts an errno value into the three error numbers: ENOENT gives 53; EACCES, EPERM and EROFS give
// 70; the rest, ENOSPC for example, give 75 with the system's own text in the message.
[[noreturn]] void raise(int errnoValue, const std::string& path) {
    const std::string what = std::string(std::strerror(errnoValue)) + ": " + path;
    if (errnoValue == ENOENT)
        throw VbError(err::kFileNotFound, "File not found: " + path);
    if (errnoValue == EACCES || errnoValue == EPERM || errnoValue == EROFS)
        throw VbError(err::kPermissionDenied, "Permission denied: " + path);
    throw VbError(75, "Path/File access error: " + what);
}

} // namespace

bool fileExists(const std::string& path) {
    struct stat st {};
    // A directory of that name counts as missing, while a symbolic link is judged by its target.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

long long fileLength(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return -1;
    return static_cast<long long>(st.st_size);
}

long long fileTimeNs(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return 0;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

void writeWholeFile(const std::string& path, const std::string& bytes) {
    std::string error;
    int errnoValue = 0;
    // A failure that reports no errno is raised as EIO and so ends as error 75.
    if (!os::WriteFileAtomic(path, bytes, &error, &errnoValue))
        raise(errnoValue ? errnoValue : EIO, path);
}

std::string readWholeFile(const std::string& path) {
    std::string out;
    int errnoValue = 0;
    if (!os::ReadFileBytes(path, out, nullptr, &errnoValue))
        raise(errnoValue ? errnoValue : EIO, path);
    return out;
}

// The source is read whole before the target is touched, so a failed read leaves the target as it
// was.
void copyFile(const std::string& from, const std::string& to) {
    writeWholeFile(to, readWholeFile(from));
}

void moveFile(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        raise(errno, from);
}

void deleteFile(const std::string& path) {
    if (::unlink(path.c_str()) != 0)
        raise(errno, path);
}

void createEmptyIfMissing(const std::string& path) {
    if (!fileExists(path))
        writeWholeFile(path, std::string());
}

} // namespace sr::config

#include "backup/zip/zip_vfs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>

#include "backup/zip/zip_error.h"

namespace sr::zip {

namespace {

constexpr std::uint64_t kArrayStep = 16777216; // byte-array targets grow in 16 MiB steps above 16 MiB

bool endsWithColon(const std::string& s) {
    return !s.empty() && s.back() == ':';
}

std::int64_t nowUnix() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

void setMemoryData(VfsHandle& h) {
    h.fileData.attributes = kAttrArchive;
    h.fileData.lastWrite = nowUnix();
    h.fileData.size = h.size;
    h.hasFileData = true;
}

// Opens a uniquely named temporary file in dirFd beside finalName.
int openTemp(int dirFd, const std::string& finalName, std::string& tempName) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempName = "." + finalName.substr(0, 200) + "." + std::to_string(::getpid()) + "." +
                   std::to_string(counter.fetch_add(1, std::memory_order_relaxed)) + ".tmp";
        const int fd =
            ::openat(dirFd, tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

std::string lastPart(const std::string& path, std::string& folder) {
    std::size_t sep = std::string::npos;
    for (std::size_t i = path.size(); i-- > 0;)
        if (isSeparator(path[i])) {
            sep = i;
            break;
        }
    if (sep == std::string::npos) {
        folder.clear();
        return path;
    }
    folder = path.substr(0, sep);
    if (folder.empty())
        folder = "/";
    return path.substr(sep + 1);
}

void openFileForReading(VfsHandle& h, const char* step) {
    if (h.opened)
        return;
    const int stdFd = standardHandle(h.name);
    if (stdFd >= 0) {
        h.fd = stdFd;
        h.ownsFd = false;
    } else {
        const int fd = ::open(nativePath(h.name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw ZipFail(step, systemErrorText(errno, h.name));
        h.fd = fd;
        h.ownsFd = true;
    }
    h.opened = true;
}

void markStream(VfsHandle& h) {
    if (h.opened)
        return;
    h.opened = true;
    h.stream->VfsSetFilePointer(0, 0);
}

} // namespace

VfsHandle::~VfsHandle() {
    pvVfsClose(*this);
}

void pvVfsOpen(const ZipIo& source, VfsHandle& h) {
    pvVfsClose(h);
    if (ByteArray* a = source.arrayRef()) {
        h.kind = VfsHandle::Kind::Array;
        h.array = a;
        h.data = a;
        h.size = a->size();
        h.name = "[buffer]";
        setMemoryData(h);
    } else if (const ByteArray* c = source.arrayCopy()) {
        h.kind = VfsHandle::Kind::Array;
        h.keep = source;
        h.data = c;
        h.size = c->size();
        h.name = "[buffer]";
        setMemoryData(h);
    } else if (auto s = source.stream()) {
        h.kind = VfsHandle::Kind::Stream;
        h.stream = s;
        h.name = "[stream]";
        const std::int64_t end = s->VfsSetFilePointer(0, 2);
        h.size = end > 0 ? static_cast<std::uint64_t>(end) : 0;
        setMemoryData(h);
    } else if (const std::string* p = source.path()) {
        h.kind = VfsHandle::Kind::File;
        h.name = *p;
        if (endsWithColon(*p)) {
            setMemoryData(h);
            h.fileData.size = 0;
        } else {
            std::string query = *p;
            if (!query.empty() && isSeparator(query.back()))
                query.pop_back();
            if (!queryPath(query, h.fileData))
                throw ZipFail("pvVfsOpen", systemErrorText(errno, *p));
            h.hasFileData = true;
        }
    } else {
        throw ZipFail("pvVfsOpen", systemErrorText(EINVAL, ""));
    }
}

void pvVfsCreate(const ZipIo& target, VfsHandle& h) {
    pvVfsClose(h);
    h.writing = true;
    if (ByteArray* a = target.arrayRef()) {
        h.kind = VfsHandle::Kind::Array;
        h.array = a;
        h.data = a;
        h.size = a->size();
        h.name = "[buffer]";
        return;
    }
    if (target.arrayCopy())
        throw ZipFail("pvVfsCreate", "Invalid byte array");
    if (auto s = target.stream()) {
        h.kind = VfsHandle::Kind::Stream;
        h.stream = s;
        h.name = "[stream]";
        return;
    }
    const std::string* p = target.path();
    if (!p)
        throw ZipFail("pvVfsCreate", "Invalid byte array");
    h.kind = VfsHandle::Kind::File;
    h.name = *p;
    const int stdFd = standardHandle(*p);
    if (stdFd >= 0) {
        h.fd = stdFd;
        h.opened = true;
        return;
    }
    std::string folder;
    const std::string file = lastPart(*p, folder);
    if (!folder.empty())
        createFolderTree(folder);
    if (file.empty()) {
        h.folderOnly = true;
        return;
    }
    h.dirFd = ::open(folder.empty() ? "." : nativePath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (h.dirFd < 0)
        throw ZipFail("pvVfsCreate", systemErrorText(errno, *p));
    h.finalName = file;
    h.fd = openTemp(h.dirFd, file, h.tempName);
    if (h.fd < 0) {
        h.tempName.clear();
        throw ZipFail("pvVfsCreate", systemErrorText(errno, *p));
    }
    h.ownsFd = true;
    h.opened = true;
}

void pvVfsCreateBelow(const std::string& baseFolder, const std::vector<std::string>& parts, VfsHandle& h) {
    pvVfsClose(h);
    h.writing = true;
    h.kind = VfsHandle::Kind::File;
    std::string shown = baseFolder;
    for (std::size_t i = 0; i < parts.size(); ++i)
        shown += (shown.empty() || isSeparator(shown.back()) ? "" : "/") + parts[i];
    h.name = shown;
    if (!baseFolder.empty())
        createFolderTree(baseFolder);
    h.dirFd =
        ::open(baseFolder.empty() ? "." : nativePath(baseFolder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (h.dirFd < 0)
        throw ZipFail("pvVfsCreate", systemErrorText(errno, baseFolder));
    std::string walked = baseFolder;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string& part = parts[i];
        walked += (walked.empty() || isSeparator(walked.back()) ? "" : "/") + part;
        if (::mkdirat(h.dirFd, part.c_str(), 0777) != 0 && errno != EEXIST)
            throw ZipFail("", systemErrorText(errno, walked));
        const int next = ::openat(h.dirFd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            const int e = errno;
            if (e == ENOTDIR)
                throw ZipFail("", "File already exists (" + walked + ")");
            throw ZipFail("", systemErrorText(e, walked));
        }
        ::close(h.dirFd);
        h.dirFd = next;
    }
    if (parts.empty() || parts.back().empty()) {
        h.folderOnly = true;
        return;
    }
    h.finalName = parts.back();
    h.fd = openTemp(h.dirFd, h.finalName, h.tempName);
    if (h.fd < 0) {
        h.tempName.clear();
        throw ZipFail("pvVfsCreate", systemErrorText(errno, shown));
    }
    h.ownsFd = true;
    h.opened = true;
}

std::uint32_t pvVfsRead(VfsHandle& h, std::uint8_t* dst, std::uint32_t count) {
    switch (h.kind) {
    case VfsHandle::Kind::Array: {
        const std::uint64_t left = h.size > h.current ? h.size - h.current : 0;
        const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, left));
        if (n)
            std::memcpy(dst, h.data->data() + h.current, n);
        h.current += n;
        return n;
    }
    case VfsHandle::Kind::Stream: {
        markStream(h);
        const std::int32_t n =
            h.stream->VfsReadFile(dst, static_cast<std::int32_t>(std::min<std::uint32_t>(count, INT32_MAX)));
        if (n < 0 || static_cast<std::uint32_t>(n) > count)
            throw ZipFail("pvVfsRead", systemErrorText(EIO, h.name));
        return static_cast<std::uint32_t>(n);
    }
    case VfsHandle::Kind::File: {
        openFileForReading(h, "pvVfsRead");
        if (count == 0)
            return 0;
        for (;;) {
            const ssize_t n = ::read(h.fd, dst, count);
            if (n >= 0)
                return static_cast<std::uint32_t>(n);
            if (errno == EINTR)
                continue;
            if (errno == EPIPE)
                return 0;
            throw ZipFail("pvVfsRead", systemErrorText(errno, h.name));
        }
    }
    case VfsHandle::Kind::None:
        break;
    }
    throw ZipFail("pvVfsRead", systemErrorText(EBADF, h.name));
}

std::uint32_t vfsReadFull(VfsHandle& h, std::uint8_t* dst, std::uint32_t count) {
    std::uint32_t got = 0;
    while (got < count) {
        const std::uint32_t n = pvVfsRead(h, dst + got, count - got);
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

std::uint32_t pvVfsWrite(VfsHandle& h, const std::uint8_t* src, std::uint32_t count) {
    switch (h.kind) {
    case VfsHandle::Kind::Array: {
        if (!h.array)
            throw ZipFail("pvVfsWrite", "Invalid byte array");
        const std::uint64_t needed = h.current + count;
        if (needed > h.size) {
            std::uint64_t grown;
            if (needed > kArrayStep) {
                grown = (needed + kArrayStep - 1) / kArrayStep * kArrayStep;
            } else {
                grown = std::uint64_t{1}
                        << (static_cast<int>(std::floor(std::log2(static_cast<double>(needed)))) + 1);
                grown = std::max<std::uint64_t>(grown, 8192);
            }
            h.array->resize(static_cast<std::size_t>(grown));
            h.size = grown;
        }
        if (count)
            std::memcpy(h.array->data() + h.current, src, count);
        h.current += count;
        return count;
    }
    case VfsHandle::Kind::Stream: {
        markStream(h);
        const std::int32_t n = h.stream->VfsWriteFile(src, static_cast<std::int32_t>(count));
        if (n != static_cast<std::int32_t>(count))
            throw ZipFail("pvVfsWrite", systemErrorText(EIO, h.name));
        return count;
    }
    case VfsHandle::Kind::File: {
        if (h.fd < 0)
            throw ZipFail("pvVfsWrite", systemErrorText(EBADF, h.name));
        std::uint32_t done = 0;
        while (done < count) {
            const ssize_t n = ::write(h.fd, src + done, count - done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw ZipFail("pvVfsWrite", systemErrorText(errno, h.name));
            }
            done += static_cast<std::uint32_t>(n);
        }
        return count;
    }
    case VfsHandle::Kind::None:
        break;
    }
    throw ZipFail("pvVfsWrite", systemErrorText(EBADF, h.name));
}

std::int64_t pvVfsSeek(VfsHandle& h, std::int64_t offset, int moveMethod) {
    switch (h.kind) {
    case VfsHandle::Kind::Array: {
        const std::int64_t base = moveMethod == 0   ? 0
                                  : moveMethod == 1 ? static_cast<std::int64_t>(h.current)
                                                    : static_cast<std::int64_t>(h.size);
        std::int64_t pos;
        if (__builtin_add_overflow(base, offset, &pos) || pos < 0)
            throw ZipFail("pvVfsSeek", systemErrorText(EINVAL, h.name));
        // Past the end is clamped: reading there gives nothing and writing appends.
        h.current = std::min<std::uint64_t>(static_cast<std::uint64_t>(pos), h.size);
        return static_cast<std::int64_t>(h.current);
    }
    case VfsHandle::Kind::Stream: {
        h.opened = true; // an explicit position: no rewind on the first read
        const std::int64_t pos = h.stream->VfsSetFilePointer(offset, moveMethod);
        if (pos < 0)
            throw ZipFail("pvVfsSeek", systemErrorText(EINVAL, h.name));
        return pos;
    }
    case VfsHandle::Kind::File: {
        if (!h.writing)
            openFileForReading(h, "pvVfsSeek");
        const int whence = moveMethod == 0 ? SEEK_SET : moveMethod == 1 ? SEEK_CUR : SEEK_END;
        const off_t pos = ::lseek(h.fd, static_cast<off_t>(offset), whence);
        if (pos < 0)
            throw ZipFail("pvVfsSeek", systemErrorText(errno, h.name));
        return static_cast<std::int64_t>(pos);
    }
    case VfsHandle::Kind::None:
        break;
    }
    throw ZipFail("pvVfsSeek", systemErrorText(EBADF, h.name));
}

void pvVfsSetEof(VfsHandle& h, const std::string& meta) {
    switch (h.kind) {
    case VfsHandle::Kind::Array:
        if (h.array && h.current != h.size) {
            h.array->resize(static_cast<std::size_t>(h.current));
            h.size = h.current;
        }
        return;
    case VfsHandle::Kind::Stream:
        markStream(h);
        h.stream->VfsSetEndOfFile(meta);
        return;
    case VfsHandle::Kind::File: {
        if (endsWithColon(h.name) || h.folderOnly)
            return;
        const off_t pos = ::lseek(h.fd, 0, SEEK_CUR);
        if (pos < 0 || ::ftruncate(h.fd, pos) != 0)
            throw ZipFail("pvVfsSetEof", systemErrorText(errno, h.name));
        return;
    }
    case VfsHandle::Kind::None:
        return;
    }
}

void pvVfsCommit(VfsHandle& h) {
    if (h.kind != VfsHandle::Kind::File || h.tempName.empty())
        return;
    if (::fsync(h.fd) != 0)
        throw ZipFail("pvVfsCommit", systemErrorText(errno, h.name));
    ::close(h.fd);
    h.fd = -1;
    h.ownsFd = false;
    if (::renameat(h.dirFd, h.tempName.c_str(), h.dirFd, h.finalName.c_str()) != 0) {
        const int e = errno;
        throw ZipFail("pvVfsCommit", systemErrorText(e, h.name));
    }
    h.tempName.clear();
}

void pvVfsClose(VfsHandle& h) {
    if (h.ownsFd && h.fd >= 0)
        ::close(h.fd);
    if (!h.tempName.empty() && h.dirFd >= 0)
        ::unlinkat(h.dirFd, h.tempName.c_str(), 0);
    if (h.dirFd >= 0)
        ::close(h.dirFd);
    h.kind = VfsHandle::Kind::None;
    h.fd = -1;
    h.opened = false;
    h.ownsFd = false;
    h.stream.reset();
    h.array = nullptr;
    h.keep = ZipIo();
    h.data = nullptr;
    h.size = h.current = 0;
    h.fileData = {};
    h.hasFileData = false;
    h.name.clear();
    h.writing = false;
    h.dirFd = -1;
    h.tempName.clear();
    h.finalName.clear();
    h.folderOnly = false;
}

} // namespace sr::zip

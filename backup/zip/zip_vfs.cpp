/*
 * Gives byte arrays, user streams and files one handle with the same read, write, seek and set-end
 * calls, each switching on the handle's kind. Source files are opened, and streams rewound, only
 * at first use. A new file is written under a temporary name beside its final one; pvVfsCommit
 * renames it, and pvVfsClose removes it if that did not happen. VfsCommitBatch takes over many
 * finished files instead: add collects them, startSync and finishSync flush them, rename puts each
 * in place, and clear deletes what is left.
 */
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
constexpr std::size_t kReadAhead = 65536;      // file sources read at least this much at a time

// Names ending in a colon are not looked up on the disk by pvVfsOpen and are not truncated by
// pvVfsSetEof.
bool endsWithColon(const std::string& s) {
    return !s.empty() && s.back() == ':';
}

std::int64_t nowUnix() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// Makes up file data for sources without a directory entry; h.size must be set before the call.
void setMemoryData(VfsHandle& h) {
    h.fileData.attributes = kAttrArchive;
    h.fileData.lastWrite = nowUnix();
    h.fileData.size = h.size;
    h.hasFileData = true;
}

// Opens a uniquely named temporary file in dirFd beside finalName.
int openTemp(int dirFd, const std::string& finalName, std::string& tempName, unsigned mode = 0666) {
    // Shared by the threads of the process; relaxed order is enough, since the numbers only have
    // to differ.
    static std::atomic<unsigned> counter{0};
    static const std::string pid = std::to_string(::getpid()); // a clash after a fork is retried below
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Cutting the final name to 200 bytes leaves room for the additions within the usual limit
        // of 255 bytes.
        tempName = "." + finalName.substr(0, 200) + "." + pid + "." +
                   std::to_string(counter.fetch_add(1, std::memory_order_relaxed)) + ".tmp";
        // O_EXCL makes the call fail on a name already in use, so an existing file or link is not
        // opened by mistake.
        const int fd =
            ::openat(dirFd, tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        // Other errors would not go away with another name, so they go back to the caller in
        // errno.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Splits at the last separator: "a/b/c.txt" gives folder "a/b" and "c.txt", "/x" gives "/" and
// "x", and "x" gives an empty folder. A path ending in a separator returns an empty name, which
// pvVfsCreate takes as a folder without a file.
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

// Runs at the first read or seek and does nothing afterwards; step names the calling operation in
// the error.
void openFileForReading(VfsHandle& h, const char* step) {
    if (h.opened)
        return;
    const int stdFd = standardHandle(h.name);
    if (stdFd >= 0) {
        h.fd = stdFd;
        // A standard descriptor belongs to the process, so it is not closed with the handle.
        // Read-ahead also stays off for it, so no more is requested from it than the caller wants.
        h.ownsFd = false;
    } else {
        const int fd = ::open(nativePath(h.name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw ZipFail(step, systemErrorText(errno, h.name));
        h.fd = fd;
        h.ownsFd = true;
        h.readAhead = true;
        h.filePos = 0;
    }
    h.opened = true;
}

// Rewinds a stream once, at its first use. For sources this undoes the seek to the end with which
// pvVfsOpen measured the size; for targets it makes writing start at 0.
void markStream(VfsHandle& h) {
    if (h.opened)
        return;
    h.opened = true;
    h.stream->VfsSetFilePointer(0, 0);
}

} // namespace

// A handle that goes away during an error thus also removes its uncommitted temporary file.
VfsHandle::~VfsHandle() {
    pvVfsClose(*this);
}

void pvVfsOpen(const ZipIo& source, VfsHandle& h) {
    pvVfsClose(h);
    if (ByteArray* a = source.arrayRef()) {
        h.kind = VfsHandle::Kind::Array;
        // The caller's array is used in place, so it must outlive the handle's use of it.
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
        // Moving to the end yields the size; a negative answer counts as 0. The stream is left at
        // its end until markStream rewinds it.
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
            // A folder given as "dir/" is looked up as "dir"; the handle and the error text keep
            // the name as given.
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

void pvVfsCreate(const ZipIo& target, VfsHandle& h, unsigned mode) {
    pvVfsClose(h);
    h.writing = true;
    if (ByteArray* a = target.arrayRef()) {
        h.kind = VfsHandle::Kind::Array;
        h.array = a;
        h.data = a;
        // Existing content is kept and overwritten from position 0; pvVfsSetEof cuts off what
        // remains behind the last position.
        h.size = a->size();
        h.name = "[buffer]";
        return;
    }
    // Writing needs the caller's own array, and a target held as a copy offers none.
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
        // ownsFd is still false from the pvVfsClose above, so closing the handle leaves the
        // standard descriptor open.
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
    // The temporary file is created, renamed and removed through this descriptor, so all three act
    // on the same folder even if its path changes meanwhile.
    h.dirFd = ::open(folder.empty() ? "." : nativePath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (h.dirFd < 0)
        throw ZipFail("pvVfsCreate", systemErrorText(errno, *p));
    h.finalName = file;
    h.fd = openTemp(h.dirFd, file, h.tempName, mode);
    if (h.fd < 0) {
        // The last name tried may belong to a file of someone else; with the name cleared,
        // pvVfsClose does not delete it.
        h.tempName.clear();
        throw ZipFail("pvVfsCreate", systemErrorText(errno, *p));
    }
    h.ownsFd = true;
    h.opened = true;
}

namespace {

// Builds the path for messages and the handle's name; files and folders below the base are reached
// through descriptors instead. Base "out" with parts "a", "b" and n = 1 gives "out/a".
std::string shownBelow(const std::string& baseFolder, const std::vector<std::string>& parts, std::size_t n) {
    std::string shown = baseFolder;
    for (std::size_t i = 0; i < n; ++i)
        shown += (shown.empty() || isSeparator(shown.back()) ? "" : "/") + parts[i];
    return shown;
}

// Opens baseFolder (created if missing) and walks the first n parts below it, creating missing
// folders and never following a symbolic link. Returns the last folder's descriptor.
int walkBelow(const std::string& baseFolder, const std::vector<std::string>& parts, std::size_t n) {
    if (!baseFolder.empty())
        createFolderTree(baseFolder);
    // The base folder itself may be a symbolic link; O_NOFOLLOW applies only to the parts below
    // it.
    int dirFd =
        ::open(baseFolder.empty() ? "." : nativePath(baseFolder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        throw ZipFail("pvVfsCreate", systemErrorText(errno, baseFolder));
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& part = parts[i];
        // An existing entry is no error yet: the openat below finds out whether it is a real
        // folder.
        if (::mkdirat(dirFd, part.c_str(), 0777) != 0 && errno != EEXIST) {
            // close may change errno, so it is saved first.
            const int e = errno;
            ::close(dirFd);
            throw ZipFail("", systemErrorText(e, shownBelow(baseFolder, parts, i + 1)));
        }
        const int next = ::openat(dirFd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // The parent is closed on success and on failure alike, so the walk holds one descriptor
        // between steps.
        const int e = errno;
        ::close(dirFd);
        if (next < 0) {
            const std::string walked = shownBelow(baseFolder, parts, i + 1);
            // A plain file or a symbolic link stands where the folder should be.
            if (e == ENOTDIR || e == ELOOP)
                throw ZipFail("", "File already exists (" + walked + ")");
            throw ZipFail("", systemErrorText(e, walked));
        }
        dirFd = next;
    }
    return dirFd;
}

} // namespace

void pvVfsCreateBelow(const std::string& baseFolder, const std::vector<std::string>& parts, VfsHandle& h,
                      VfsCommitBatch* batch, unsigned mode) {
    pvVfsClose(h);
    h.writing = true;
    h.kind = VfsHandle::Kind::File;
    const std::string shown = shownBelow(baseFolder, parts, parts.size());
    h.name = shown;
    // The last part is the file name and the others are folders. With "a", "b" and an empty last
    // part, the folders a/b are made and no file.
    const std::size_t folders = parts.empty() ? 0 : parts.size() - 1;
    if (batch) {
        // The descriptor is borrowed from the batch, which may give it to other handles too, so
        // this handle must not close it.
        h.batchFolder = batch->folder(baseFolder, parts, h.dirFd);
        h.ownsDir = false;
    } else {
        h.dirFd = walkBelow(baseFolder, parts, folders);
    }
    if (parts.empty() || parts.back().empty()) {
        h.folderOnly = true;
        return;
    }
    h.finalName = parts.back();
    h.fd = openTemp(h.dirFd, h.finalName, h.tempName, mode);
    if (h.fd < 0) {
        h.tempName.clear();
        throw ZipFail("pvVfsCreate", systemErrorText(errno, shown));
    }
    h.ownsFd = true;
    h.opened = true;
    // Without a seek the write position is the end of the new file, so pvVfsSetEof can skip its
    // system calls. pvVfsSeek takes the mark away.
    h.appendOnly = true;
}

// May return fewer bytes than asked for before the end is reached; 0 for a nonzero count means the
// end. Callers that need a full block use vfsReadFull.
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
        // The stream's answer is checked because the caller advances by it; a negative or too
        // large count would corrupt its bookkeeping.
        if (n < 0 || static_cast<std::uint32_t>(n) > count)
            throw ZipFail("pvVfsRead", systemErrorText(EIO, h.name));
        return static_cast<std::uint32_t>(n);
    }
    case VfsHandle::Kind::File: {
        openFileForReading(h, "pvVfsRead");
        if (count == 0)
            return 0;
        // Buffered bytes are handed out first, even when they are fewer than requested, and the
        // caller gets the short count.
        if (h.readAhead && h.aheadPos < h.aheadLen) {
            const std::uint32_t n =
                static_cast<std::uint32_t>(std::min<std::size_t>(count, h.aheadLen - h.aheadPos));
            std::memcpy(dst, h.ahead.data() + h.aheadPos, n);
            h.aheadPos += n;
            return n;
        }
        // Small reads are served from a 64 KiB block to save system calls; larger ones go straight
        // into dst without the extra copy. A first read of 4 bytes may thus fetch 65536 and leave
        // aheadPos at 4.
        const bool fill = h.readAhead && count < kReadAhead;
        if (fill && h.ahead.empty())
            h.ahead.resize(kReadAhead);
        for (;;) {
            const ssize_t n = fill ? ::read(h.fd, h.ahead.data(), kReadAhead) : ::read(h.fd, dst, count);
            if (n >= 0 && h.readAhead) {
                h.filePos += n;
                if (!fill)
                    return static_cast<std::uint32_t>(n);
                h.aheadLen = static_cast<std::size_t>(n);
                const std::uint32_t k = static_cast<std::uint32_t>(std::min<std::size_t>(count, h.aheadLen));
                std::memcpy(dst, h.ahead.data(), k);
                h.aheadPos = k;
                return k;
            }
            if (n >= 0)
                return static_cast<std::uint32_t>(n);
            // Interrupted by a signal before anything was read, so the call is simply repeated.
            if (errno == EINTR)
                continue;
            // A broken pipe counts as the end of the input.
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

// A result below count means that the source ended, since the loop stops early only on a read of 0
// bytes.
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
        // While writing, h.size is the room in the array and not the amount written; pvVfsSetEof
        // trims the surplus at the end.
        if (needed > h.size) {
            std::uint64_t grown;
            if (needed > kArrayStep) {
                // Rounds up to whole steps: 20000000 bytes needed give two steps, 33554432.
                grown = (needed + kArrayStep - 1) / kArrayStep * kArrayStep;
            } else {
                // The next power of two above needed, and at least 8192: 10000 gives 16384. The
                // logarithm is defined because needed is greater than h.size and so at least 1.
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
        // A short count is an error here, so a cBufferStream whose block is full ends the write
        // with an I/O error.
        if (n != static_cast<std::int32_t>(count))
            throw ZipFail("pvVfsWrite", systemErrorText(EIO, h.name));
        return count;
    }
    case VfsHandle::Kind::File: {
        if (h.fd < 0)
            throw ZipFail("pvVfsWrite", systemErrorText(EBADF, h.name));
        std::uint32_t done = 0;
        // write may take only part of the bytes, so the rest is offered again until all are out.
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
        // Any method other than 0 and 1 counts from the end.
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
        markStream(h); // a relative move on a fresh handle counts from the start, as its data do
        const std::int64_t pos = h.stream->VfsSetFilePointer(offset, moveMethod);
        if (pos < 0)
            throw ZipFail("pvVfsSeek", systemErrorText(EINVAL, h.name));
        return pos;
    }
    case VfsHandle::Kind::File: {
        // A handle made for writing already has its descriptor; only sources are opened on demand.
        if (!h.writing)
            openFileForReading(h, "pvVfsSeek");
        // After a seek the position need not be the end of the file, so pvVfsSetEof has to
        // truncate from now on.
        h.appendOnly = false;
        if (h.readAhead && moveMethod != 2) {
            // Within the bytes read ahead: no system call.
            const std::int64_t aheadStart = h.filePos - static_cast<std::int64_t>(h.aheadLen);
            const std::int64_t logical = aheadStart + static_cast<std::int64_t>(h.aheadPos);
            std::int64_t target;
            if (moveMethod == 0)
                target = offset;
            else if (__builtin_add_overflow(logical, offset, &target))
                throw ZipFail("pvVfsSeek", systemErrorText(EINVAL, h.name));
            if (target >= aheadStart && target <= h.filePos) {
                h.aheadPos = static_cast<std::size_t>(target - aheadStart);
                return target;
            }
            offset = target;
            moveMethod = 0;
        }
        const int whence = moveMethod == 0 ? SEEK_SET : moveMethod == 1 ? SEEK_CUR : SEEK_END;
        const off_t pos = ::lseek(h.fd, static_cast<off_t>(offset), whence);
        if (pos < 0)
            throw ZipFail("pvVfsSeek", systemErrorText(errno, h.name));
        // The kernel's position has moved, so the buffered bytes are dropped and the next read
        // fetches new ones.
        h.aheadPos = h.aheadLen = 0;
        h.filePos = static_cast<std::int64_t>(pos);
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
        // After 10000 bytes written to an empty array its size is 16384, and this cuts it to
        // 10000. Arrays opened as a copy have no h.array and stay untouched.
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
        if (endsWithColon(h.name) || h.folderOnly || h.appendOnly)
            return;
        // The file ends at the current position, and whatever lies behind it is cut off.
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
    // Nothing to put in place: another kind of target, a standard descriptor, a folder, or a file
    // already committed or given to a batch.
    if (h.kind != VfsHandle::Kind::File || h.tempName.empty())
        return;
    // The flush comes before the rename; otherwise a crash could leave the final name on a file
    // whose data never reached the disk.
    if (::fsync(h.fd) != 0)
        throw ZipFail("pvVfsCommit", systemErrorText(errno, h.name));
    ::close(h.fd);
    h.fd = -1;
    h.ownsFd = false;
    // A rename within one folder replaces an existing file in a single step. If it fails, tempName
    // stays set and pvVfsClose removes the temporary file.
    if (::renameat(h.dirFd, h.tempName.c_str(), h.dirFd, h.finalName.c_str()) != 0) {
        const int e = errno;
        throw ZipFail("pvVfsCommit", systemErrorText(e, h.name));
    }
    h.tempName.clear();
}

VfsCommitBatch::~VfsCommitBatch() {
    // The thread uses the members of this object, and destroying a joinable std::thread ends the
    // program, so it is joined before clear touches the lists.
    if (m_syncThread.joinable())
        m_syncThread.join();
    clear();
}

// Until finishSync returns, the batch must not be changed: the thread walks m_items and m_dirs
// without a lock. A second call while the thread is unjoined does nothing.
void VfsCommitBatch::startSync() {
    if (m_syncThread.joinable() || m_items.empty())
        return;
    m_syncThread = std::thread([this] { sync(m_syncError); });
}

// Waits for the started thread, or flushes right here if there is none. In the second case error
// is written only on failure, so the caller should pass it in empty.
void VfsCommitBatch::finishSync(std::string& error) {
    if (m_syncThread.joinable()) {
        m_syncThread.join();
        error = std::move(m_syncError);
        m_syncError.clear();
    } else {
        sync(error);
    }
}

void VfsCommitBatch::add(VfsHandle& h, std::int32_t tag) {
    if (h.kind != VfsHandle::Kind::File || h.tempName.empty()) {
        m_items.push_back({kNoFolder, {}, {}, h.name, tag}); // nothing to rename: only its place in order
        return;
    }
    const int fd = h.fd;
    // Given up before the close, so that pvVfsClose cannot close the same number again after a
    // failure.
    h.fd = -1;
    h.ownsFd = false;
    // The kernel starts writing the file out now, so that the flush before the rename finds little left.
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    if (::close(fd) != 0)
        throw ZipFail("pvVfsCommit", systemErrorText(errno, h.name)); // the handle removes its temporary file
    std::size_t dir = h.batchFolder;
    // A folder from pvVfsCreate or an unbatched create belongs to the handle. If the batch already
    // holds the same folder, the handle keeps its own descriptor and closes it later.
    if (h.ownsDir) {
        dir = keep(h.dirFd);
        if (m_dirs[dir].fd == h.dirFd)
            h.dirFd = -1; // the batch holds it now
    }
    m_items.push_back({dir, std::move(h.tempName), std::move(h.finalName), h.name, tag});
    // A moved-from string may still hold text; cleared, it keeps pvVfsClose from deleting a file
    // that now belongs to the batch.
    h.tempName.clear();
}

// The index of a folder held by the batch: the one already held when it is the same folder, else fd
// itself becomes held.
std::size_t VfsCommitBatch::keep(int fd) {
    // Device and inode identify a folder whatever path led to it. On a match fd is not taken over,
    // so the caller still has to close it.
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw ZipFail("pvVfsCommit", systemErrorText(errno));
    for (std::size_t k = m_dirs.size(); k-- > 0;)
        if (m_dirs[k].dev == static_cast<std::uint64_t>(st.st_dev) &&
            m_dirs[k].ino == static_cast<std::uint64_t>(st.st_ino))
            return k;
    m_dirs.push_back({fd, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)});
    return m_dirs.size() - 1;
}

// Gives the folder for all parts but the last and walks each path only once: "a", "b", "f" use the
// key "a/b/". The key leaves out baseFolder, so one batch must serve a single base folder.
std::size_t VfsCommitBatch::folder(const std::string& baseFolder, const std::vector<std::string>& parts,
                                   int& fd) {
    const std::size_t n = parts.empty() ? 0 : parts.size() - 1;
    std::string key;
    for (std::size_t i = 0; i < n; ++i)
        key += parts[i] + '/';
    if (const auto it = m_byPath.find(key); it != m_byPath.end()) {
        fd = m_dirs[it->second].fd;
        return it->second;
    }
    const int opened = walkBelow(baseFolder, parts, n);
    std::size_t k;
    try {
        // If keep throws, nobody holds the new descriptor yet, so it is closed here.
        k = keep(opened);
    } catch (...) {
        ::close(opened);
        throw;
    }
    // The folder was already held under another descriptor, which makes the new one surplus.
    if (m_dirs[k].fd != opened)
        ::close(opened);
    m_byPath.emplace(std::move(key), k);
    fd = m_dirs[k].fd;
    return k;
}

// Flushes the files of the batch, each by itself (only what the extraction wrote, not the whole file
// system), before any of them is put in place.
void VfsCommitBatch::sync(std::string& error) {
    for (const Item& item : m_items) {
        if (item.dir == kNoFolder)
            continue;
        // The files were closed in add, so that a large batch does not use up descriptors; each is
        // reopened just for its flush, which a read-only descriptor allows.
        const int fd =
            ::openat(m_dirs[item.dir].fd, item.tempName.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        // The first failure ends the pass, and its text tells the caller that the batch is not
        // wholly on the disk.
        if (fd < 0 || ::fdatasync(fd) != 0) {
            error = systemErrorText(errno);
            if (fd >= 0)
                ::close(fd);
            return;
        }
        ::close(fd);
    }
}

// The folders that took renames, so that the files are found under their names after a crash.
void VfsCommitBatch::syncFolders() {
    for (const Dir& d : m_dirs)
        ::fsync(d.fd); // best effort: every file is already whole on the disk
}

void VfsCommitBatch::rename(Item& item) {
    if (item.dir == kNoFolder)
        return;
    const int dirFd = m_dirs[item.dir].fd;
    if (::renameat(dirFd, item.tempName.c_str(), dirFd, item.finalName.c_str()) != 0)
        throw ZipFail("pvVfsCommit", systemErrorText(errno, item.shown));
    // An empty temporary name marks the item as in place, so clear does not try to delete it.
    // After a failed rename the name remains and clear removes the file.
    item.tempName.clear();
}

void VfsCommitBatch::clear() {
    // Deleting goes through the folder descriptors, so it must come before they are closed.
    for (const Item& item : m_items)
        if (item.dir != kNoFolder && !item.tempName.empty())
            ::unlinkat(m_dirs[item.dir].fd, item.tempName.c_str(), 0);
    for (const Dir& d : m_dirs)
        ::close(d.fd);
    m_items.clear();
    m_dirs.clear();
    // The map holds indexes into m_dirs and would point nowhere once that list is empty.
    m_byPath.clear();
}

// Releases what the handle owns and returns it to its initial state, so it can be reused and a
// second call does no harm.
void pvVfsClose(VfsHandle& h) {
    if (h.ownsFd && h.fd >= 0)
        ::close(h.fd);
    // The name is still set only if the file was neither committed nor given to a batch. The
    // folder descriptor is needed here and is closed afterwards.
    if (!h.tempName.empty() && h.dirFd >= 0)
        ::unlinkat(h.dirFd, h.tempName.c_str(), 0);
    if (h.dirFd >= 0 && h.ownsDir)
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
    // pvVfsCreate relies on this default; only a create with a batch turns it off.
    h.ownsDir = true;
    h.batchFolder = 0;
    h.appendOnly = false;
    // The read-ahead buffer keeps its memory for the next file; with both counts at 0 its old
    // bytes are not handed out.
    h.aheadPos = h.aheadLen = 0;
    h.filePos = 0;
    h.readAhead = false;
}

} // namespace sr::zip

#pragma once
// The one small I/O layer the archive object reads and writes through: the same open, create, read,
// write, seek, set-end and close for files, byte arrays and stream objects. A file target is written
// under a temporary name beside it and put in place by pvVfsCommit; closing without a commit removes
// the temporary file and leaves whatever was there before. Failures throw ZipFail with the step's name.
// Called on the archive's thread.
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "backup/zip/zip_error.h"
#include "backup/zip/zip_fs.h"
#include "backup/zip/zip_io.h"

namespace sr::zip {

struct VfsHandle {
    enum class Kind { None, File, Array, Stream };
    Kind kind = Kind::None;
    int fd = -1;
    bool opened = false; // a file descriptor is open (or the stream has been rewound once)
    bool ownsFd = false;
    std::shared_ptr<IVfsStream> stream;
    ByteArray* array = nullptr;      // the caller's array (source or target)
    ZipIo keep;                      // holds a source's private copy alive
    const ByteArray* data = nullptr; // the bytes an array source reads
    std::uint64_t size = 0;          // array: its current (allocated) length
    std::uint64_t current = 0;       // array: next byte to read or write
    FileData fileData;
    bool hasFileData = false;
    std::string name; // the path, "[buffer]" or "[stream]"
    // file targets
    bool writing = false;
    int dirFd = -1;
    std::string tempName;  // inside dirFd
    std::string finalName; // inside dirFd
    bool folderOnly = false;
    bool ownsDir = true; // false: dirFd belongs to the commit batch (folder batchFolder)
    std::size_t batchFolder = 0;
    bool appendOnly = false; // a new temporary file written only at its end: its end is its size
    // file sources: bytes read ahead, so that headers and small entries cost no system call each
    std::vector<std::uint8_t> ahead;
    std::size_t aheadPos = 0, aheadLen = 0;
    std::int64_t filePos = 0; // the descriptor's position, after the bytes read ahead
    bool readAhead = false;

    VfsHandle() = default;
    VfsHandle(const VfsHandle&) = delete;
    VfsHandle& operator=(const VfsHandle&) = delete;
    ~VfsHandle();
};

// A source for reading (no file is opened until the first read or seek).
void pvVfsOpen(const ZipIo& source, VfsHandle& h);
// A target for writing. A path ending in "\" or "/" only creates the folder.
// A new file is created with `mode` (less the umask).
void pvVfsCreate(const ZipIo& target, VfsHandle& h, unsigned mode = 0666);
class VfsCommitBatch;
// A file target below baseFolder (created with its parents if missing) along the relative name parts;
// the parts are walked without following symbolic links, so the file cannot land outside baseFolder.
// An empty last part makes it a folder only. With a batch, the folders walked are kept open by it
// for the next files of the run.
void pvVfsCreateBelow(const std::string& baseFolder, const std::vector<std::string>& parts, VfsHandle& h,
                      VfsCommitBatch* batch = nullptr, unsigned mode = 0666);

std::uint32_t pvVfsRead(VfsHandle& h, std::uint8_t* dst, std::uint32_t count);
std::uint32_t pvVfsWrite(VfsHandle& h, const std::uint8_t* src, std::uint32_t count);
std::int64_t pvVfsSeek(VfsHandle& h, std::int64_t offset, int moveMethod);
void pvVfsSetEof(VfsHandle& h, const std::string& meta);
// Puts a file target in place (rename over the destination). Other kinds: nothing to do.
void pvVfsCommit(VfsHandle& h);

// Finished file targets waiting to be put in place together: their writing out starts as each is
// closed, one pass flushes them all (on a thread of its own while the next files are written), then
// the renames and a flush of their folders. Temporary files that were never put in place are removed
// when the batch goes.
class VfsCommitBatch {
public:
    static constexpr std::size_t kNoFolder = SIZE_MAX;
    struct Item {
        std::size_t dir = kNoFolder; // index into the batch's folders; none when nothing is renamed
        std::string tempName, finalName, shown;
        std::int32_t tag = -1; // the caller's
    };
    VfsCommitBatch() = default;
    VfsCommitBatch(const VfsCommitBatch&) = delete;
    VfsCommitBatch& operator=(const VfsCommitBatch&) = delete;
    ~VfsCommitBatch();

    // Closes the handle's file (a failing close fails here) and queues its rename; a handle without a
    // temporary file (a folder) only keeps its place in the order of the items.
    void add(VfsHandle& h, std::int32_t tag);
    bool empty() const { return m_items.empty(); }
    // Folders held open: the caller commits before this grows large.
    std::size_t folders() const { return m_dirs.size(); }
    // The open folder below baseFolder along all parts but the last, walked once per batch.
    std::size_t folder(const std::string& baseFolder, const std::vector<std::string>& parts, int& fd);
    // Starts the flush of the batch's files on a thread of its own, so that the next files can be
    // written meanwhile; nothing may be added after it.
    void startSync();
    std::size_t size() const { return m_items.size(); }
    // Flushes the batch's files (or waits for the flush started), then renames in order; done(tag)
    // or failed(tag, failure) per item.
    template <class Done, class Failed> void commit(Done done, Failed failed) {
        std::string syncError;
        finishSync(syncError);
        for (Item& item : m_items) {
            try {
                if (!syncError.empty())
                    throw ZipFail("pvVfsCommit", syncError + " (" + item.shown + ")");
                rename(item);
            } catch (const ZipFail& f) {
                failed(item.tag, f);
                continue;
            }
            done(item.tag);
        }
        syncFolders();
        clear();
    }

private:
    void sync(std::string& error);
    void syncFolders();
    void finishSync(std::string& error);
    void rename(Item& item);
    void clear();

    struct Dir {
        int fd;
        std::uint64_t dev, ino;
    };
    std::size_t keep(int fd);

    std::vector<Dir> m_dirs;
    std::vector<Item> m_items;
    std::unordered_map<std::string, std::size_t> m_byPath; // relative folder path -> m_dirs index
    std::thread m_syncThread; // reads only m_items and m_dirs, which stay unchanged until it is joined
    std::string m_syncError;
};
void pvVfsClose(VfsHandle& h);

// Reads until count bytes or the end; returns the bytes read.
std::uint32_t vfsReadFull(VfsHandle& h, std::uint8_t* dst, std::uint32_t count);

} // namespace sr::zip

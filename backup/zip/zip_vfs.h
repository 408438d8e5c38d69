#pragma once
// The one small I/O layer the archive object reads and writes through: the same open, create, read,
// write, seek, set-end and close for files, byte arrays and stream objects. A file target is written
// under a temporary name beside it and put in place by pvVfsCommit; closing without a commit removes
// the temporary file and leaves whatever was there before. Failures throw ZipFail with the step's name.
// Called on the archive's thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

    VfsHandle() = default;
    VfsHandle(const VfsHandle&) = delete;
    VfsHandle& operator=(const VfsHandle&) = delete;
    ~VfsHandle();
};

// A source for reading (no file is opened until the first read or seek).
void pvVfsOpen(const ZipIo& source, VfsHandle& h);
// A target for writing. A path ending in "\" or "/" only creates the folder.
void pvVfsCreate(const ZipIo& target, VfsHandle& h);
// A file target below baseFolder (created with its parents if missing) along the relative name parts;
// the parts are walked without following symbolic links, so the file cannot land outside baseFolder.
// An empty last part makes it a folder only.
void pvVfsCreateBelow(const std::string& baseFolder, const std::vector<std::string>& parts, VfsHandle& h);

std::uint32_t pvVfsRead(VfsHandle& h, std::uint8_t* dst, std::uint32_t count);
std::uint32_t pvVfsWrite(VfsHandle& h, const std::uint8_t* src, std::uint32_t count);
std::int64_t pvVfsSeek(VfsHandle& h, std::int64_t offset, int moveMethod);
void pvVfsSetEof(VfsHandle& h, const std::string& meta);
// Puts a file target in place (rename over the destination). Other kinds: nothing to do.
void pvVfsCommit(VfsHandle& h);
void pvVfsClose(VfsHandle& h);

// Reads until count bytes or the end; returns the bytes read.
std::uint32_t vfsReadFull(VfsHandle& h, std::uint8_t* dst, std::uint32_t count);

} // namespace sr::zip

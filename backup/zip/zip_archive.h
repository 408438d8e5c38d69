#pragma once
// cZipArchive: the program's own ZIP reader and writer. It queues files and writes them into a new
// archive (stored or deflated, ZIP64 and UTF-8 names when needed), or opens an archive, lists its
// entries and extracts them with a CRC check. Sources and targets are paths, byte arrays or stream
// objects (ZipIo). Errors are reported through LastError and the Error event, never thrown (except
// for a password, which this build cannot use).
//
// UI thread (or any one thread per object): every member runs on the caller's thread and raises its
// events (ZipEvents, given with SetEvents) synchronously from inside the running member. Extraction never
// writes outside the output folder, and an extracted file replaces its destination only after its CRC
// matched.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "backup/zip/zip_io.h"
#include "backup/zip/zip_time.h"

namespace sr::zip {

struct VfsHandle;
struct DeflatedEntry;
struct Decompressor;

struct ZipEntry {
    std::string FileName;        // "\" between folders; a name ending in "\" is a folder entry
    std::int32_t Attributes = 0; // 16 folder, 32 archive
    std::uint32_t Crc32 = 0;
    std::int64_t Size = 0;
    std::int64_t CompressedSize = 0;
    std::string Comment;
    ZipDateTime LastModified; // local time
    std::int32_t Method = 0;  // 0 stored, 8 deflate
    std::int64_t Offset = 0;  // of the local header; -1: not written
    std::int32_t Flags = 0;   // 2048: UTF-8 name and comment; 1: encrypted
    std::vector<std::uint8_t> Extra;
    ZipIo Source;            // writing only
    std::int32_t Level = -1; // negative: the archive's level
};

// One FileInfo field: empty, text, number or date-time.
using ZipValue =
    std::variant<std::monostate, std::string, std::int32_t, std::uint32_t, std::int64_t, ZipDateTime>;

struct ZipInfo {
    ZipValue value;             // InfoIdx 0 to 9
    std::vector<ZipValue> list; // InfoIdx below 0: the ten fields in index order
    bool isEmpty() const { return std::holds_alternative<std::monostate>(value) && list.empty(); }
};

// Which entries Extract takes: all (empty), a name pattern, a list of truth values by index, or one index.
class ZipFilter {
public:
    ZipFilter() = default;
    ZipFilter(std::string pattern) : m_v(std::move(pattern)) {}
    ZipFilter(const char* pattern) : m_v(std::string(pattern)) {}
    ZipFilter(std::vector<bool> selected) : m_v(std::move(selected)) {}
    ZipFilter(std::int32_t index) : m_v(index) {}
    const std::string* pattern() const { return std::get_if<std::string>(&m_v); }
    const std::vector<bool>* selection() const { return std::get_if<std::vector<bool>>(&m_v); }
    const std::int32_t* index() const { return std::get_if<std::int32_t>(&m_v); }

private:
    std::variant<std::monostate, std::string, std::vector<bool>, std::int32_t> m_v;
};

inline constexpr std::int32_t kUseAlways = -1;
inline constexpr std::int32_t kUseAsNeeded = -2; // UseUtf8
inline constexpr std::int32_t kZip64Never = 0;   // UseZip64; any other value but -1: as needed

// The archive's events, implemented by its user. Arguments passed by reference are read back after the
// call returns: a Cancel set ends the running operation, a SkipFile set leaves the entry out.
class ZipEvents {
public:
    virtual ~ZipEvents() = default;
    virtual void Progress(std::int32_t FileIdx, std::int64_t Current, std::int64_t total, bool& Cancel) = 0;
    virtual void Error(std::int32_t FileIdx, std::string& Source, std::string& Description, bool& Cancel) = 0;
    virtual void BeforeCompress(std::int32_t FileIdx, std::int32_t& Level, bool& SkipFile, bool& Cancel) = 0;
    // False when BeforeCompress leaves every level and entry as they are: large entries may then be
    // deflated ahead of their turn.
    virtual bool HandlesBeforeCompress() const = 0;
    virtual void BeforeExtract(std::int32_t FileIdx, ZipIo& File, bool& SkipFile, bool& Cancel) = 0;
    virtual void ExtractComplete(std::int32_t FileIdx, const ZipIo& File) = 0;
};

class cZipArchive {
public:
    cZipArchive();
    ~cZipArchive();

    std::string SemVersion() const { return "0.3.0"; }
    std::string ThunkBuildDate() const;
    const std::string& LastError() const { return m_lastError; }
    void SetLastError(std::string text) { m_lastError = std::move(text); }
    std::int32_t FileCount() const { return m_fileCount; }
    void SetFileCount(std::int32_t count);
    ZipInfo FileInfo(std::int32_t fileIdx, std::int32_t infoIdx) const;
    ZipInfo FileInfo(std::string_view fileName, std::int32_t infoIdx) const;
    std::int32_t CodePage() const { return m_codePage; }
    void SetCodePage(std::int32_t codePage) { m_codePage = codePage; }
    const std::string& Comment() const { return m_comment; }
    // The opened archive has no readable central directory (cut short, or damaged): its entries were
    // found by a scan of their local headers and some may be missing.
    bool FoundByScan() const { return m_foundByScan; }

    bool AddFile(const ZipIo& File, const std::string& Name = {}, const std::string& Comment = {},
                 const std::string& Password = {}, double EncrStrength = 0, std::int32_t Level = -1);
    bool AddFromFolder(const std::string& sFolderAndMask, bool Recursive = false,
                       const std::string& TargetFolder = {}, bool IncludeEmptyFolders = false,
                       const std::string& Password = {}, double EncrStrength = 0, std::int32_t Level = -1);
    bool CompressArchive(const ZipIo& ArchiveFile, const std::string& Comment = {}, std::int32_t Level = 6,
                         std::int32_t UseUtf8 = kUseAsNeeded, std::int32_t UseZip64 = kUseAsNeeded);
    bool OpenArchive(const ZipIo& ArchiveFile);
    bool Extract(const ZipIo& OutputTarget, const ZipFilter& Filter = {}, const std::string& Password = {});

    std::uint32_t CalcCrc32Array(const std::vector<std::uint8_t>& baData) const;
    void CalcCrc32Ptr(const void* lPtr, std::size_t lSize, std::uint32_t& lCrc32) const;
    std::vector<std::uint8_t> ToUtf8Array(const std::string& sText) const;
    std::string FromUtf8Array(const std::vector<std::uint8_t>& baText) const;

    // The permission bits of a new archive file (less the umask).
    unsigned ArchiveMode = 0666;
    // The permission bits of the files Extract writes (less the umask), from their first byte on.
    unsigned ExtractMode = 0666;

    // Who hears the events from now on (not owned; nullptr: nobody).
    void SetEvents(ZipEvents* events) { m_events = events; }

    // The entry table (the first FileCount entries), for the component's own tests and tools.
    const std::vector<ZipEntry>& entries() const { return m_entries; }

private:
    bool pvSetError(const std::string& source, const std::string& description, bool canContinue);
    // `site` is "Member (path)"; the class name goes before it.
    bool reportFailure(const std::string& site, const std::string& stepSource, const std::string& description,
                       bool canContinue);
    bool raiseProgress(std::int64_t current, std::int64_t total);

    std::string textToBytes(std::string_view text, std::int32_t codePage) const;
    std::string bytesToText(std::string_view bytes, std::int32_t codePage) const;
    std::int32_t entryCodePage(const ZipEntry& e) const;
    std::int32_t findIndex(std::string_view fileName) const;

    void pvEnumFiles(const std::string& folder, const std::string& mask, bool folders,
                     std::vector<std::string>& out);
    void writeEntry(VfsHandle& archive, ZipEntry& e, std::int32_t level, std::int32_t useUtf8,
                    std::int32_t useZip64, int& versionNeeded, DeflatedEntry* pre);
    void writeCentralDirectory(VfsHandle& archive, const std::string& comment, std::int32_t useZip64,
                               int versionNeeded);
    struct Span {
        std::uint64_t start, end;
        std::int32_t index;
    };
    bool readArchive(VfsHandle& h, std::vector<ZipEntry>& entries, std::string& comment,
                     std::vector<std::uint64_t>& limits);
    bool checkSpans(std::vector<Span>& spans, std::uint64_t cdOffset, std::vector<std::uint64_t>& limits);
    bool sequentialScan(VfsHandle& h, std::uint64_t size, std::vector<ZipEntry>& entries);
    bool pvLoadFileInfo(VfsHandle& h, const std::uint8_t* header, bool central, ZipEntry& e,
                        std::int32_t number, std::uint64_t archiveSize);
    struct ExtractRun;
    struct PendingFiles;
    void extractEntry(VfsHandle& archive, std::int32_t i, const ZipIo& outputTarget,
                      const std::string& outFolder, const std::string& outName, ExtractRun& run);
    void commitPending(PendingFiles& pending, bool& extracted);
    void commitAll(ExtractRun& run);
    void rotatePending(ExtractRun& run);

    ZipEvents* m_events = nullptr;
    std::string m_lastError;
    bool m_cancel = false;
    std::int32_t m_fileCount = 0;
    std::vector<ZipEntry> m_entries;
    std::int32_t m_currentIndex = -1;
    std::int32_t m_codePage = 1;
    std::string m_comment;
    ZipIo m_archiveSource;
    std::vector<std::uint8_t> m_block; // extraction's input block
    std::unique_ptr<Decompressor> m_decompressor;
    std::vector<std::uint64_t> m_dataLimits; // by entry: where the next entry (or the directory) starts
    bool m_haveArchive = false;
    bool m_foundByScan = false;
};

} // namespace sr::zip

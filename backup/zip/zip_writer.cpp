// Queuing entries and writing them into a new archive.
#include <sys/stat.h>

#include <algorithm>
#include <deque>
#include <new>
#include <set>

#include "backup/zip/zip_archive.h"
#include "backup/zip/zip_bytes.h"
#include "backup/zip/zip_engine.h"
#include "backup/zip/zip_error.h"
#include "backup/zip/zip_parallel.h"
#include "backup/zip/zip_paths.h"
#include "backup/zip/zip_pattern.h"
#include "backup/zip/zip_text.h"
#include "backup/zip/zip_vfs.h"
#include "platform/error/vb_error.h"

namespace sr::zip {

namespace {

// The size of each read and write of entry data, and so the step at which progress is raised while
// data is read.
constexpr std::uint32_t kBlock = 65536;
// Entries deflated ahead on workers: big enough to be worth a task, small enough to hold in memory.
constexpr std::uint64_t kParallelMin = 256u << 10;
constexpr std::uint64_t kParallelMax = 256u << 20;
// Handed to the DeflatePool. It is twice kParallelMax, so two entries of the largest accepted size
// add up to it exactly.
constexpr std::uint64_t kParallelBudget = 512u << 20;
// The highest value of a 32-bit size or offset field. A field of all ones also tells readers to
// look in the Zip64 records.
constexpr std::uint64_t kMax32 = 0xFFFFFFFFull;

// Thrown to leave writeEntry from any depth when raiseProgress asks to stop. It does not derive
// from std::exception, so CompressArchive's handlers for failures do not catch it and a cancel is
// not offered to reportFailure.
struct UserCancelled {};

// Length fields in the ZIP records are 16 bits wide. The limit here is tighter: 32767 passes,
// 32768 throws, so the narrowing writes that follow cannot cut a length short.
void checkLength(std::size_t n) {
    if (n > 32767)
        throw ZipFail("", "Overflow");
}

bool isPlainAscii(std::string_view s) {
    // The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass
    // as below 0x80. An empty string counts as plain.
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// An entry with a UTF-8 name is marked as made on Unix, as Linux tools write such names: unzip and
// bsdtar otherwise run names from MS-DOS hosts through code page 437 in spite of the UTF-8 flag.
bool unixHost(const ZipEntry& e) {
    return (e.Flags & 2048) != 0;
}

// The high byte is the host (3 is Unix, 0 is MS-DOS) and the low byte the format version, 45 for
// 4.5. A flagged entry gives 0x032D, the others 0x002D.
std::uint32_t madeBy(const ZipEntry& e) {
    return unixHost(e) ? (3u << 8) | 45u : 45u;
}

// A Unix host's tools take the file mode from the upper half; the lower half keeps the DOS attributes.
std::uint32_t externalAttributes(const ZipEntry& e) {
    // An upper half that is already filled is kept as it is. Otherwise a mode is made up from the
    // DOS bits: a plain file with attributes 0x20 becomes 0x81A40020, that is 0100644 above 0x20.
    // The file's real permissions are not looked up.
    const std::uint32_t dos = static_cast<std::uint32_t>(e.Attributes);
    if (!unixHost(e) || (dos >> 16) != 0)
        return dos;
    std::uint32_t mode;
    if (dos & (kAttrDirectory | kAttrVolume))
        mode = 0040755;
    else
        mode = (dos & kAttrReadOnly) ? 0100444 : 0100644;
    return (mode << 16) | dos;
}

// The fields of a local header that change between its two writings. writeEntry fills in
// provisional values first and the final ones once the data is out; zip64 must stay the same for
// both, because it decides the header's length.
struct LocalHeader {
    int version = 20;
    std::uint32_t flags = 0;
    int method = 8;
    std::uint16_t dosTime = 0, dosDate = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressed = 0, size = 0;
    bool zip64 = false;
};

// Writes the header at the archive's current position. Its length is 30 bytes plus name and extra,
// plus 20 with zip64: the 7-byte name "a/b.txt" without extra takes 37 bytes, or 57. writeEntry
// calls this again over the first header, so name, extra and zip64 must match the first call or
// the entry's data would be overwritten.
void writeLocalHeader(VfsHandle& archive, const LocalHeader& lh, const std::string& name,
                      const std::vector<std::uint8_t>& extra) {
    checkLength(name.size());
    checkLength(extra.size() + (lh.zip64 ? 20 : 0));
    RecordWriter w;
    w.u32(0x04034b50);
    w.u16(static_cast<std::uint32_t>(lh.version));
    w.u16(lh.flags);
    w.u16(static_cast<std::uint32_t>(lh.method));
    w.u16(lh.dosTime);
    w.u16(lh.dosDate);
    w.u32(lh.crc);
    // With zip64 both 32-bit sizes hold the all-ones marker, even for small values, and the real
    // ones follow in the extra block.
    w.u32(lh.zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(lh.compressed));
    w.u32(lh.zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(lh.size));
    w.u16(static_cast<std::uint32_t>(name.size()));
    w.u16(static_cast<std::uint32_t>((lh.zip64 ? 20 : 0) + extra.size()));
    w.raw(name);
    // Two bytes of id, two of length and two 8-byte values make the 20 bytes counted above. The
    // format wants the original size before the compressed one.
    if (lh.zip64) {
        w.u16(1);
        w.u16(16);
        w.u64(lh.size);
        w.u64(lh.compressed);
    }
    w.raw(extra);
    pvVfsWrite(archive, w.bytes.data(), static_cast<std::uint32_t>(w.bytes.size()));
}

} // namespace

// Queues one entry; the data itself is read later, when writeEntry opens e.Source. A source that
// cannot be described is reported and gives false with nothing queued, while a password throws
// VbError instead of returning.
bool cZipArchive::AddFile(const ZipIo& File, const std::string& Name, const std::string& Comment,
                          const std::string& Password, double /*EncrStrength*/, std::int32_t Level) {
    pvSetError("", "", false);
    ZipEntry e;
    try {
        VfsHandle h;
        pvVfsOpen(File, h);
        e.FileName = !Name.empty() ? Name : afterLastSeparator(h.name);
        // The name decides what the entry is, not the source: a trailing separator makes it a
        // folder of size 0, whatever the source holds.
        if (!endsWithSeparator(e.FileName)) {
            e.Size = static_cast<std::int64_t>(h.fileData.size);
            e.Attributes = static_cast<std::int32_t>(h.fileData.attributes);
        } else {
            e.Size = 0;
            e.Attributes = kAttrDirectory;
        }
        e.Comment = Comment;
        e.LastModified = localFromUnix(h.fileData.lastWrite);
        // An array belongs to the caller, who may change it before CompressArchive runs, so its
        // bytes are copied now.
        e.Source = File.arrayRef() ? ZipIo::copyOf(*File.arrayRef()) : File;
        e.Level = Level;
    } catch (const ZipFail& f) {
        reportFailure("AddFile (backup/zip/zip_writer.cpp)", f.source(), f.what(), false);
        return false;
    } catch (const std::exception& ex) {
        reportFailure("AddFile (backup/zip/zip_writer.cpp)", "", describeFailure(ex), false);
        return false;
    }
    if (!Password.empty())
        throw VbError(err::kInvalidCall, "Crypto not compiled (ZIP_CRYPTO = 1)");
    // m_fileCount is the true number of entries. Trimming the vector to it first makes the new
    // entry land at index m_fileCount, even if the vector held more elements.
    m_entries.resize(static_cast<std::size_t>(m_fileCount));
    m_entries.push_back(std::move(e));
    ++m_fileCount;
    return true;
}

// Appends full paths to out without clearing it. The folders flag picks either subfolders or
// files, and the mask is tested against the bare name.
void cZipArchive::pvEnumFiles(const std::string& folder, const std::string& mask, bool folders,
                              std::vector<std::string>& out) {
    std::vector<DirItem> items;
    const int err = listFolder(folder, items);
    // A folder that does not exist yields no names and is no error; other listing errors end the
    // caller's walk.
    if (err == ENOENT)
        return;
    if (err != 0)
        throw ZipFail("pvEnumFiles", systemErrorText(err, nativeJoin(folder, "*.*")));
    for (const DirItem& item : items) {
        if (item.isFolder != folders)
            continue;
        if (!fileSpecMatch(item.name, mask))
            continue;
        out.push_back(nativeJoin(folder, item.name));
    }
}

// Walks the folders breadth first and queues each match through AddFile. A file that AddFile
// refuses is passed over and the walk goes on. After a failure in the walk itself, what was queued
// before stays queued, and the result is still true if there was any.
bool cZipArchive::AddFromFolder(const std::string& sFolderAndMask, bool Recursive,
                                const std::string& TargetFolder, bool IncludeEmptyFolders,
                                const std::string& Password, double EncrStrength, std::int32_t Level) {
    pvSetError("", "", false);
    std::string base;
    std::string mask = sFolderAndMask;
    for (std::size_t i = sFolderAndMask.size(); i-- > 0;) {
        if (isSeparator(sFolderAndMask[i])) {
            base = sFolderAndMask.substr(0, i);
            mask = sFolderAndMask.substr(i + 1);
            if (base.empty())
                base = "/";
            break;
        }
    }
    // Turns a found path into the name below base, with backslashes: for base "/data",
    // "/data/sub/a.txt" becomes "sub\a.txt". Separators left at the front are removed, so the name
    // is relative. The record writers turn the backslashes back into slashes.
    auto relative = [&](const std::string& full) {
        std::string rel = full;
        if (!base.empty() && full.compare(0, base.size(), base) == 0) {
            rel = full.substr(base.size());
            while (!rel.empty() && isSeparator(rel.front()))
                rel.erase(0, 1);
        }
        return ReplaceText(rel, "/", "\\");
    };
    bool any = false;
    std::set<std::pair<dev_t, ino_t>> seen; // a folder reached twice through links is walked once
    try {
        std::deque<std::string> queue{base};
        while (!queue.empty()) {
            const std::string folder = queue.front();
            queue.pop_front();
            struct stat st {};
            // stat follows links, so a link back to a parent folder has that folder's device and
            // inode, and the walk ends there instead of looping. If stat fails, the folder is
            // still passed to pvEnumFiles, which decides what the error means.
            if (::stat(nativePath(folder.empty() ? "." : folder).c_str(), &st) == 0 &&
                !seen.insert({st.st_dev, st.st_ino}).second)
                continue;
            std::vector<std::string> files;
            pvEnumFiles(folder, mask, false, files);
            bool queuedHere = false;
            for (const std::string& f : files) {
                if (AddFile(f, pathJoin(TargetFolder, relative(f)), "", Password, EncrStrength, Level)) {
                    any = true;
                    queuedHere = true;
                }
            }
            // Empty here means that no file directly in this folder was queued; it may still have
            // subfolders or files the mask left out. The backslash added to the name makes AddFile
            // treat it as a folder. An empty joined name has nothing to record and is left out.
            if (IncludeEmptyFolders && !queuedHere) {
                const std::string joined = pathJoin(TargetFolder, relative(folder));
                if (!joined.empty() && AddFile((folder.empty() ? std::string(".") : folder) + "/",
                                               joined + "\\", "", Password, EncrStrength, Level))
                    any = true;
            }
            if (Recursive) {
                std::vector<std::string> subs;
                // The caller's mask is for files only, so "*.txt" still descends into folders
                // whose names do not match it.
                pvEnumFiles(folder, "*.*", true, subs);
                queue.insert(queue.end(), subs.begin(), subs.end());
            }
        }
    } catch (const ZipFail& f) {
        reportFailure("AddFromFolder (backup/zip/zip_writer.cpp)", f.source(), f.what(), false);
    } catch (const std::exception& ex) {
        reportFailure("AddFromFolder (backup/zip/zip_writer.cpp)", "", describeFailure(ex), false);
    }
    return any;
}

// Writes one entry at the archive's current position, which the caller must have stored in
// e.Offset. A provisional header goes first, then the data, then the header again with the final
// CRC, sizes and method. It leaves the archive positioned after the data. On a throw the position
// is anywhere within the entry, and the caller has to go back.
void cZipArchive::writeEntry(VfsHandle& archive, ZipEntry& e, std::int32_t level, std::int32_t useUtf8,
                             std::int32_t useZip64, int& versionNeeded, DeflatedEntry* pre) {
    const ZipEngine& engine = zipEngine();
    VfsHandle src;
    pvVfsOpen(e.Source, src);

    LocalHeader lh;
    toDos(e.LastModified, lh.dosTime, lh.dosDate);
    lh.crc = 0xFFFFFFFFu;
    if (useUtf8 == kUseAlways)
        lh.flags = 2048;
    else if (useUtf8 == kUseAsNeeded)
        lh.flags = isPlainAscii(e.FileName) ? 0 : 2048; // other tools read unflagged names as code page 437
    // Stored before the name is converted, because entryCodePage takes the entry.
    // writeCentralDirectory later reads the same flags for its record and for the host byte.
    e.Flags = static_cast<std::int32_t>(lh.flags);
    const std::string name = textToBytes(ReplaceText(e.FileName, "\\", "/"), entryCodePage(e));
    // Decided from the size known when the entry was queued, since the header's length is fixed
    // before any data is read. A 5 GB file gets the Zip64 block here, or fails at once under
    // kZip64Never.
    lh.zip64 = useZip64 == kUseAlways || static_cast<std::uint64_t>(e.Size) > kMax32;
    if (lh.zip64 && useZip64 == kZip64Never)
        throw ZipFail("", "Missing Zip64 extension above 4GB limit");
    if (lh.zip64)
        lh.version = 45;
    // Reserves the space. The CRC, sizes and method in this first copy are placeholders until the
    // data has been written.
    writeLocalHeader(archive, lh, name, e.Extra);
    // A seek by 0 from the current position (method 1) only reports where the archive stands.
    // Storing after a failed attempt to shrink the data restarts from here.
    const std::int64_t dataStart = pvVfsSeek(archive, 0, 1);

    std::uint32_t crc = 0xFFFFFFFFu;
    std::uint64_t current = 0, compressed = 0;
    int method = 8, version = 20;
    if (e.Attributes & (kAttrDirectory | kAttrVolume)) {
        // A folder has no data; it is marked stored, as other tools refuse a deflated entry of 0 bytes.
        method = 0;
    } else if (pre && !pre->stored) {
        // Deflated ahead on a worker: only the writing is left.
        std::size_t at = 0;
        while (at < pre->data.size()) {
            const std::uint32_t n =
                static_cast<std::uint32_t>(std::min<std::size_t>(kBlock, pre->data.size() - at));
            pvVfsWrite(archive, pre->data.data() + at, n);
            at += n;
        }
        // pre->crc is in the running form, not yet complemented, like the crc of the other
        // branches; the complement is taken once for all of them below.
        crc = pre->crc;
        current = pre->size;
        compressed = pre->data.size();
        // A true result from raiseProgress means that the user wants to stop.
        if (raiseProgress(static_cast<std::int64_t>(current), e.Size))
            throw UserCancelled{};
        if (compressed == 0 && current == 0) {
            method = 0;
            version = 10;
        }
    } else {
        // Two buffers, because the compressor must be told which block is the last and that shows
        // only when the next read returns nothing. 150000 bytes go in as 65536, 65536 and 18928,
        // the third marked final. An empty source still makes one pass, with no input and the
        // final mark.
        std::vector<std::uint8_t> input(kBlock), ahead(kBlock);
        if (pre) // a worker found the data incompressible: store it
            level = 0;
        if (level > 0) {
            std::unique_ptr<Compressor> comp = DeflateInit(engine);
            if (!comp)
                throw ZipFail("", "Cannot init deflate compressor");
            const LevelSettings ls = levelSettings(level);
            std::uint32_t aheadLen = vfsReadFull(src, ahead.data(), kBlock);
            for (;;) {
                std::swap(input, ahead);
                const std::uint32_t inLen = aheadLen;
                aheadLen = inLen ? vfsReadFull(src, ahead.data(), kBlock) : 0;
                DeflateParams p = deflateParams(ls, input.data(), inLen, aheadLen == 0);
                if (!DeflateBlock(*comp, p, crc, level))
                    throw ZipFail("", "Error compressing");
                if (!p.output.empty())
                    pvVfsWrite(archive, p.output.data(), static_cast<std::uint32_t>(p.output.size()));
                current += inLen;
                compressed += p.output.size();
                e.CompressedSize = static_cast<std::int64_t>(compressed);
                if (raiseProgress(static_cast<std::int64_t>(current), e.Size))
                    throw UserCancelled{};
                if (p.final)
                    break;
            }
            DeflateFree(comp);
            // Nothing in and nothing out: the entry is marked stored, which needs only version
            // 1.0.
            if (compressed == 0 && current == 0) {
                method = 0;
                version = 10;
            }
        }
        // 1000 bytes that deflate to 1005 are stored, while a tie at 1000 stays deflated. The
        // source is read a second time, so it must allow a seek to its start. The stored bytes
        // overwrite the deflated ones; what sticks out behind them is overwritten by the next
        // records or cut off by pvVfsSetEof.
        if (compressed > current || level == 0) {
            // Stored: the data did not get smaller (or level 0 asks for it).
            pvVfsSeek(src, 0, 0);
            pvVfsSeek(archive, dataStart, 0);
            method = 0;
            version = 10;
            crc = 0xFFFFFFFFu;
            current = compressed = 0;
            for (;;) {
                // Raised before each read, so the last call, ahead of the read that returns 0,
                // reports the full size.
                if (raiseProgress(static_cast<std::int64_t>(current), e.Size))
                    throw UserCancelled{};
                const std::uint32_t n = vfsReadFull(src, input.data(), kBlock);
                if (n == 0)
                    break;
                Crc32Update(engine, input.data(), n, crc);
                pvVfsWrite(archive, input.data(), n);
                current += n;
                compressed += n;
            }
        }
    }
    pvVfsClose(src);
    // The CRC runs from all ones and is complemented at the end, so a folder or an empty file gets
    // 0.
    e.Crc32 = ~crc;
    // The count of bytes really read replaces the size noted when queuing, as the file may have
    // changed since. The central directory uses these values.
    e.Size = static_cast<std::int64_t>(current);
    e.CompressedSize = static_cast<std::int64_t>(compressed);
    e.Method = method;
    if (!lh.zip64 && (current > kMax32 || compressed > kMax32)) {
        // The header was written in the short form and cannot grow in place.
        throw ZipFail("", "Missing Zip64 extension above 4GB limit");
    }
    lh.version = lh.zip64 ? 45 : version;
    lh.method = method;
    lh.crc = e.Crc32;
    lh.size = current;
    lh.compressed = compressed;
    // The final header overwrites the provisional one at e.Offset, then the position returns to
    // the end of the data, where the next entry or the central directory starts.
    const std::int64_t end = pvVfsSeek(archive, 0, 1);
    pvVfsSeek(archive, e.Offset, 0);
    writeLocalHeader(archive, lh, name, e.Extra);
    pvVfsSeek(archive, end, 0);
    versionNeeded = std::max(versionNeeded, lh.version);
}

// Writes a record for each entry with an Offset of 0 or more, then the end records. It must run
// after all entries, with the archive positioned behind the last one, because that position is
// recorded as the directory's start.
void cZipArchive::writeCentralDirectory(VfsHandle& archive, const std::string& comment, std::int32_t useZip64,
                                        int versionNeeded) {
    const std::uint64_t start = static_cast<std::uint64_t>(pvVfsSeek(archive, 0, 1));
    std::uint64_t count = 0;
    for (std::int32_t i = 0; i < m_fileCount; ++i) {
        ZipEntry& e = m_entries[static_cast<std::size_t>(i)];
        // Skipped and failed entries carry -1 and are left out of both the directory and the
        // count.
        if (e.Offset < 0)
            continue;
        m_currentIndex = i;
        const std::uint64_t size = static_cast<std::uint64_t>(e.Size);
        const std::uint64_t comp = static_cast<std::uint64_t>(e.CompressedSize);
        const std::uint64_t offset = static_cast<std::uint64_t>(e.Offset);
        const bool z = useZip64 == kUseAlways || size > kMax32 || comp > kMax32 || offset > kMax32;
        if (z && useZip64 == kZip64Never)
            throw ZipFail("", "Missing Zip64 extension above 4GB limit");
        // versionNeeded comes in as the highest version among the written entries, not this
        // entry's own. Once raised to 45 it stays so for the records that follow.
        if (z)
            versionNeeded = 45;
        const std::int32_t cp = entryCodePage(e);
        // The same conversion as in writeEntry, so that the name's bytes agree in both headers.
        const std::string name = textToBytes(ReplaceText(e.FileName, "\\", "/"), cp);
        const std::string entryComment = textToBytes(e.Comment, cp);
        RecordWriter extra;
        if (z) {
            // Unlike the local header, this block holds just the values too large for their 32-bit
            // field, in the fixed order size, compressed size, offset. A small file at offset 5 GB
            // has k = 1: a length of 8 and the offset alone.
            const int k = (size > kMax32) + (comp > kMax32) + (offset > kMax32);
            extra.u16(1);
            extra.u16(static_cast<std::uint32_t>(8 * k));
            if (size > kMax32)
                extra.u64(size);
            if (comp > kMax32)
                extra.u64(comp);
            if (offset > kMax32)
                extra.u64(offset);
        }
        extra.raw(e.Extra);
        checkLength(name.size());
        checkLength(extra.bytes.size());
        checkLength(entryComment.size());
        std::uint16_t dosTime, dosDate;
        toDos(e.LastModified, dosTime, dosDate);
        RecordWriter w;
        w.u32(0x02014b50);
        w.u16(madeBy(e));
        w.u16(static_cast<std::uint32_t>(versionNeeded));
        w.u16(static_cast<std::uint32_t>(e.Flags));
        w.u16(static_cast<std::uint32_t>(e.Method));
        w.u16(dosTime);
        w.u16(dosDate);
        w.u32(e.Crc32);
        w.u32(comp > kMax32 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(comp));
        w.u32(size > kMax32 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size));
        w.u16(static_cast<std::uint32_t>(name.size()));
        w.u16(static_cast<std::uint32_t>(extra.bytes.size()));
        w.u16(static_cast<std::uint32_t>(entryComment.size()));
        w.u16(0);
        w.u16(0);
        w.u32(externalAttributes(e));
        w.u32(offset > kMax32 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(offset));
        w.raw(name);
        w.raw(extra.bytes);
        w.raw(entryComment);
        pvVfsWrite(archive, w.bytes.data(), static_cast<std::uint32_t>(w.bytes.size()));
        ++count;
    }
    m_currentIndex = -1;
    // With no entry written the archive fails here, before CompressArchive reaches the commit.
    if (count == 0)
        throw ZipFail("", "Empty archive");
    const std::uint64_t end = static_cast<std::uint64_t>(pvVfsSeek(archive, 0, 1));
    const std::uint64_t cdSize = end - start;
    // 65535 in the 16-bit count is itself the marker for Zip64, so 65534 is the highest count the
    // short record can hold.
    const bool zip64End = useZip64 == kUseAlways || count > 65534 || cdSize > kMax32 || start > kMax32;
    if (zip64End && useZip64 == kZip64Never)
        throw ZipFail("", "Missing Zip64 extension above 4GB limit");
    const std::string archiveComment = textToBytes(comment, m_codePage);
    checkLength(archiveComment.size());
    RecordWriter w;
    if (zip64End) {
        w.u32(0x06064b50);
        // The length of the rest of this record: 2 + 2 + 4 + 4 bytes and four 8-byte values make
        // 44, without the signature and this field.
        w.u64(44);
        w.u16(45);
        w.u16(45);
        w.u32(0);
        w.u32(0);
        w.u64(count);
        w.u64(count);
        w.u64(cdSize);
        w.u64(start);
        // The locator that readers find just before the ordinary end record. It points to end,
        // where the Zip64 record begins directly behind the directory.
        w.u32(0x07064b50);
        w.u32(0);
        w.u64(end);
        w.u32(1);
    }
    w.u32(0x06054b50);
    w.u16(0);
    w.u16(0);
    w.u16(count > 65534 ? 0xFFFFu : static_cast<std::uint32_t>(count));
    w.u16(count > 65534 ? 0xFFFFu : static_cast<std::uint32_t>(count));
    w.u32(cdSize > kMax32 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(cdSize));
    // Marked as soon as there is a Zip64 record, even if start would fit, so that a reader turns
    // to that record. The counts and the directory size are marked only when they are too large
    // themselves.
    w.u32(zip64End ? 0xFFFFFFFFu : static_cast<std::uint32_t>(start));
    w.u16(static_cast<std::uint32_t>(archiveComment.size()));
    w.raw(archiveComment);
    pvVfsWrite(archive, w.bytes.data(), static_cast<std::uint32_t>(w.bytes.size()));
}

// Writes the queued entries in order, then the central directory, and only then commits the
// target. A cancel or a failure that ends the run returns false before pvVfsCommit. A single
// failed entry need not end it: if reportFailure returns false, the archive is finished without
// that entry.
bool cZipArchive::CompressArchive(const ZipIo& ArchiveFile, const std::string& Comment, std::int32_t Level,
                                  std::int32_t UseUtf8, std::int32_t UseZip64) {
    pvSetError("", "", false);
    m_currentIndex = -1;
    VfsHandle archive;
    try {
        pvVfsCreate(ArchiveFile, archive, ArchiveMode);
    } catch (const ZipFail& f) {
        reportFailure("CompressArchive (backup/zip/zip_writer.cpp)", f.source(), f.what(), false);
        return false;
    }
    int versionNeeded = 10;
    bool skip = false;
    // Files of some size are deflated ahead on every core. Not while a handler may change an entry's
    // level or skip it: the choice must come before the work.
    std::vector<std::int32_t> jobOf(static_cast<std::size_t>(m_fileCount), -1);
    std::unique_ptr<DeflatePool> pool;
    if (!m_events || !m_events->HandlesBeforeCompress()) {
        std::vector<DeflateJob> jobs;
        for (std::int32_t i = 0; i < m_fileCount; ++i) {
            const ZipEntry& e = m_entries[static_cast<std::size_t>(i)];
            // The same choice and clamping as in the main loop, so the workers deflate at the
            // level the entry would get there.
            const std::int32_t level = std::clamp(e.Level >= 0 ? e.Level : Level, 0, 9);
            const std::string* path = e.Source.path();
            if (!path || level == 0 || (e.Attributes & (kAttrDirectory | kAttrVolume)) ||
                e.Size < static_cast<std::int64_t>(kParallelMin) ||
                e.Size > static_cast<std::int64_t>(kParallelMax))
                continue;
            // Jobs are numbered in entry order, and the main loop asks for them in that order.
            jobOf[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(jobs.size());
            jobs.push_back({*path, level, static_cast<std::uint64_t>(e.Size)});
        }
        // A single job would gain nothing from the pool, so it is compressed in the main loop like
        // the rest. hardware_concurrency may return 0 when it is unknown; the pool is then given 2
        // threads.
        if (jobs.size() >= 2)
            pool = std::make_unique<DeflatePool>(
                std::move(jobs), std::max(2u, std::thread::hardware_concurrency()), kParallelBudget);
        else
            std::fill(jobOf.begin(), jobOf.end(), -1);
    }
    for (std::int32_t i = 0; i < m_fileCount; ++i) {
        m_currentIndex = i;
        ZipEntry& e = m_entries[static_cast<std::size_t>(i)];
        // A negative level on the entry means the level given for the whole archive. A handler may
        // still change it, hence the clamp after the call.
        std::int32_t level = e.Level >= 0 ? e.Level : Level;
        if (m_events) {
            bool cancel = m_cancel;
            m_events->BeforeCompress(i, level, skip, cancel);
            m_cancel = cancel;
        }
        if (m_cancel) {
            m_lastError = "User cancelled";
            m_currentIndex = -1;
            return false;
        }
        if (skip) {
            e.Offset = -1;
            continue;
        }
        level = std::clamp(level, 0, 9);
        std::string failSource, failText;
        // Stays at -1 until the seek succeeds, so that the recovery below can tell whether there
        // is a position to go back to.
        e.Offset = -1;
        try {
            e.Offset = pvVfsSeek(archive, 0, 1);
            const std::int32_t job = jobOf[static_cast<std::size_t>(i)];
            if (pool && job >= 0) {
                DeflatedEntry pre = pool->take(static_cast<std::size_t>(job), [&](std::uint64_t done) {
                    return raiseProgress(static_cast<std::int64_t>(done), e.Size);
                });
                // The pool hands a cancel back as a failure with this text, so the wording here
                // must match the pool's. Any other error is treated as a failed entry.
                if (pre.failed && pre.error == "User cancelled")
                    throw UserCancelled{};
                if (pre.failed)
                    throw ZipFail("", pre.error);
                writeEntry(archive, e, level, UseUtf8, UseZip64, versionNeeded, &pre);
            } else {
                writeEntry(archive, e, level, UseUtf8, UseZip64, versionNeeded, nullptr);
            }
            continue;
        } catch (const UserCancelled&) {
            m_lastError = "User cancelled";
            m_currentIndex = -1;
            return false;
        } catch (const ZipFail& f) {
            failSource = f.source();
            failText = f.what();
        } catch (const std::exception& ex) {
            failText = describeFailure(ex);
        }
        // A true result ends the run; otherwise the entry is given up and the loop goes on.
        if (reportFailure("CompressArchive (backup/zip/zip_writer.cpp)", failSource, failText, true)) {
            m_currentIndex = -1;
            return false;
        }
        try {
            // Goes back to where the failed entry began, so that the next one overwrites its
            // partial header and data. If this seek fails, the position can no longer be relied on
            // and the run ends.
            if (e.Offset >= 0)
                pvVfsSeek(archive, e.Offset, 0);
        } catch (const ZipFail& f) {
            reportFailure("CompressArchive (backup/zip/zip_writer.cpp)", f.source(), f.what(), false);
            m_currentIndex = -1;
            return false;
        }
        e.Offset = -1;
    }
    m_currentIndex = -1;
    try {
        writeCentralDirectory(archive, Comment, UseZip64, versionNeeded);
        // Cuts off bytes left behind the end record by a longer attempt that was overwritten, such
        // as a failed last entry. It has to come after the directory and before the commit.
        pvVfsSetEof(archive, "[output_archive]");
        pvVfsCommit(archive);
    } catch (const ZipFail& f) {
        m_currentIndex = -1;
        reportFailure("CompressArchive (backup/zip/zip_writer.cpp)", f.source(), f.what(), false);
        return false;
    } catch (const std::exception& ex) {
        m_currentIndex = -1;
        reportFailure("CompressArchive (backup/zip/zip_writer.cpp)", "", describeFailure(ex), false);
        return false;
    }
    return true;
}

} // namespace sr::zip

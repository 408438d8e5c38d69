// Opening an archive: the end record search, ZIP64 records, the central directory and, when no
// directory can be found, a scan of the local headers. Sizes and offsets read from the archive are
// never trusted for allocations.
#include <algorithm>
#include <cstring>
#include <new>

#include "backup/zip/zip_archive.h"
#include "backup/zip/zip_bytes.h"
#include "backup/zip/zip_crc32.h"
#include "backup/zip/zip_error.h"
#include "backup/zip/zip_paths.h"
#include "backup/zip/zip_text.h"
#include "backup/zip/zip_vfs.h"

namespace sr::zip {

namespace {

constexpr std::uint32_t kSigLocal = 0x04034b50;
constexpr std::uint32_t kSigCentral = 0x02014b50;
constexpr std::uint32_t kSigEnd = 0x06054b50;
constexpr std::uint32_t kSigEnd64 = 0x06064b50;
constexpr std::uint32_t kSigLocator64 = 0x07064b50;
constexpr std::uint32_t kSigDescriptor = 0x08074b50;
constexpr std::uint64_t kMaxSigned = 0x7FFFFFFFFFFFFFFFull;

std::string readBytes(VfsHandle& h, std::size_t n) {
    std::string s(n, '\0');
    if (n && vfsReadFull(h, reinterpret_cast<std::uint8_t*>(s.data()), static_cast<std::uint32_t>(n)) != n)
        throw ZipFail("pvLoadFileInfo", "Error reading archive");
    return s;
}

bool isValidUtf8(std::string_view s) {
    std::size_t pos = 0;
    while (pos < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[pos]);
        if (b < 0x80) {
            ++pos;
            continue;
        }
        if (nextChar(s, pos) == 0xFFFD)
            return false;
    }
    return true;
}

// The UTF-8 name of an Info-ZIP Unicode Path extra field (id 0x7075) whose CRC matches the stored name.
std::string unicodePathField(const std::vector<std::uint8_t>& extra, const std::string& rawName) {
    std::size_t pos = 0;
    while (pos + 4 <= extra.size()) {
        const std::uint16_t id = le16(&extra[pos]);
        const std::size_t len = le16(&extra[pos + 2]);
        if (pos + 4 + len > extra.size())
            break;
        if (id == 0x7075 && len > 5 && extra[pos + 4] == 1 &&
            le32(&extra[pos + 5]) ==
                crc32Of(reinterpret_cast<const std::uint8_t*>(rawName.data()), rawName.size())) {
            const std::string name(reinterpret_cast<const char*>(&extra[pos + 9]), len - 5);
            return isValidUtf8(name) ? name : std::string();
        }
        pos += 4 + len;
    }
    return {};
}

// Finds the signed data descriptor after an entry's data: the first one whose compressed size equals
// its distance from the data start. Reads in bounded chunks.
bool findDescriptor(VfsHandle& h, std::uint64_t dataStart, std::uint64_t size, ZipEntry& e) {
    constexpr std::uint64_t kChunk = 1 << 20;
    std::vector<std::uint8_t> chunk;
    for (std::uint64_t at = dataStart; at < size; at += kChunk) {
        const std::uint64_t n = std::min<std::uint64_t>(kChunk + 16, size - at);
        chunk.resize(static_cast<std::size_t>(n));
        pvVfsSeek(h, static_cast<std::int64_t>(at), 0);
        const std::uint32_t got = vfsReadFull(h, chunk.data(), static_cast<std::uint32_t>(n));
        for (std::uint64_t j = 0; j + 16 <= got && j < kChunk; ++j) {
            if (le32(&chunk[j]) != 0x08074b50u)
                continue;
            const std::uint64_t distance = at + j - dataStart;
            if (le32(&chunk[j + 8]) != static_cast<std::uint32_t>(distance))
                continue;
            e.Crc32 = le32(&chunk[j + 4]);
            e.CompressedSize = static_cast<std::int64_t>(distance);
            e.Size = le32(&chunk[j + 12]);
            return true;
        }
    }
    return false;
}

std::string numbered(const char* text, std::int64_t n) {
    return replaceAll(text, "%1", std::to_string(n));
}

} // namespace

bool cZipArchive::pvLoadFileInfo(VfsHandle& h, const std::uint8_t* hdr, bool central, ZipEntry& e,
                                 std::int32_t number, std::uint64_t /*archiveSize*/) {
    // Field positions differ between the central header (46 bytes) and the local one (30 bytes).
    const std::uint8_t* p = central ? hdr + 8 : hdr + 6;
    const std::uint32_t flags = le16(p);
    e.Method = le16(p + 2);
    const std::uint16_t dosTime = le16(p + 4);
    const std::uint16_t dosDate = le16(p + 6);
    e.Crc32 = le32(p + 8);
    const std::uint32_t csize = le32(p + 12);
    const std::uint32_t usize = le32(p + 16);
    const std::uint16_t nameLen = le16(p + 20);
    const std::uint16_t extraLen = le16(p + 22);
    const std::uint16_t commentLen = central ? le16(hdr + 32) : 0;
    e.Flags = static_cast<std::int32_t>(flags);
    e.Attributes = central ? static_cast<std::int32_t>(le32(hdr + 38)) : 0;
    const std::uint32_t offset = central ? le32(hdr + 42) : 0;
    e.LastModified = fromDos(dosTime, dosDate);
    const std::int32_t cp = entryCodePage(e);

    std::string rawName;
    if (nameLen < 1) {
        if (pvSetError("cZipArchive.pvLoadFileInfo",
                       numbered("Invalid archive. Entry %1 has no filename", number), true))
            return false;
        e.FileName = numbered("[entry %1]", number);
    } else {
        rawName = readBytes(h, nameLen);
        // Unix tools store names in the system's character set, UTF-8 today, without setting the flag.
        const bool unixHost = central && (hdr[5] == 3 || hdr[5] == 19);
        const std::int32_t nameCp = (!(flags & 2048) && unixHost && isValidUtf8(rawName)) ? kCpUtf8 : cp;
        e.FileName = cleanEntryName(bytesToText(rawName, nameCp));
    }
    e.Size = usize;
    e.CompressedSize = csize;
    e.Offset = offset;
    if (extraLen > 0) {
        const std::string extra = readBytes(h, extraLen);
        e.Extra.assign(extra.begin(), extra.end());
        if (!rawName.empty() && !(flags & 2048)) {
            const std::string unicodeName = unicodePathField(e.Extra, rawName);
            if (!unicodeName.empty())
                e.FileName = cleanEntryName(bytesToText(unicodeName, kCpUtf8));
        }
        const std::uint8_t* x = e.Extra.data();
        std::size_t pos = 0;
        while (pos + 4 <= e.Extra.size()) {
            const std::uint16_t id = le16(x + pos);
            const std::uint16_t len = le16(x + pos + 2);
            if (id != 1) {
                pos += 4 + static_cast<std::size_t>(len);
                continue;
            }
            if (len < 8)
                break;
            const std::size_t avail = std::min<std::size_t>({len, 24, e.Extra.size() - (pos + 4)});
            std::size_t v = pos + 4;
            const std::size_t end = pos + 4 + avail;
            auto take = [&](std::int64_t& field, std::uint32_t header) {
                if (header != 0xFFFFFFFFu || v + 8 > end)
                    return;
                field = static_cast<std::int64_t>(std::min(le64(x + v), kMaxSigned));
                v += 8;
            };
            take(e.Size, usize);
            take(e.CompressedSize, csize);
            take(e.Offset, offset);
            break;
        }
    }
    if (commentLen > 0)
        e.Comment = bytesToText(readBytes(h, commentLen), cp);
    return true;
}

bool cZipArchive::sequentialScan(VfsHandle& h, std::uint64_t size, std::vector<ZipEntry>& entries) {
    std::uint64_t pos = 0;
    pvVfsSeek(h, 0, 0);
    for (;;) {
        std::uint8_t hdr[30];
        if (vfsReadFull(h, hdr, 4) < 4)
            return true;
        const std::uint32_t sig = le32(hdr);
        if (sig == kSigLocal) {
            if (vfsReadFull(h, hdr + 4, 26) < 26)
                return true;
            entries.emplace_back();
            ZipEntry& e = entries.back();
            m_currentIndex = static_cast<std::int32_t>(entries.size() - 1);
            if (!pvLoadFileInfo(h, hdr, false, e, static_cast<std::int32_t>(entries.size()), size))
                return false;
            e.Offset = static_cast<std::int64_t>(pos);
            const std::uint64_t dataStart = static_cast<std::uint64_t>(pvVfsSeek(h, 0, 1));
            const std::uint32_t headerSize = le32(hdr + 22);
            const std::uint32_t headerCsize = le32(hdr + 18);
            if ((le16(hdr + 6) & 8) && headerCsize == 0 && headerSize == 0) {
                // Written by a streaming tool: the sizes follow the data in a descriptor.
                if (!findDescriptor(h, dataStart, size, e)) {
                    entries.pop_back(); // its data cannot be delimited
                    return true;
                }
                pvVfsSeek(h, static_cast<std::int64_t>(dataStart), 0);
            } else if (headerSize != 0 && headerCsize == 0 && headerSize > 15) {
                // The sizes follow the data in a descriptor: look for it, in bounded chunks.
                const std::uint32_t headerCrc = le32(hdr + 14);
                const std::uint64_t searchStart = pos + 30;
                const std::uint64_t window =
                    std::min<std::uint64_t>(headerSize - 15, size > searchStart ? size - searchStart : 0);
                const std::uint64_t lastJ = headerSize >= 32 ? headerSize - 32 : 0;
                bool found = false;
                std::vector<std::uint8_t> chunk;
                constexpr std::uint64_t kChunk = 1 << 20;
                for (std::uint64_t at = 0; at < window && !found; at += kChunk) {
                    const std::uint64_t n = std::min<std::uint64_t>(kChunk + 12, window - at);
                    chunk.resize(static_cast<std::size_t>(n));
                    pvVfsSeek(h, static_cast<std::int64_t>(searchStart + at), 0);
                    const std::uint32_t got = vfsReadFull(h, chunk.data(), static_cast<std::uint32_t>(n));
                    for (std::uint64_t j = 0; j + 12 <= got && at + j <= lastJ && j < kChunk; ++j) {
                        if (le32(&chunk[j]) != kSigDescriptor)
                            continue;
                        const std::uint32_t crc = le32(&chunk[j + 4]);
                        if (headerCrc != 0 && crc != headerCrc)
                            continue;
                        e.Crc32 = crc;
                        e.CompressedSize = le32(&chunk[j + 8]);
                        found = true;
                        break;
                    }
                }
                if (!found)
                    return true;
                pvVfsSeek(h, static_cast<std::int64_t>(dataStart), 0);
            }
            pos = dataStart + static_cast<std::uint64_t>(e.CompressedSize);
            if (pos >= size)
                return true;
            pvVfsSeek(h, static_cast<std::int64_t>(pos), 0);
        } else if (sig == kSigDescriptor && !entries.empty()) {
            pos += 16;
            pvVfsSeek(h, static_cast<std::int64_t>(pos), 0);
        } else {
            return true;
        }
    }
}

bool cZipArchive::readArchive(VfsHandle& h, std::vector<ZipEntry>& entries, std::string& comment) {
    const std::int64_t end = pvVfsSeek(h, 0, 2);
    const std::uint64_t size = end > 0 ? static_cast<std::uint64_t>(end) : 0;
    if (size < 22)
        return sequentialScan(h, size, entries);

    // End record: the last 22 bytes, or further back by the length of a comment of up to 10,000 bytes.
    const std::uint64_t window = std::min<std::uint64_t>(size - 22, 10000);
    const std::uint64_t tailStart = size - 22 - window;
    std::vector<std::uint8_t> tail(static_cast<std::size_t>(size - tailStart));
    pvVfsSeek(h, static_cast<std::int64_t>(tailStart), 0);
    if (vfsReadFull(h, tail.data(), static_cast<std::uint32_t>(tail.size())) != tail.size())
        throw ZipFail("", "Error reading archive");
    std::int64_t found = -1;
    for (std::uint64_t k = 0; k <= window; ++k) {
        const std::size_t at = static_cast<std::size_t>(size - 22 - k - tailStart);
        if (le32(&tail[at]) == kSigEnd &&
            static_cast<std::int16_t>(le16(&tail[at + 20])) == static_cast<std::int64_t>(k)) {
            found = static_cast<std::int64_t>(at);
            break;
        }
    }
    if (found < 0)
        return sequentialScan(h, size, entries);
    const std::uint8_t* eocd = &tail[static_cast<std::size_t>(found)];
    const std::uint64_t eocdPos = tailStart + static_cast<std::uint64_t>(found);
    const std::uint16_t commentLen = le16(eocd + 20);
    if (commentLen > 0)
        comment =
            bytesToText(std::string_view(reinterpret_cast<const char*>(eocd + 22), commentLen), m_codePage);

    std::uint64_t count = le16(eocd + 8);
    std::uint64_t cdOffset = le32(eocd + 16);
    std::uint64_t cdSize = le32(eocd + 12);
    // The ZIP64 records hold the real values when a field is saturated (some writers saturate only the
    // count, leaving the offset readable).
    if (cdOffset == 0xFFFFFFFFu || count == 0xFFFFu || cdSize == 0xFFFFFFFFu) {
        const bool mustHave = cdOffset == 0xFFFFFFFFu;
        auto scanInstead = [&] {
            comment.clear();
            return sequentialScan(h, size, entries);
        };
        std::uint8_t loc[20];
        std::uint8_t rec[56];
        bool found64 = false;
        if (eocdPos >= 76) {
            pvVfsSeek(h, static_cast<std::int64_t>(eocdPos - 20), 0);
            if (vfsReadFull(h, loc, 20) == 20 && le32(loc) == kSigLocator64 &&
                le32(loc + 4) == le16(eocd + 4)) {
                const std::uint64_t recPos = le64(loc + 8);
                if (recPos <= size - 56) {
                    pvVfsSeek(h, static_cast<std::int64_t>(recPos), 0);
                    found64 = vfsReadFull(h, rec, 56) == 56 && le32(rec) == kSigEnd64;
                }
            }
        }
        if (!found64 && mustHave)
            return scanInstead();
        if (found64) {
            count = le64(rec + 24);
            cdSize = le64(rec + 40);
            cdOffset = le64(rec + 48);
            // The count must fit the directory it claims to fill.
            if (cdOffset > size || cdSize > size - cdOffset || count > cdSize / 46) {
                pvSetError("cZipArchive.OpenArchive",
                           "Invalid archive. Entry count does not fit the central directory", false);
                return false;
            }
        }
    }
    entries.reserve(static_cast<std::size_t>(
        std::min<std::uint64_t>(count, cdOffset < size ? (size - cdOffset) / 46 + 1 : 1)));
    pvVfsSeek(h, static_cast<std::int64_t>(std::min<std::uint64_t>(cdOffset, kMaxSigned)), 0);
    for (std::uint64_t i = 0; i < count; ++i) {
        m_currentIndex = static_cast<std::int32_t>(std::min<std::uint64_t>(i, INT32_MAX));
        std::uint8_t hdr[46];
        if (vfsReadFull(h, hdr, 46) != 46 || le32(hdr) != kSigCentral) {
            pvSetError(
                "cZipArchive.OpenArchive",
                numbered("Invalid archive. Entry %1 has invalid signature", static_cast<std::int64_t>(i + 1)),
                false);
            return false;
        }
        entries.emplace_back();
        if (!pvLoadFileInfo(h, hdr, true, entries.back(), static_cast<std::int32_t>(i + 1), size))
            return false;
    }
    return true;
}

bool cZipArchive::OpenArchive(const ZipIo& ArchiveFile) {
    pvSetError("", "", false);
    m_currentIndex = -1;
    std::vector<ZipEntry> entries;
    std::string comment;
    bool ok = false;
    try {
        VfsHandle h;
        pvVfsOpen(ArchiveFile, h);
        ok = readArchive(h, entries, comment);
    } catch (const ZipFail& f) {
        m_currentIndex = -1;
        reportFailure("OpenArchive", f.source(), f.what(), false);
        ok = false;
    } catch (const std::exception& ex) {
        m_currentIndex = -1;
        reportFailure("OpenArchive", "", describeFailure(ex), false);
        ok = false;
    }
    m_currentIndex = -1;
    if (!ok || entries.size() > static_cast<std::size_t>(INT32_MAX))
        return false;
    if (ByteArray* a = ArchiveFile.arrayRef())
        m_archiveSource = ZipIo::copyOf(*a);
    else
        m_archiveSource = ArchiveFile;
    m_haveArchive = true;
    m_entries = std::move(entries);
    m_fileCount = static_cast<std::int32_t>(m_entries.size());
    m_comment = std::move(comment);
    return true;
}

} // namespace sr::zip

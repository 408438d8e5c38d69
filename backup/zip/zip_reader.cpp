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
// its distance from the data start, in the 32-bit or the ZIP64 layout. Reads in bounded chunks.
// Returns the descriptor's length, or 0 when there is none.
std::uint32_t findDescriptor(VfsHandle& h, std::uint64_t dataStart, std::uint64_t size, ZipEntry& e) {
    constexpr std::uint64_t kChunk = 1 << 20;
    std::vector<std::uint8_t> chunk;
    for (std::uint64_t at = dataStart; at < size; at += kChunk) {
        const std::uint64_t n = std::min<std::uint64_t>(kChunk + 24, size - at);
        chunk.resize(static_cast<std::size_t>(n));
        pvVfsSeek(h, static_cast<std::int64_t>(at), 0);
        const std::uint32_t got = vfsReadFull(h, chunk.data(), static_cast<std::uint32_t>(n));
        for (std::uint64_t j = 0; j + 16 <= got && j < kChunk; ++j) {
            if (le32(&chunk[j]) != kSigDescriptor)
                continue;
            const std::uint64_t distance = at + j - dataStart;
            if (le32(&chunk[j + 8]) == static_cast<std::uint32_t>(distance) && distance <= 0xFFFFFFFFu) {
                e.Crc32 = le32(&chunk[j + 4]);
                e.CompressedSize = static_cast<std::int64_t>(distance);
                e.Size = le32(&chunk[j + 12]);
                return 16;
            }
            if (j + 24 <= got && le64(&chunk[j + 8]) == distance) {
                e.Crc32 = le32(&chunk[j + 4]);
                e.CompressedSize = static_cast<std::int64_t>(distance);
                e.Size = static_cast<std::int64_t>(std::min(le64(&chunk[j + 16]), kMaxSigned));
                return 24;
            }
        }
    }
    return 0;
}

// The descriptor search of a local header that gives the size but not the compressed size: the
// first descriptor within the size's window whose CRC matches the header's (any, when that is 0).
bool searchDescriptor(VfsHandle& h, std::uint64_t searchStart, std::uint64_t size, std::uint32_t headerSize,
                      std::uint32_t headerCrc, ZipEntry& e) {
    const std::uint64_t window =
        std::min<std::uint64_t>(headerSize - 15, size > searchStart ? size - searchStart : 0);
    const std::uint64_t lastJ = headerSize >= 32 ? headerSize - 32 : 0;
    std::vector<std::uint8_t> chunk;
    constexpr std::uint64_t kChunk = 1 << 20;
    for (std::uint64_t at = 0; at < window; at += kChunk) {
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
            return true;
        }
    }
    return false;
}

// The central directory an end record at `pos` describes, where it really starts: at its offset, or
// that far after the start of the archive when data were put in front of an archive that was not adjusted
// for them (a self-extracting stub). Returns the shift, or -1 when neither place holds a directory.
std::int64_t directoryShift(VfsHandle& h, std::uint64_t pos, const std::uint8_t* eocd) {
    const std::uint64_t cdOffset = le32(eocd + 16);
    const std::uint64_t cdSize = le32(eocd + 12);
    if (cdOffset == 0xFFFFFFFFu || (le16(eocd + 10) == 0 && cdSize == 0 && cdOffset <= pos))
        return 0;
    auto signatureAt = [&](std::uint64_t at, std::uint32_t signature) {
        std::uint8_t sig[4];
        if (at + 4 > pos)
            return false;
        pvVfsSeek(h, static_cast<std::int64_t>(at), 0);
        return vfsReadFull(h, sig, 4) == 4 && le32(sig) == signature;
    };
    if (signatureAt(cdOffset, kSigCentral))
        return 0;
    // The stub's length: the archive proper starts there with its first local header.
    const std::uint64_t stub = cdOffset + cdSize < pos ? pos - cdSize - cdOffset : 0;
    if (stub > 0 && signatureAt(pos - cdSize, kSigCentral) && signatureAt(stub, kSigLocal))
        return static_cast<std::int64_t>(stub);
    return -1;
}

// An end record with data after it (bsdtar writing to a pipe pads to 10,240 bytes; other writers append
// a signature or a stub's data): the last candidate whose comment fits and whose central directory is
// found. Returns its position, with tail holding the record and what follows, and the directory's shift.
std::uint64_t findEndRecordBeforeTrailer(VfsHandle& h, std::uint64_t size, std::vector<std::uint8_t>& tail,
                                         std::int64_t& shift) {
    constexpr std::uint64_t kSearch = 65535 + 22 + 10240;
    const std::uint64_t start = size > kSearch ? size - kSearch : 0;
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(size - start));
    pvVfsSeek(h, static_cast<std::int64_t>(start), 0);
    if (vfsReadFull(h, buf.data(), static_cast<std::uint32_t>(buf.size())) != buf.size())
        return 0;
    for (std::size_t at = buf.size() >= 22 ? buf.size() - 22 : 0; buf.size() >= 22; --at) {
        if (le32(&buf[at]) == kSigEnd && at + 22 + le16(&buf[at + 20]) <= buf.size()) {
            shift = directoryShift(h, start + at, &buf[at]);
            if (shift >= 0) {
                tail.assign(buf.begin() + static_cast<std::ptrdiff_t>(at), buf.end());
                return start + at;
            }
        }
        if (at == 0)
            break;
    }
    return 0;
}

// The data descriptor right after an entry's data, with or without its signature: its CRC when its
// compressed size agrees with the entry's. Returns its length, or 0 when there is none.
std::uint32_t readDescriptorAfter(VfsHandle& h, std::uint64_t dataStart, ZipEntry& e) {
    const std::uint64_t csize = static_cast<std::uint64_t>(e.CompressedSize);
    std::uint8_t d[24];
    pvVfsSeek(h, static_cast<std::int64_t>(dataStart + csize), 0);
    const std::uint32_t got = vfsReadFull(h, d, 24);
    if (got >= 16 && le32(d) == kSigDescriptor && le32(d + 8) == static_cast<std::uint32_t>(csize)) {
        e.Crc32 = le32(d + 4);
        return 16;
    }
    if (got >= 24 && le32(d) == kSigDescriptor && le64(d + 8) == csize) {
        e.Crc32 = le32(d + 4);
        return 24;
    }
    if (got >= 12 && le32(d) != kSigLocal && le32(d) != kSigCentral &&
        le32(d + 4) == static_cast<std::uint32_t>(csize)) {
        e.Crc32 = le32(d);
        return 12;
    }
    return 0;
}

std::string numbered(const char* text, std::int64_t n) {
    return ReplaceText(text, "%1", std::to_string(n));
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
        if (pvSetError("cZipArchive::pvLoadFileInfo (backup/zip/zip_reader.cpp)",
                       numbered("Invalid archive. Entry %1 has no filename", number), true))
            return false;
        e.FileName = numbered("[entry %1]", number);
    } else {
        rawName = readBytes(h, nameLen);
        // Unix tools store names in the system's character set, UTF-8 today, without setting the flag.
        // The bytes alone decide, so the local-header scan of a damaged copy names an entry as the
        // central directory does (a local header tells no host).
        const std::int32_t nameCp = (!(flags & 2048) && isValidUtf8(rawName)) ? kCpUtf8 : cp;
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
    m_foundByScan = true;
    std::uint64_t pos = 0;
    pvVfsSeek(h, 0, 0);
    std::uint8_t first[4];
    // Neither an end record nor a local header where the archive starts: nothing of an archive at all.
    if (vfsReadFull(h, first, 4) < 4 || le32(first) != kSigLocal) {
        pvSetError("cZipArchive::OpenArchive (backup/zip/zip_reader.cpp)",
                   "Invalid archive. The file is not a ZIP archive", false);
        return false;
    }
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
            const bool streamed = (le16(hdr + 6) & 8) != 0;
            std::uint32_t descriptorLength = 0;
            if (headerCsize == 0 && (headerSize != 0 || streamed)) {
                // The sizes follow the data in a descriptor.
                bool found = false;
                if (headerSize > 15)
                    found = searchDescriptor(h, pos + 30, size, headerSize, le32(hdr + 14), e);
                if (!found) {
                    // Data larger than their size (incompressible input) or no size at all: the
                    // descriptor whose compressed size matches its own distance delimits them.
                    descriptorLength = findDescriptor(h, dataStart, size, e);
                    found = descriptorLength != 0;
                }
                if (!found) {
                    // Its data cannot be delimited: listing it would extract it empty.
                    const bool cancel =
                        pvSetError("cZipArchive::OpenArchive (backup/zip/zip_reader.cpp)",
                                   numbered("Invalid archive. Entry %1 has no data descriptor",
                                            static_cast<std::int64_t>(entries.size())),
                                   true);
                    entries.pop_back();
                    return !cancel;
                }
                pvVfsSeek(h, static_cast<std::int64_t>(dataStart), 0);
            } else if (streamed) {
                // Sizes known up front, the CRC only in the descriptor after the data.
                descriptorLength = readDescriptorAfter(h, dataStart, e);
            }
            pos = dataStart + static_cast<std::uint64_t>(e.CompressedSize) + descriptorLength;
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

bool cZipArchive::readArchive(VfsHandle& h, std::vector<ZipEntry>& entries, std::string& comment,
                              std::vector<std::uint64_t>& limits) {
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
    std::uint64_t eocdPos = tailStart + static_cast<std::uint64_t>(found);
    std::int64_t shift = 0; // of every offset, for data put in front of the archive
    if (found >= 0) {
        shift = std::max<std::int64_t>(directoryShift(h, eocdPos, &tail[static_cast<std::size_t>(found)]), 0);
    } else {
        std::vector<std::uint8_t> trailed;
        eocdPos = findEndRecordBeforeTrailer(h, size, trailed, shift);
        if (trailed.empty())
            return sequentialScan(h, size, entries);
        tail = std::move(trailed);
        found = 0;
    }
    const std::uint8_t* eocd = &tail[static_cast<std::size_t>(found)];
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
            shift = 0;
            count = le64(rec + 24);
            cdSize = le64(rec + 40);
            cdOffset = le64(rec + 48);
            // The count must fit the directory it claims to fill.
            if (cdOffset > size || cdSize > size - cdOffset || count > cdSize / 46) {
                pvSetError("cZipArchive::OpenArchive (backup/zip/zip_reader.cpp)",
                           "Invalid archive. Entry count does not fit the central directory", false);
                return false;
            }
        }
    }
    cdOffset += static_cast<std::uint64_t>(shift);
    entries.reserve(static_cast<std::size_t>(
        std::min<std::uint64_t>(count, cdOffset < size ? (size - cdOffset) / 46 + 1 : 1)));
    std::vector<Span> spans;
    spans.reserve(entries.capacity());
    pvVfsSeek(h, static_cast<std::int64_t>(std::min<std::uint64_t>(cdOffset, kMaxSigned)), 0);
    for (std::uint64_t i = 0; i < count; ++i) {
        m_currentIndex = static_cast<std::int32_t>(std::min<std::uint64_t>(i, INT32_MAX));
        std::uint8_t hdr[46];
        if (vfsReadFull(h, hdr, 46) != 46 || le32(hdr) != kSigCentral) {
            pvSetError(
                "cZipArchive::OpenArchive (backup/zip/zip_reader.cpp)",
                numbered("Invalid archive. Entry %1 has invalid signature", static_cast<std::int64_t>(i + 1)),
                false);
            return false;
        }
        entries.emplace_back();
        if (!pvLoadFileInfo(h, hdr, true, entries.back(), static_cast<std::int32_t>(i + 1), size))
            return false;
        ZipEntry& e = entries.back();
        e.Offset += shift;
        // The least the entry takes: its local header with the central name, then its data.
        const std::uint64_t start = static_cast<std::uint64_t>(e.Offset);
        spans.push_back({start, start + 30 + le16(hdr + 28) + static_cast<std::uint64_t>(e.CompressedSize),
                         static_cast<std::int32_t>(std::min<std::uint64_t>(i, INT32_MAX - 1))});
    }
    return checkSpans(spans, cdOffset, limits);
}

// Entries whose data share bytes with another entry or with the central directory are refused, before
// anything is extracted: such archives expand a small file into any amount of output.
bool cZipArchive::checkSpans(std::vector<Span>& spans, std::uint64_t cdOffset,
                             std::vector<std::uint64_t>& limits) {
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
        return a.start < b.start || (a.start == b.start && a.index < b.index);
    });
    limits.assign(spans.size(), cdOffset);
    for (std::size_t k = 0; k < spans.size(); ++k) {
        const Span& s = spans[k];
        const std::uint64_t limit = k + 1 < spans.size() ? spans[k + 1].start : cdOffset;
        if (s.end > limit) {
            const std::int32_t other = k + 1 < spans.size() ? spans[k + 1].index : s.index;
            m_currentIndex = std::max(s.index, other);
            pvSetError("cZipArchive::OpenArchive (backup/zip/zip_reader.cpp)",
                       numbered(k + 1 < spans.size()
                                    ? "Invalid archive. Entry %1 overlaps another entry"
                                    : "Invalid archive. Entry %1 overlaps the central directory",
                                m_currentIndex + 1),
                       false);
            limits.clear();
            return false;
        }
        limits[static_cast<std::size_t>(s.index)] = limit;
    }
    return true;
}

bool cZipArchive::OpenArchive(const ZipIo& ArchiveFile) {
    pvSetError("", "", false);
    m_currentIndex = -1;
    std::vector<ZipEntry> entries;
    std::string comment;
    std::vector<std::uint64_t> limits;
    bool ok = false;
    const bool scannedBefore = m_foundByScan;
    m_foundByScan = false;
    try {
        VfsHandle h;
        pvVfsOpen(ArchiveFile, h);
        ok = readArchive(h, entries, comment, limits);
    } catch (const ZipFail& f) {
        m_currentIndex = -1;
        reportFailure("OpenArchive (backup/zip/zip_reader.cpp)", f.source(), f.what(), false);
        ok = false;
    } catch (const std::exception& ex) {
        m_currentIndex = -1;
        reportFailure("OpenArchive (backup/zip/zip_reader.cpp)", "", describeFailure(ex), false);
        ok = false;
    }
    m_currentIndex = -1;
    if (!ok || entries.size() > static_cast<std::size_t>(INT32_MAX)) {
        m_foundByScan = scannedBefore; // the archive opened before stays as it was
        return false;
    }
    if (ByteArray* a = ArchiveFile.arrayRef())
        m_archiveSource = ZipIo::copyOf(*a);
    else
        m_archiveSource = ArchiveFile;
    m_haveArchive = true;
    m_entries = std::move(entries);
    m_dataLimits = std::move(limits);
    m_fileCount = static_cast<std::int32_t>(m_entries.size());
    m_comment = std::move(comment);
    return true;
}

} // namespace sr::zip

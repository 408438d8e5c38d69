// Extracting entries to folders, files, byte arrays or streams, with the CRC test.
#include <sys/stat.h>

#include <algorithm>
#include <new>

#include "backup/zip/zip_archive.h"
#include "backup/zip/zip_bytes.h"
#include "backup/zip/zip_engine.h"
#include "backup/zip/zip_error.h"
#include "backup/zip/zip_paths.h"
#include "backup/zip/zip_pattern.h"
#include "backup/zip/zip_vfs.h"

namespace sr::zip {

namespace {

constexpr std::uint32_t kBlock = 65536;
constexpr std::uint64_t kMaxInflateRatio = 1032;   // the most one deflate byte can expand to
constexpr std::uint64_t kMaxPresize = 16ull << 20; // only a hint: the array grows as it is written

struct UserCancelled {};
struct RunStopped {};

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(nativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string numbered(const char* text, std::int64_t n) {
    return replaceAll(text, "%1", std::to_string(n));
}

bool hasDotDotPart(const std::string& name) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || isSeparator(name[i])) {
            if (name.compare(start, i - start, "..") == 0 && i - start == 2)
                return true;
            start = i + 1;
        }
    }
    return false;
}

std::string withoutExtension(const std::string& name) {
    const std::size_t dot = name.find_last_of('.');
    const std::size_t sep = name.find_last_of("\\/");
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep))
        return name;
    return name.substr(0, dot);
}

} // namespace

void cZipArchive::extractEntry(VfsHandle& archive, std::int32_t i, const ZipIo& outputTarget,
                               const std::string& outFolder, const std::string& outName, bool& extracted) {
    ZipEntry& e = m_entries[static_cast<std::size_t>(i)];
    const ZipEngine& engine = zipEngine();

    std::uint8_t lh[30];
    if (e.Offset < 0)
        throw ZipFail("", numbered("Invalid local header. Entry %1 has invalid signature", i + 1));
    pvVfsSeek(archive, e.Offset, 0);
    if (vfsReadFull(archive, lh, 30) != 30 || le32(lh) != 0x04034b50)
        throw ZipFail("", numbered("Invalid local header. Entry %1 has invalid signature", i + 1));
    pvVfsSeek(archive, static_cast<std::int64_t>(le16(lh + 26)) + le16(lh + 28), 1);

    if (e.Method != 0 && e.Method != 8) {
        if (pvSetError("cZipArchive.Extract", numbered("Unsupported compression method %1", e.Method), true))
            throw RunStopped{};
        e.Method = 0;
    }

    // The output.
    const std::string* targetPath = outputTarget.path();
    ZipIo outFile = outputTarget;
    std::vector<std::string> parts;
    std::string outPath;
    if (targetPath) {
        if (hasDotDotPart(e.FileName))
            throw ZipFail("", "Invalid entry name (" + e.FileName + ")");
        std::string rel = e.FileName;
        if (!outName.empty()) {
            if (outName.find("*.*") != std::string::npos)
                rel = replaceAll(outName, "*.*", e.FileName);
            else if (outName.find('*') != std::string::npos)
                rel = replaceAll(outName, "*", withoutExtension(e.FileName));
            else
                rel = outName;
        }
        if (!safeRelativeParts(rel, parts))
            throw ZipFail("", "Invalid entry name (" + e.FileName + ")");
        std::string joined;
        for (std::size_t k = 0; k < parts.size(); ++k)
            joined += (k ? "/" : "") + parts[k];
        if (parts.back().empty())
            joined += "/";
        outPath = nativeJoin(outFolder, joined);
        outFile = ZipIo(outPath);
    }
    bool skip = false;
    if (BeforeExtract) {
        bool cancel = m_cancel;
        BeforeExtract(i, outFile, skip, cancel);
        m_cancel = cancel;
    }
    if (m_cancel)
        throw UserCancelled{};
    if (skip)
        return;

    VfsHandle out;
    const bool redirected = !targetPath || !outFile.path() || *outFile.path() != outPath;
    if (!redirected) {
        pvVfsCreateBelow(outFolder, parts, out);
    } else {
        if (ByteArray* a = outFile.arrayRef(); a && e.Size > 0) {
            // Sized up front, but never beyond what the stored data could give.
            const std::uint64_t cs = static_cast<std::uint64_t>(std::max<std::int64_t>(e.CompressedSize, 0));
            const std::uint64_t bound = e.Method == 8 ? cs * kMaxInflateRatio : cs;
            a->resize(
                static_cast<std::size_t>(std::min({static_cast<std::uint64_t>(e.Size), bound, kMaxPresize})));
        }
        pvVfsCreate(outFile, out);
    }
    const bool folderEntry = endsWithSeparator(e.FileName) || (e.Attributes & (kAttrDirectory | kAttrVolume));

    if (e.CompressedSize <= 0) {
        if (!folderEntry) {
            pvVfsSetEof(out, e.FileName);
            if (e.Crc32 != 0)
                throw ZipFail("", "CRC check failed"); // data are missing
        }
        if (raiseProgress(1, 1))
            throw UserCancelled{};
    } else if (!out.folderOnly) {
        if (e.Flags & 1) {
            if (raiseProgress(0, e.CompressedSize))
                throw UserCancelled{};
            throw ZipFail("", "Crypto not compiled (ZIP_CRYPTO = 1)");
        }
        std::unique_ptr<Decompressor> dec;
        if (e.Method == 8) {
            dec = InflateInit(engine);
            if (!dec)
                throw ZipFail("", "Cannot init inflate decompressor");
        }
        std::vector<std::uint8_t> buf(kBlock);
        std::uint32_t crc = 0xFFFFFFFFu;
        std::uint64_t readSoFar = 0, written = 0;
        const std::uint64_t total = static_cast<std::uint64_t>(e.CompressedSize);
        const std::uint64_t limit = static_cast<std::uint64_t>(std::max<std::int64_t>(e.Size, 0));
        for (;;) {
            if (raiseProgress(static_cast<std::int64_t>(readSoFar), e.CompressedSize))
                throw UserCancelled{};
            if (readSoFar >= total)
                break;
            const std::uint32_t want =
                static_cast<std::uint32_t>(std::min<std::uint64_t>(kBlock, total - readSoFar));
            const std::uint32_t got = pvVfsRead(archive, buf.data(), want);
            if (got == 0)
                throw ZipFail("", "Error reading archive");
            readSoFar += got;
            if (e.Method == 8) {
                InflateParams p;
                p.input = buf.data();
                p.inputLength = got;
                p.outputLimit = static_cast<std::size_t>(limit - std::min(limit, written));
                if (!InflateBlock(*dec, p, crc))
                    throw ZipFail("", "Error decompressing");
                if (!p.output.empty())
                    pvVfsWrite(out, p.output.data(), static_cast<std::uint32_t>(p.output.size()));
                written += p.output.size();
            } else {
                // Stored data are cut at the declared size.
                const std::uint32_t n = static_cast<std::uint32_t>(
                    std::min<std::uint64_t>(got, limit - std::min(limit, written)));
                Crc32Update(engine, buf.data(), n, crc);
                if (n)
                    pvVfsWrite(out, buf.data(), n);
                written += n;
            }
        }
        if (dec && !dec->inflater.finished())
            throw ZipFail("", "Error decompressing");
        InflateFree(dec);
        pvVfsSetEof(out, e.FileName);
        if (e.Crc32 != ~crc)
            throw ZipFail("", "CRC check failed");
    }
    pvVfsCommit(out);
    pvVfsClose(out);
    if (ExtractComplete)
        ExtractComplete(i, outFile);
    extracted = true;
}

bool cZipArchive::Extract(const ZipIo& OutputTarget, const ZipFilter& Filter,
                          const std::string& /*Password*/) {
    pvSetError("", "", false);
    m_currentIndex = -1;
    if (!m_haveArchive) {
        reportFailure("Extract", "", "Archive not opened", false);
        return false;
    }
    VfsHandle archive;
    try {
        pvVfsOpen(m_archiveSource, archive);
        std::uint8_t none = 0;
        pvVfsRead(archive, &none, 0);
    } catch (const ZipFail& f) {
        reportFailure("Extract", f.source(), f.what(), false);
        return false;
    } catch (const std::exception& ex) {
        reportFailure("Extract", "", describeFailure(ex), false);
        return false;
    }

    std::string folderPattern, mask;
    const std::string* pattern = Filter.pattern();
    if (pattern) {
        const std::string f = replaceAll(*pattern, "/", "\\");
        const std::size_t sep = f.find_last_of('\\');
        if (sep != std::string::npos) {
            folderPattern = f.substr(0, sep + 1) + "*";
            mask = f.substr(sep + 1);
        } else {
            mask = f;
        }
    }

    std::string outFolder, outName;
    if (const std::string* p = OutputTarget.path(); p && !p->empty()) {
        if (isFolder(*p)) {
            outFolder = *p;
        } else {
            std::string parent;
            std::size_t sep = std::string::npos;
            for (std::size_t k = p->size(); k-- > 0;)
                if (isSeparator((*p)[k])) {
                    sep = k;
                    break;
                }
            if (sep != std::string::npos)
                parent = sep == 0 ? "/" : p->substr(0, sep);
            if (!parent.empty() && isFolder(parent)) {
                outFolder = parent;
                outName = p->substr(sep + 1);
            } else {
                outFolder = *p;
            }
        }
    }

    bool extracted = false;
    for (std::int32_t i = 0; i < m_fileCount; ++i) {
        m_currentIndex = i;
        const ZipEntry& e = m_entries[static_cast<std::size_t>(i)];
        bool selected = true;
        if (pattern) {
            selected = (folderPattern.empty() || likeMatch(e.FileName, folderPattern)) &&
                       (mask.empty() || fileSpecMatch(afterLastSeparator(e.FileName), mask));
        } else if (const std::vector<bool>* list = Filter.selection()) {
            selected = static_cast<std::size_t>(i) < list->size() && (*list)[static_cast<std::size_t>(i)];
        } else if (const std::int32_t* index = Filter.index()) {
            selected = *index == i;
        }
        if (!selected)
            continue;
        std::string failSource, failText;
        try {
            extractEntry(archive, i, OutputTarget, outFolder, outName, extracted);
            continue;
        } catch (const UserCancelled&) {
            m_lastError = "User cancelled";
            break;
        } catch (const RunStopped&) {
            break;
        } catch (const ZipFail& f) {
            failSource = f.source();
            failText = f.what();
        } catch (const std::exception& ex) {
            failText = describeFailure(ex);
        }
        if (reportFailure("Extract", failSource, failText, true))
            break;
    }
    m_currentIndex = -1;
    return extracted;
}

} // namespace sr::zip

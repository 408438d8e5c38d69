// Extracting entries to folders, files, byte arrays or streams, with the CRC test.
#include <sys/stat.h>

#include <algorithm>
#include <memory>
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

// Most compressed bytes read in one step, and the size of the shared read buffer.
constexpr std::uint32_t kBlock = 65536;
constexpr std::uint64_t kMaxInflateRatio = 1032;   // the most one deflate byte can expand to
constexpr std::uint64_t kMaxPresize = 16ull << 20; // only a hint: the array grows as it is written
constexpr std::size_t kOutputChunk = 1 << 20;      // most output one inflate call may hold
constexpr std::size_t kMaxBatchFolders = 128;      // folders a commit batch keeps open
constexpr std::size_t kBatchFiles = 1024;          // files a commit batch gathers before its sync
constexpr const char* kShortEntry = "Invalid archive. Entry %1 holds fewer bytes than its size";
constexpr const char* kLongEntry = "Invalid archive. Entry %1 holds more bytes than its size";

// Both steer the run and do not derive from std::exception, so the handlers for entry failures
// cannot take them for one. UserCancelled makes Extract record the cancel text; RunStopped ends
// the run without a further report, as the error handler has already been asked.
struct UserCancelled {};
struct RunStopped {};

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(nativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string numbered(const char* text, std::int64_t n) {
    return ReplaceText(text, "%1", std::to_string(n));
}

// True only when a whole part is "..": "a/../b" has one, "a..b" and "..." do not. The loop runs
// one step past the last character so that the part after the last separator is tested too.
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

// A dot in a folder name is not an extension: in "dir.v1/file" the dot at 3 lies before the
// separator at 6, so the name comes back whole.
std::string withoutExtension(const std::string& name) {
    const std::size_t dot = name.find_last_of('.');
    const std::size_t sep = name.find_last_of("\\/");
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep))
        return name;
    return name.substr(0, dot);
}

} // namespace

// Extracted files wait in a batch for one sync before they are put in place. While one batch's sync
// runs on its own thread, the next batch is written.
struct cZipArchive::PendingFiles {
    // The position of an Output in the vector is the tag its file has in the batch, so the vector
    // must keep its order until the commit is done.
    struct Output {
        std::int32_t index;
        ZipIo file;
    };
    VfsCommitBatch batch;
    std::vector<Output> outputs;
};

// At most two batches exist between entries: current takes new files and syncing, if set, has its
// sync under way. extracted becomes the result of Extract.
struct cZipArchive::ExtractRun {
    std::unique_ptr<PendingFiles> current = std::make_unique<PendingFiles>();
    std::unique_ptr<PendingFiles> syncing;
    bool extracted = false;
};

// Checks the local header, settles the target, asks the event handler, then writes the data while
// counting size and CRC. A regular file is only handed to the current batch, and only after all
// checks have passed, so a failed entry is never committed; other outputs are completed at once.
// An entry's own failure is thrown as an exception for Extract to report.
void cZipArchive::extractEntry(VfsHandle& archive, std::int32_t i, const ZipIo& outputTarget,
                               const std::string& outFolder, const std::string& outName, ExtractRun& run) {
    ZipEntry& e = m_entries[static_cast<std::size_t>(i)];
    const ZipEngine& engine = zipEngine();

    std::uint8_t lh[30];
    if (e.Offset < 0)
        throw ZipFail("", numbered("Invalid local header. Entry %1 has invalid signature", i + 1));
    pvVfsSeek(archive, e.Offset, 0);
    if (vfsReadFull(archive, lh, 30) != 30 || le32(lh) != 0x04034b50)
        throw ZipFail("", numbered("Invalid local header. Entry %1 has invalid signature", i + 1));
    // Name and extra field lengths come from the local header, whose fixed part of 30 bytes has
    // just been read, so the seek is relative to its end. With the header at 100, a name of 8
    // bytes and no extra field, the data start at 138.
    const std::int64_t dataStart =
        pvVfsSeek(archive, static_cast<std::int64_t>(le16(lh + 26)) + le16(lh + 28), 1);
    // An entry's data may reach up to its recorded limit but not past it. A negative compressed
    // size counts as zero, which keeps the unsigned sum from wrapping.
    if (static_cast<std::size_t>(i) < m_dataLimits.size() &&
        static_cast<std::uint64_t>(dataStart) +
                static_cast<std::uint64_t>(std::max<std::int64_t>(e.CompressedSize, 0)) >
            m_dataLimits[static_cast<std::size_t>(i)])
        throw ZipFail("", numbered("Invalid archive. Entry %1 overlaps another entry", i + 1));

    // Only stored (0) and deflate (8) data can be decoded. If the error report does not stop the
    // run, the entry is treated as stored and its raw bytes are copied out. The change is made in
    // m_entries itself, so it outlasts this call.
    if (e.Method != 0 && e.Method != 8) {
        if (pvSetError("cZipArchive::Extract (backup/zip/zip_extract.cpp)",
                       numbered("Unsupported compression method %1", e.Method), true))
            throw RunStopped{};
        e.Method = 0;
    }

    // The output.
    const std::string* targetPath = outputTarget.path();
    ZipIo outFile = outputTarget;
    std::vector<std::string> parts;
    std::string outPath;
    // Only a path target needs a name below the output folder; byte arrays and streams receive the
    // data without one.
    if (targetPath) {
        // The entry's own name is tested before outName is applied, so a ".." part fails the entry
        // even when outName replaces the whole name.
        if (hasDotDotPart(e.FileName))
            throw ZipFail("", "Invalid entry name (" + e.FileName + ")");
        std::string rel = e.FileName;
        // For the entry "docs/a.txt", the name "*.*" gives "docs/a.txt", "*.bak" gives
        // "docs/a.bak" and "x.txt" is taken as it is. "*.*" must be tested first because it also
        // contains "*".
        if (!outName.empty()) {
            if (outName.find("*.*") != std::string::npos)
                rel = ReplaceText(outName, "*.*", e.FileName);
            else if (outName.find('*') != std::string::npos)
                rel = ReplaceText(outName, "*", withoutExtension(e.FileName));
            else
                rel = outName;
        }
        // This check covers the final relative name, including what the caller's outName added,
        // and yields the separate parts used to create the file.
        if (!safeRelativeParts(rel, parts))
            throw ZipFail("", "Invalid entry name (" + e.FileName + ")");
        std::string joined;
        for (std::size_t k = 0; k < parts.size(); ++k)
            joined += (k ? "/" : "") + parts[k];
        if (parts.back().empty() && parts.size() > 1)
            joined += "/";
        outPath = joined.empty() ? outFolder : nativeJoin(outFolder, joined);
        outFile = ZipIo(outPath);
    }
    bool skip = false;
    if (m_events) {
        // The handler starts from the present cancel flag and its answer is stored back, so an
        // earlier request stays in force if the handler leaves it alone. A cancel is tested before
        // skip and wins when both are set.
        bool cancel = m_cancel;
        m_events->BeforeExtract(i, outFile, skip, cancel);
        m_cancel = cancel;
    }
    if (m_cancel)
        throw UserCancelled{};
    if (skip)
        return;

    VfsHandle out;
    // The path counts as redirected when the handler changed it. Only the path composed above is
    // created from outFolder and the checked parts, and with the batch; a path of the handler's
    // choosing no longer matches those parts and is opened as given.
    const bool redirected = !targetPath || !outFile.path() || *outFile.path() != outPath;
    if (!redirected) {
        pvVfsCreateBelow(outFolder, parts, out, &run.current->batch, ExtractMode);
    } else {
        if (ByteArray* a = outFile.arrayRef(); a && e.Size > 0) {
            // Sized up front, but never beyond what the stored data could give.
            const std::uint64_t cs = static_cast<std::uint64_t>(std::max<std::int64_t>(e.CompressedSize, 0));
            // An entry that claims 4 GiB but stores 1000 deflated bytes reserves 1,032,000 bytes
            // here, not the claimed size.
            const std::uint64_t bound = e.Method == 8 ? cs * kMaxInflateRatio : cs;
            a->resize(
                static_cast<std::size_t>(std::min({static_cast<std::uint64_t>(e.Size), bound, kMaxPresize})));
        }
        pvVfsCreate(outFile, out, ExtractMode);
    }
    const bool folderEntry = endsWithSeparator(e.FileName) || (e.Attributes & (kAttrDirectory | kAttrVolume));

    // Without stored data nothing is decoded, but a file entry must agree with that: its size must
    // not be positive and its CRC must be 0, the CRC-32 of no bytes. Progress is reported as 1 of
    // 1 because there is no byte count to measure against.
    if (e.CompressedSize <= 0) {
        if (!folderEntry) {
            pvVfsSetEof(out, e.FileName);
            if (e.Size > 0)
                throw ZipFail("", numbered(kShortEntry, i + 1));
            if (e.Crc32 != 0)
                throw ZipFail("", "CRC check failed"); // data are missing
        }
        if (raiseProgress(1, 1))
            throw UserCancelled{};
    } else if (!out.folderOnly) {
        // Bit 0 of the flags marks an encrypted entry. Any with data fails here, after one
        // progress call that still lets the user cancel.
        if (e.Flags & 1) {
            if (raiseProgress(0, e.CompressedSize))
                throw UserCancelled{};
            throw ZipFail("", "Crypto not compiled (ZIP_CRYPTO = 1)");
        }
        Decompressor* dec = nullptr;
        if (e.Method == 8) {
            // One per object, started afresh for each entry: small entries do not pay for its memory.
            if (m_decompressor)
                m_decompressor->inflater.reset();
            else
                m_decompressor = InflateInit(engine);
            dec = m_decompressor.get();
            if (!dec)
                throw ZipFail("", "Cannot init inflate decompressor");
        }
        std::vector<std::uint8_t>& buf = m_block; // one per object: small entries do not pay for it each
        buf.resize(kBlock);
        // The CRC starts with all bits set and is inverted for the comparison below; for no bytes
        // that gives 0.
        std::uint32_t crc = 0xFFFFFFFFu;
        std::uint64_t readSoFar = 0, written = 0;
        const std::uint64_t total = static_cast<std::uint64_t>(e.CompressedSize);
        const std::uint64_t limit = static_cast<std::uint64_t>(std::max<std::int64_t>(e.Size, 0));
        // Progress is raised before the end test, so the last call reports the full size. With
        // full reads, 100,000 bytes give calls at 0, 65536 and 100000.
        for (;;) {
            if (raiseProgress(static_cast<std::int64_t>(readSoFar), e.CompressedSize))
                throw UserCancelled{};
            if (readSoFar >= total)
                break;
            const std::uint32_t want =
                static_cast<std::uint32_t>(std::min<std::uint64_t>(kBlock, total - readSoFar));
            // A short read is accepted and the loop asks for the rest; only a read of nothing
            // before the end is an error.
            const std::uint32_t got = pvVfsRead(archive, buf.data(), want);
            if (got == 0)
                throw ZipFail("", "Error reading archive");
            readSoFar += got;
            if (e.Method == 8) {
                // Taken out in bounded pieces: a small chunk of deflate data can expand a thousandfold.
                InflateParams p;
                p.input = buf.data();
                p.inputLength = got;
                p.outputChunk = kOutputChunk;
                do {
                    // The limit is what is left of the declared size, worked out anew for each
                    // piece, so the pieces together cannot exceed it. The inner min keeps the
                    // unsigned subtraction from wrapping.
                    p.outputLimit = static_cast<std::size_t>(limit - std::min(limit, written));
                    if (!InflateBlock(*dec, p, crc))
                        throw ZipFail("", dec->inflater.overLimit() ? numbered(kLongEntry, i + 1)
                                                                    : std::string("Error decompressing"));
                    if (!p.output.empty())
                        pvVfsWrite(out, p.output.data(), static_cast<std::uint32_t>(p.output.size()));
                    written += p.output.size();
                    // The input has been handed over; further rounds only fetch pending output,
                    // and passing the bytes again would decode them twice.
                    p.inputLength = 0;
                } while (p.pending);
            } else {
                // Stored data are cut at the declared size.
                const std::uint32_t n = static_cast<std::uint32_t>(
                    std::min<std::uint64_t>(got, limit - std::min(limit, written)));
                // Only the bytes that are written enter the CRC. With a size of 70000 and 80000
                // stored bytes, the second block brings 14464 bytes and 4464 of them count.
                Crc32Update(engine, buf.data(), n, crc);
                if (n)
                    pvVfsWrite(out, buf.data(), n);
                written += n;
            }
        }
        // All compressed bytes are used up but the deflate stream has not reached its end, so the
        // data are cut off.
        if (dec && !dec->inflater.finished())
            throw ZipFail("", "Error decompressing");
        pvVfsSetEof(out, e.FileName);
        if (e.Crc32 != ~crc)
            throw ZipFail("", "CRC check failed");
        // Catches an entry whose CRC fits but whose declared size is larger than its data. Too
        // much output cannot get this far: inflating fails at the limit and stored data are cut.
        if (written < limit)
            throw ZipFail("", numbered(kShortEntry, i + 1));
    }
    // The file is not complete until its batch is committed, so ExtractComplete and the extracted
    // flag are left to commitPending. The tag is taken before push_back, when size() is still the
    // index the new output will get.
    if (out.kind == VfsHandle::Kind::File) {
        PendingFiles& p = *run.current;
        p.batch.add(out, static_cast<std::int32_t>(p.outputs.size()));
        p.outputs.push_back({i, std::move(outFile)});
        return;
    }
    commitAll(run); // the events keep the order of the entries
    pvVfsClose(out);
    if (m_events)
        m_events->ExtractComplete(i, outFile);
    run.extracted = true;
}

// The batch reports each file back by its tag, as put in place or as failed. A stop asked for by
// the error handler is only noted and thrown after the commit has returned and the outputs are
// cleared, so it does not cut the commit short.
void cZipArchive::commitPending(PendingFiles& pending, bool& extracted) {
    bool stop = false;
    pending.batch.commit(
        [&](std::int32_t tag) {
            const PendingFiles::Output& o = pending.outputs[static_cast<std::size_t>(tag)];
            m_currentIndex = o.index;
            if (m_events)
                m_events->ExtractComplete(o.index, o.file);
            extracted = true;
        },
        [&](std::int32_t tag, const ZipFail& f) {
            m_currentIndex = pending.outputs[static_cast<std::size_t>(tag)].index;
            if (reportFailure("Extract", f.source(), f.what(), true))
                stop = true;
        });
    pending.outputs.clear();
    if (stop)
        throw RunStopped{};
}

void cZipArchive::commitAll(ExtractRun& run) {
    // Taken out of run before anything can throw. If committing the older batch ends in
    // RunStopped, a second call finds no syncing batch and goes on with the current one. The older
    // batch goes first to keep the order of the entries.
    std::unique_ptr<PendingFiles> syncing = std::move(run.syncing);
    if (syncing) {
        run.current->batch.startSync(); // both syncs at once
        commitPending(*syncing, run.extracted);
    }
    commitPending(*run.current, run.extracted);
}

// A full batch starts its sync and the next one takes the new files; the batch before it, whose sync
// has had a batch's time to run, is put in place.
void cZipArchive::rotatePending(ExtractRun& run) {
    // Either limit is enough to rotate: 1024 files, or 128 folders even with few files in them.
    const PendingFiles& p = *run.current;
    if (p.batch.size() < kBatchFiles && p.batch.folders() < kMaxBatchFolders)
        return;
    // With A syncing and B full, B becomes the syncing batch, a new C takes the files and A is
    // committed. The commit comes last because it may throw RunStopped, and by then run is
    // consistent for the final commitAll.
    std::unique_ptr<PendingFiles> done = std::move(run.syncing);
    run.syncing = std::move(run.current);
    run.current = std::make_unique<PendingFiles>();
    run.syncing->batch.startSync();
    if (done)
        commitPending(*done, run.extracted);
}

// Returns true when at least one entry was completed, even if others failed or the run was
// stopped. Errors in single entries are reported one by one and do not end the loop unless the
// handler asks for it.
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
        // Opening and this read of zero bytes share one set of handlers, so a failure is reported
        // once for the archive, with no current entry, and not again for each entry.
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
        const std::string f = ReplaceText(*pattern, "/", "\\");
        const std::size_t sep = f.find_last_of('\\');
        if (sep != std::string::npos) {
            folderPattern = f.substr(0, sep + 1) + "*";
            mask = f.substr(sep + 1);
        } else {
            mask = f;
        }
    }

    std::string outFolder, outName;
    // An existing folder receives the entries. Otherwise, if only the parent exists, the last part
    // is a file name or mask: "/out/new" gives the folder "/out" and the name "new". If the parent
    // does not exist either, or the path has no separator, the whole path is the output folder.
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

    ExtractRun run;
    for (std::int32_t i = 0; i < m_fileCount; ++i) {
        m_currentIndex = i;
        const ZipEntry& e = m_entries[static_cast<std::size_t>(i)];
        // Without any filter every entry is selected. A selection list shorter than the archive
        // leaves the remaining entries out.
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
        // The handlers below only collect the texts; the report is made once, after them, for both
        // kinds of failure.
        std::string failSource, failText;
        try {
            rotatePending(run);
            extractEntry(archive, i, OutputTarget, outFolder, outName, run);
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
    // What was extracted completely is put in place also when the run stopped early.
    try {
        // A stop while the older batch is committed leaves the current one still waiting, hence
        // the second call below. A further stop is ignored because nothing is left to do.
        commitAll(run);
    } catch (const RunStopped&) {
        try {
            commitAll(run); // the rest, after the handler's stop
        } catch (const RunStopped&) {
        }
    }
    m_currentIndex = -1;
    return run.extracted;
}

} // namespace sr::zip

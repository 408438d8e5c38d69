// Damaged and hostile archives: truncated files, absurd counts and sizes, overlapping entries, names
// that try to leave the output folder, a symbolic link in the way, and a deflate bomb. Each gives a
// clear error, never a crash, and nothing is written outside the output folder. This suite also runs
// built with AddressSanitizer and UndefinedBehaviorSanitizer.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <functional>

#include "backup/zip/zip_archive.h"
#include "backup/zip/zip_bytes.h"
#include "tests/backup/zip/zip_test_util.h"

using namespace sr::zip;
using ziptest::TempDir;

#ifndef ZIP_HOSTILE_SUITE
// A build may define another suite name, so that the same tests can be compiled again and told
// apart in the results.
#define ZIP_HOSTILE_SUITE ZipHostile
#endif

namespace {

ByteArray bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// Overwrites two bytes in place, low byte first as in all ZIP fields. There is no bounds check: at
// + 1 must lie inside the array. The length never changes, so offsets taken before a patch stay
// valid after it.
void put16(ByteArray& a, std::size_t at, std::uint16_t v) {
    a[at] = static_cast<std::uint8_t>(v);
    a[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(ByteArray& a, std::size_t at, std::uint32_t v) {
    put16(a, at, static_cast<std::uint16_t>(v));
    put16(a, at + 2, static_cast<std::uint16_t>(v >> 16));
}

// A small valid archive: two deflated text entries and one stored.
ByteArray sampleArchive() {
    cZipArchive w;
    w.AddFile(ZipIo::copyOf(ziptest::textLike(20000, 1)), "a.txt");
    w.AddFile(ZipIo::copyOf(ziptest::textLike(30000, 2)), "dir\\b.txt");
    w.AddFile(ZipIo::copyOf(bytes("plain stored bytes")), "c.txt", "", "", 0, 0);
    ByteArray a;
    w.CompressArchive(&a);
    return a;
}

// The end record is 22 bytes long and is the last thing in the archive only while there is no
// archive comment. With a comment this would point into the wrong place.
std::size_t eocdOf(const ByteArray& a) {
    return a.size() - 22;
}
// Offset 16 of the end record holds the start of the central directory. Where an archive has a
// single entry, this is also the position of its central header.
std::size_t centralOf(const ByteArray& a) {
    return le32(&a[eocdOf(a) + 16]);
}

// A hand-made archive of one stored entry with the given raw name.
ByteArray archiveWithName(const std::string& rawName, const std::string& data = "evil") {
    // Writes the records field by field, so the name goes in exactly as given. The layout is fixed
    // and other tests patch it by offset: local header at 0, name at 30, data right after the
    // name, then one central header and the 22-byte end record. For "short.txt" with "evil" the
    // directory starts at 30 + 9 + 4 = 43.
    RecordWriter w;
    const std::uint32_t crc = [&] {
        cZipArchive z;
        return z.CalcCrc32Array(bytes(data));
    }();
    w.u32(0x04034b50);
    w.u16(10);
    w.u16(0);
    // Method 0 means stored, which is why the compressed and uncompressed sizes below are the same
    // value.
    w.u16(0);
    w.u16(0);
    w.u16(0x21);
    w.u32(crc);
    w.u32(static_cast<std::uint32_t>(data.size()));
    w.u32(static_cast<std::uint32_t>(data.size()));
    w.u16(static_cast<std::uint32_t>(rawName.size()));
    w.u16(0);
    w.raw(rawName);
    w.raw(data);
    const std::size_t cd = w.bytes.size();
    w.u32(0x02014b50);
    w.u16(45);
    w.u16(10);
    w.u16(0);
    w.u16(0);
    w.u16(0);
    w.u16(0x21);
    w.u32(crc);
    w.u32(static_cast<std::uint32_t>(data.size()));
    w.u32(static_cast<std::uint32_t>(data.size()));
    w.u16(static_cast<std::uint32_t>(rawName.size()));
    w.u16(0);
    w.u16(0);
    w.u16(0);
    w.u16(0);
    w.u32(32);
    // The local header is at the very start of the archive. The offset is the last fixed field,
    // and the name follows at 46.
    w.u32(0);
    w.raw(rawName);
    const std::size_t cdSize = w.bytes.size() - cd;
    w.u32(0x06054b50);
    w.u16(0);
    w.u16(0);
    w.u16(1);
    w.u16(1);
    w.u32(static_cast<std::uint32_t>(cdSize));
    w.u32(static_cast<std::uint32_t>(cd));
    w.u16(0);
    return w.bytes;
}

// Opens (and when that works, extracts everything from) an archive into a fresh folder; returns
// whether any entry was extracted. Nothing may appear beside the output folder.
bool openAndExtract(const ByteArray& archive, std::string* lastError = nullptr) {
    TempDir dir;
    const std::string out = dir / "out";
    ::mkdir(out.c_str(), 0777);
    cZipArchive r;
    bool ok = false;
    // OpenArchive() takes a pointer to a mutable array, so it gets a copy that outlives the
    // extraction, and the caller's archive stays as it was.
    ByteArray copy = archive;
    if (r.OpenArchive(&copy)) {
        // Both ways out are tried, the folder and then each entry in memory, but only the folder
        // decides the result. The error is read after both, so it may stem from the memory pass.
        ok = r.Extract(out);
        ByteArray mem;
        for (std::int32_t i = 0; i < r.FileCount(); ++i)
            r.Extract(&mem, i);
    }
    if (lastError)
        *lastError = r.LastError();
    // The folder was fresh, so anything besides out in this listing was written by an entry that
    // got out of its folder.
    EXPECT_EQ(ziptest::listTree(dir.path(), false), std::vector<std::string>{out})
        << "written beside the output folder";
    return ok;
}

} // namespace

TEST(ZIP_HOSTILE_SUITE, TruncatedArchivesNeverCrash) {
    const ByteArray a = sampleArchive();
    // Every length is tried below 200 bytes, where the first headers lie, and then each 37th to
    // keep the run short. The result is not checked, as a cut archive may still yield some
    // entries.
    for (std::size_t len = 0; len < a.size(); len += (len < 200 ? 1 : 37)) {
        SCOPED_TRACE(len);
        openAndExtract(ByteArray(a.begin(), a.begin() + static_cast<long>(len)));
    }
}

TEST(ZIP_HOSTILE_SUITE, BogusCountsSizesAndOffsets) {
    const ByteArray a = sampleArchive();
    // Both positions come from the intact archive. They hold for each damaged copy too, because
    // the changes overwrite bytes and do not move any.
    const std::size_t e = eocdOf(a);
    const std::size_t c = centralOf(a);
    struct Damage {
        const char* what;
        std::function<void(ByteArray&)> apply;
    };
    // Offsets from e are fields of the end record: 8 is an entry count, 16 the directory offset.
    // Those from c are fields of the first central header: 20 and 24 the compressed and
    // uncompressed sizes, 28 and 30 the lengths of name and extra field, 42 the local header
    // offset.
    const std::vector<Damage> damages = {
        {"count 65535", [&](ByteArray& b) { put16(b, e + 8, 0xFFFF); }},
        {"directory offset past the end", [&](ByteArray& b) { put32(b, e + 16, 0x7FFFFFF0); }},
        {"huge uncompressed size", [&](ByteArray& b) { put32(b, c + 24, 0xFFFFFFF0); }},
        {"huge compressed size", [&](ByteArray& b) { put32(b, c + 20, 0xFFFFFFF0); }},
        {"local offset past the end", [&](ByteArray& b) { put32(b, c + 42, 0x7FFFFFFF); }},
        {"name length past the end", [&](ByteArray& b) { put16(b, c + 28, 0xFFFF); }},
        {"extra length past the end", [&](ByteArray& b) { put16(b, c + 30, 0x8000); }},
        {"zip64 sizes without records",
         [&](ByteArray& b) {
             // All bits set in a size field mean that the real value stands in a ZIP64 extra
             // field, which the reader then has to find missing.
             put32(b, c + 20, 0xFFFFFFFF);
             put32(b, c + 24, 0xFFFFFFFF);
         }},
        {"zip64 offset without records", [&](ByteArray& b) { put32(b, e + 16, 0xFFFFFFFF); }},
        {"size 0 with data", [&](ByteArray& b) { put32(b, c + 24, 0); }},
        {"bad local signature", [&](ByteArray& b) { put32(b, 0, 0x12345678); }},
        {"deflated data garbled",
         [&](ByteArray& b) {
             for (std::size_t i = 40; i < 80; ++i)
                 b[i] ^= 0xA5;
         }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        ByteArray b = a;
        d.apply(b);
        std::string err;
        openAndExtract(b, &err);
    }
}

TEST(ZIP_HOSTILE_SUITE, Zip64CountMustFitTheDirectory) {
    cZipArchive w;
    w.AddFile(ZipIo::copyOf(bytes("x")), "x.txt");
    ByteArray a;
    ASSERT_TRUE(w.CompressArchive(&a, "", 6, kUseAsNeeded, kUseAlways));
    // Counted from the end: the end record of 22 bytes, the ZIP64 locator of 20 and the ZIP64 end
    // record of 56. The signature check below guards this sum, as the patches would otherwise hit
    // other data.
    const std::size_t rec = a.size() - 22 - 20 - 56;
    ASSERT_EQ(le32(&a[rec]), 0x06064b50u);
    // The 64-bit count is written as two halves, the low one first. Multiplied by the 46 bytes of
    // the smallest central header it no longer fits into 64 bits, so a reader that compares the
    // plain product with the directory size would work with a wrapped value.
    put32(a, rec + 24, 0xFFFFFFFF);
    put32(a, rec + 28, 0x0FFFFFFF); // 2^60 entries
    cZipArchive r;
    EXPECT_FALSE(r.OpenArchive(&a));
    EXPECT_EQ(r.LastError(), "Invalid archive. Entry count does not fit the central directory");
}

// The archive of sampleArchive() with a central header changed by edit (given the header's position).
ByteArray withCentralEdit(int entry, const std::function<void(ByteArray&, std::size_t)>& edit) {
    // The entry index counts from 0, while the reader's messages count from 1: an edit of entry 1
    // is reported as "Entry 2". Central headers vary in length, so the loop steps over each by its
    // 46 fixed bytes plus name, extra field and comment.
    ByteArray a = sampleArchive();
    std::size_t c = centralOf(a);
    for (int k = 0; k < entry; ++k)
        c += 46 + le16(&a[c + 28]) + le16(&a[c + 30]) + le16(&a[c + 32]);
    edit(a, c);
    return a;
}

TEST(ZIP_HOSTILE_SUITE, OverlappingEntriesAreRefusedBeforeAnythingIsWritten) {
    // Two central entries pointing at one local header (the second renamed).
    ByteArray a = archiveWithName("one.txt", "shared data");
    const std::size_t cd = le32(&a[a.size() - 22 + 16]);
    const std::size_t cdLen = a.size() - 22 - cd;
    // Keeps everything up to the end record, which is dropped because its count and size would no
    // longer fit. The directory is then appended a second time, and a new end record states two
    // entries and twice the length.
    ByteArray same(a.begin(), a.begin() + static_cast<long>(cd + cdLen));
    same.insert(same.end(), a.begin() + static_cast<long>(cd), a.begin() + static_cast<long>(cd + cdLen));
    // This is the first letter of the copied name, which turns "one.txt" into "tne.txt". With
    // different names, only the shared local header can give the overlap away.
    same[same.size() - cdLen + 46] = 't';
    RecordWriter end;
    end.u32(0x06054b50);
    end.u16(0);
    end.u16(0);
    end.u16(2);
    end.u16(2);
    end.u32(static_cast<std::uint32_t>(2 * cdLen));
    end.u32(static_cast<std::uint32_t>(cd));
    end.u16(0);
    same.insert(same.end(), end.bytes.begin(), end.bytes.end());

    const ByteArray sample = sampleArchive();
    const std::size_t firstCentral = centralOf(sample);
    // Reads the local header offset from the second central header. Only the name of the first one
    // is stepped over, so this relies on that header having neither extra field nor comment.
    const std::uint32_t secondLocal =
        le32(&sample[firstCentral + 46 + le16(&sample[firstCentral + 28]) + 42]);
    struct Case {
        const char* name;
        ByteArray archive;
        const char* error;
    };
    // Offset 40 lies past the first entry's header and name, thus in its data. Using secondLocal
    // as a compressed size overshoots, since the data start only after the first header. The last
    // entry's data end where the directory begins, so 100 more bytes run into it.
    const std::vector<Case> cases = {
        {"same local header", same, "Invalid archive. Entry 2 overlaps another entry"},
        {"second entry inside the first one's data",
         withCentralEdit(1, [&](ByteArray& x, std::size_t c) { put32(x, c + 42, 40); }),
         "Invalid archive. Entry 2 overlaps another entry"},
        {"first entry's data run into the second",
         withCentralEdit(0, [&](ByteArray& x, std::size_t c) { put32(x, c + 20, secondLocal); }),
         "Invalid archive. Entry 2 overlaps another entry"}, // the later of the two is named
        {"last entry's data run into the directory",
         withCentralEdit(2, [](ByteArray& x, std::size_t c) { put32(x, c + 20, le32(&x[c + 20]) + 100); }),
         "Invalid archive. Entry 3 overlaps the central directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteArray copy = c.archive;
        cZipArchive r;
        // One bad pair refuses the whole archive, and no entry is listed, so there is nothing left
        // that could be extracted.
        EXPECT_FALSE(r.OpenArchive(&copy));
        EXPECT_EQ(r.LastError(), c.error);
        EXPECT_EQ(r.FileCount(), 0);
        std::string error;
        EXPECT_FALSE(openAndExtract(c.archive, &error));
    }
}

TEST(ZIP_HOSTILE_SUITE, EntriesShortOfTheirSizeNeverReportSuccess) {
    struct Case {
        const char* name;
        ByteArray archive;
        std::string error;
    };
    // Stored data of 4 bytes with their CRC, but a size of 100; a compressed size of 0 with a size of 4.
    ByteArray shortStored = archiveWithName("short.txt", "evil");
    const std::size_t cd = le32(&shortStored[shortStored.size() - 22 + 16]);
    // Only the central header's uncompressed size changes. The compressed size and the CRC still
    // match the four bytes, so the checksum alone would not reveal the shortage.
    put32(shortStored, cd + 24, 100);
    ByteArray noData = archiveWithName("nodata.txt", "evil");
    const std::size_t cd2 = le32(&noData[noData.size() - 22 + 16]);
    put32(noData, cd2 + 20, 0);
    const std::vector<Case> cases = {
        {"stored data shorter than the size", shortStored,
         "Invalid archive. Entry 1 holds fewer bytes than its size"},
        {"no data for a size", noData, "Invalid archive. Entry 1 holds fewer bytes than its size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ByteArray copy = c.archive;
        cZipArchive r;
        // Opening succeeds because the ranges are in order. The shortage comes to light only when
        // the data are read, which is why extraction has to fail and leave nothing behind.
        ASSERT_TRUE(r.OpenArchive(&copy));
        EXPECT_FALSE(r.Extract(dir.path()));
        EXPECT_EQ(r.LastError(), c.error);
        EXPECT_TRUE(ziptest::listTree(dir.path(), true).empty());
        ByteArray mem;
        EXPECT_FALSE(r.Extract(&mem, 0));
    }

    // A local header with a size but neither a compressed size nor a descriptor after its data: the
    // local header scan cannot delimit it and leaves it out, with an error.
    ByteArray scan = archiveWithName("lost.bin", std::string(200, 'x'));
    // Without directory and end record the reader falls back to scanning the local headers.
    scan.resize(le32(&scan[scan.size() - 22 + 16])); // no directory
    put32(scan, 18, 0);                              // compressed size
    put32(scan, 14, 0);                              // CRC
    cZipArchive r;
    // Success here does not mean that no entry was lost: the archive opens with none, and just
    // LastError() tells of it.
    ASSERT_TRUE(r.OpenArchive(&scan));
    EXPECT_EQ(r.FileCount(), 0);
    EXPECT_EQ(r.LastError(), "Invalid archive. Entry 1 has no data descriptor");
}

TEST(ZIP_HOSTILE_SUITE, NamesCannotLeaveTheOutputFolder) {
    struct Case {
        std::string raw;
        std::string landsAt; // relative to the output folder; empty: refused
    };
    // A ".." part refuses the entry, even behind another folder. Backslashes count as separators,
    // leading separators and "." or empty parts drop out, and a colon becomes "_", so "C:\\x.txt"
    // ends up in a folder "C_".
    const std::vector<Case> cases = {
        {"../x.txt", ""},
        {"a/../../x.txt", ""},
        {"..\\x.txt", ""},
        {"a/./b.txt", "a/b.txt"},
        {"a//b.txt", "a/b.txt"},
        {"./a/b.txt", "a/b.txt"},
        {"/etc/x.txt", "etc/x.txt"},
        {"\\\\server\\x.txt", "server/x.txt"},
        {"C:\\x.txt", "C_/x.txt"},
        {"C:x.txt", "C_x.txt"},
        {"..", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        TempDir dir;
        const std::string out = dir / "out";
        ::mkdir(out.c_str(), 0777);
        ByteArray a = archiveWithName(c.raw);
        cZipArchive r;
        ASSERT_TRUE(r.OpenArchive(&a));
        const bool ok = r.Extract(out);
        if (c.landsAt.empty()) {
            EXPECT_FALSE(ok);
            // rfind() with position 0 can only match at the start, so this tests the prefix and
            // leaves the rest of the message open.
            EXPECT_EQ(r.LastError().rfind("Invalid entry name (", 0), 0u) << r.LastError();
        } else {
            EXPECT_TRUE(ok) << r.LastError();
            EXPECT_EQ(ziptest::readFile(out + "/" + c.landsAt), bytes("evil"));
        }
        EXPECT_EQ(ziptest::listTree(dir.path(), false), std::vector<std::string>{out});
    }
}

TEST(ZIP_HOSTILE_SUITE, SymbolicLinksInTheOutputAreNotFollowed) {
    TempDir dir;
    const std::string out = dir / "out";
    const std::string outside = dir / "outside";
    ::mkdir(out.c_str(), 0777);
    ::mkdir(outside.c_str(), 0777);
    ASSERT_EQ(::symlink(outside.c_str(), (out + "/link").c_str()), 0);
    ziptest::writeFile(outside + "/victim.txt", "precious");
    ASSERT_EQ(::symlink((outside + "/victim.txt").c_str(), (out + "/file.txt").c_str()), 0);

    // A folder part that is a link to elsewhere: refused.
    ByteArray a = archiveWithName("link/new.txt");
    cZipArchive r;
    ASSERT_TRUE(r.OpenArchive(&a));
    EXPECT_FALSE(r.Extract(out));
    EXPECT_FALSE(ziptest::exists(outside + "/new.txt"));

    // A file that is a link: the link itself is replaced, its target is untouched.
    ByteArray b = archiveWithName("file.txt");
    cZipArchive r2;
    ASSERT_TRUE(r2.OpenArchive(&b));
    EXPECT_TRUE(r2.Extract(out)) << r2.LastError();
    EXPECT_EQ(ziptest::readFile(outside + "/victim.txt"), bytes("precious"));
    struct stat st {};
    // lstat() looks at the link itself. stat() would follow it and report a regular file even if
    // the link were still in place.
    ASSERT_EQ(::lstat((out + "/file.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ziptest::readFile(out + "/file.txt"), bytes("evil"));
}

TEST(ZIP_HOSTILE_SUITE, FailedExtractionKeepsTheOldFile) {
    TempDir dir;
    ByteArray a = archiveWithName("keep.txt", "new content");
    // 30 bytes of local header and 8 of name lead to the data, and 2 more to the third byte: "new"
    // becomes "nev". The length still fits, so the error shows only in the CRC, once all data have
    // been read.
    a[30 + 8 + 2] ^= 1; // alter the stored data
    ziptest::writeFile(dir / "keep.txt", "old content");
    cZipArchive r;
    ASSERT_TRUE(r.OpenArchive(&a));
    EXPECT_FALSE(r.Extract(dir.path()));
    EXPECT_EQ(r.LastError(), "CRC check failed");
    EXPECT_EQ(ziptest::readFile(dir / "keep.txt"), bytes("old content"));
    EXPECT_EQ(ziptest::listTree(dir.path(), true),
              std::vector<std::string>{dir / "keep.txt"}); // no temporary left
}

TEST(ZIP_HOSTILE_SUITE, DeflateBombIsCutAtItsDeclaredSize) {
    // 16 MiB of zeros deflate to about 16 KiB; the entry claims 1000 bytes.
    cZipArchive w;
    w.AddFile(ZipIo::copyOf(ByteArray(16 << 20, 0)), "bomb.bin");
    ByteArray a;
    ASSERT_TRUE(w.CompressArchive(&a, "", 9));
    const std::size_t c = centralOf(a);
    // Only the declared size is lowered. The compressed size stays true, so the archive opens and
    // the limit has to act while inflating.
    put32(a, c + 24, 1000);
    TempDir dir;
    cZipArchive r;
    ASSERT_TRUE(r.OpenArchive(&a));
    EXPECT_FALSE(r.Extract(dir.path()));
    EXPECT_EQ(r.LastError(), "Invalid archive. Entry 1 holds more bytes than its size");
    EXPECT_FALSE(ziptest::exists(dir / "bomb.bin"));
    ByteArray mem;
    EXPECT_FALSE(r.Extract(&mem, 0));
    // Failure alone would not do: the buffer must never have grown past the declared size, however
    // much the data would expand to.
    EXPECT_LE(mem.size(), 1000u);
}

TEST(ZIP_HOSTILE_SUITE, ExtractByIndexWritesExactlyThatEntry) {
    const ByteArray a = sampleArchive();
    TempDir dir;
    cZipArchive r;
    ByteArray copy = a;
    ASSERT_TRUE(r.OpenArchive(&copy));
    // The index counts from 0, so 1 is the entry added as "dir\\b.txt". Its folder has to be
    // created on the way, and its neighbours must not appear.
    ASSERT_TRUE(r.Extract(dir.path(), 1));
    EXPECT_EQ(ziptest::listTree(dir.path(), true, true), std::vector<std::string>{dir / "dir/b.txt"});
}

TEST(ZIP_HOSTILE_SUITE, RandomBytesAndFlippedBitsNeverCrash) {
    const ByteArray a = sampleArchive();
    // The fixed seed repeats the same damage on each run, so a failing round can be found again.
    std::mt19937 rng(99);
    for (int round = 0; round < 200; ++round) {
        ByteArray b = a;
        // One to eight flips; two may hit the same bit and cancel out, so a round can leave the
        // archive intact. That is why no result is expected here.
        const int flips = 1 + static_cast<int>(rng() % 8);
        for (int f = 0; f < flips; ++f)
            b[rng() % b.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        openAndExtract(b);
    }
    for (int round = 0; round < 50; ++round)
        openAndExtract(ziptest::randomBytes(rng() % 4000, rng()));
}

// The archive object: its properties and entry table, writing and reading archives in memory and on
// disk, the records it writes, filters, templates, events and error texts.
#include <gtest/gtest.h>

#include "backup/zip/zip_archive.h"
#include "backup/zip/zip_bytes.h"
#include "backup/zip/zip_streams.h"
#include "platform/error/vb_error.h"
#include "tests/backup/zip/zip_test_util.h"

using namespace sr::zip;
using ziptest::TempDir;

namespace {

// The two iterators select the range constructor, so the result has one byte per character and no
// terminator; "a=1" gives three bytes.
ByteArray bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// Reads column 0 of the row, the entry name. std::get throws when the lookup came back empty, so a
// wrong index ends the test with an exception instead of comparing against an empty name.
std::string nameOf(const cZipArchive& z, std::int32_t i) {
    return std::get<std::string>(z.FileInfo(i, 0).value);
}

// The first local header, and the central header of entry i, of an archive in memory.
const std::uint8_t* centralHeader(const ByteArray& a, int i) {
    // The end record has a fixed part of 22 bytes, so without an archive comment it starts exactly
    // here; with one, the loop steps back a byte at a time until the signature matches. The front
    // of the array is not checked, so callers must pass a complete archive.
    std::size_t eocd = a.size() - 22;
    while (le32(&a[eocd]) != 0x06054b50)
        --eocd;
    // Offset 16 of the end record holds the position of the central directory.
    std::size_t pos = le32(&a[eocd + 16]);
    if (pos == 0xFFFFFFFFu) { // ZIP64: the record before the locator
        // The locator takes the 20 bytes right before the end record. Its field at offset 8 gives
        // the position of the ZIP64 end record, and offset 48 of that record holds the 64-bit
        // directory position.
        pos = static_cast<std::size_t>(le64(&a[le64(&a[eocd - 20 + 8]) + 48]));
    }
    // Central headers vary in length: 46 fixed bytes plus name, extra field and comment, whose
    // lengths stand at 28, 30 and 32. A five-letter name with a 4-byte extra and no comment
    // advances by 55. The index is not compared with the entry count.
    for (int k = 0; k < i; ++k)
        pos += 46 + le16(&a[pos + 28]) + le16(&a[pos + 30]) + le16(&a[pos + 32]);
    // Points into the caller's array, so it is valid until that array is resized or destroyed.
    return &a[pos];
}

} // namespace

TEST(ZipArchiveObject, NewObjectAndFileInfoLookups) {
    cZipArchive z;
    EXPECT_EQ(z.FileCount(), 0);
    EXPECT_EQ(z.LastError(), "");
    EXPECT_EQ(z.Comment(), "");
    EXPECT_EQ(z.CodePage(), 1);
    EXPECT_EQ(z.SemVersion(), "0.3.0");
    EXPECT_EQ(z.ThunkBuildDate(), "12.1.2018 17:15:52");
    EXPECT_TRUE(z.ToUtf8Array("").empty());
    EXPECT_EQ(z.FromUtf8Array({}), "");
    // The characters take two or three bytes in UTF-8 (the euro sign takes three), so a conversion
    // that lost or cut a byte in either direction would show here.
    EXPECT_EQ(z.FromUtf8Array(z.ToUtf8Array("Ünïcödé €")), "Ünïcödé €");

    ASSERT_TRUE(z.AddFile(ZipIo::copyOf(bytes("[x]")), "palette.ini"));
    ASSERT_TRUE(z.AddFile(ZipIo::copyOf(bytes("a=1")), "sr.ini"));
    // Lookup by name ignores case, but the answer has the spelling under which the entry was
    // added.
    EXPECT_EQ(std::get<std::string>(z.FileInfo("PALETTE.INI", 0).value), "palette.ini");
    // An unknown name, an index equal to the count and a column past the last one each give an
    // empty value, not an exception, so callers can test with isEmpty().
    EXPECT_TRUE(z.FileInfo("nothing.ini", 0).isEmpty());
    EXPECT_TRUE(z.FileInfo(2, 0).isEmpty());
    EXPECT_TRUE(z.FileInfo(0, 10).isEmpty());
    // Column -1 returns the whole row as a list of ten values, columns 0 to 9. The size is
    // asserted first because the lines below index into the list.
    const ZipInfo all = z.FileInfo(1, -1);
    ASSERT_EQ(all.list.size(), 10u);
    EXPECT_EQ(std::get<std::string>(all.list[0]), "sr.ini");
    EXPECT_EQ(std::get<std::int32_t>(all.list[1]), 32);
    // The size is held as a 64-bit integer, unlike the 32-bit column 1; std::get with the wrong
    // width would throw.
    EXPECT_EQ(std::get<std::int64_t>(all.list[3]), 3);
    EXPECT_TRUE(std::holds_alternative<ZipDateTime>(all.list[6]));

    z.SetFileCount(1);
    EXPECT_EQ(z.FileCount(), 1);
    z.SetFileCount(0);
    EXPECT_EQ(z.FileCount(), 0);
}

TEST(ZipArchiveObject, PasswordIsRefusedTowardsTheCaller) {
    cZipArchive z;
    // A password is the caller's mistake, so it surfaces as an exception and not as a false
    // result. The call must leave no trace: no entry is queued and LastError stays empty.
    EXPECT_THROW(z.AddFile(ZipIo::copyOf(bytes("x")), "a", "", "secret"), sr::VbError);
    EXPECT_EQ(z.FileCount(), 0);
    EXPECT_EQ(z.LastError(), "");
}

TEST(ZipWriteRead, RoundTripInMemoryWithEveryLevel) {
    // The three inputs lead to different outcomes: text that shrinks, noise that does not, and an
    // empty entry. The fixed seeds keep the sizes the same on each run.
    const ByteArray text = ziptest::textLike(200000, 21);
    const ByteArray noise = ziptest::randomBytes(70000, 22);
    for (int level = 0; level <= 9; ++level) {
        SCOPED_TRACE(level);
        cZipArchive w;
        ASSERT_TRUE(w.AddFile(ZipIo::copyOf(text), "cfg\\text.ini"));
        ASSERT_TRUE(w.AddFile(ZipIo::copyOf(noise), "noise.bin"));
        ASSERT_TRUE(w.AddFile(ZipIo::copyOf({}), "empty.txt"));
        ByteArray archive;
        ASSERT_TRUE(w.CompressArchive(&archive, "", level)) << w.LastError();
        // Method 0 is stored and 8 is deflated. Level 0 stores the text as well; levels 1 to 9
        // must deflate it.
        EXPECT_EQ(w.entries()[0].Method, level == 0 ? 0 : 8);
        EXPECT_EQ(w.entries()[1].Method, 0); // incompressible: stored
        // Exactly the input size: the fallback to storing leaves no deflate overhead behind.
        EXPECT_EQ(w.entries()[1].CompressedSize, 70000);
        // An empty entry is stored at each level, since even an empty deflate stream takes up some
        // bytes.
        EXPECT_EQ(w.entries()[2].Method, 0);

        // A second object does the reading, so the names and sizes checked below come from the
        // archive bytes and not from the writer's table.
        cZipArchive r;
        ASSERT_TRUE(r.OpenArchive(&archive)) << r.LastError();
        ASSERT_EQ(r.FileCount(), 3);
        EXPECT_EQ(nameOf(r, 0), "cfg\\text.ini");
        for (int i = 0; i < 3; ++i) {
            ByteArray out;
            ASSERT_TRUE(r.Extract(&out, i)) << r.LastError();
            EXPECT_EQ(out, i == 0 ? text : i == 1 ? noise : ByteArray{});
        }
    }
}

TEST(ZipWriteRead, RecordsOfStoredEmptyAndFolderEntries) {
    TempDir dir;
    ziptest::writeFile(dir / "empty.wav", "");
    ::mkdir((dir / "folder").c_str(), 0777);
    cZipArchive w;
    // With no name given, the entry takes the last part of the path, as the raw name bytes below
    // confirm.
    ASSERT_TRUE(w.AddFile(dir / "empty.wav"));
    ASSERT_TRUE(w.AddFile(dir / "folder/", "sub\\"));
    ByteArray a;
    ASSERT_TRUE(w.CompressArchive(&a, "", 8));
    // empty file: stored, version 10, CRC 0, sizes 0
    EXPECT_EQ(le32(&a[0]), 0x04034b50u);
    // Offsets in the local header: version needed at 4, method at 8, CRC at 14, compressed size at
    // 18, uncompressed size at 22. The name follows the 30 fixed bytes, so the nine letters of
    // "empty.wav" fill bytes 30 to 38.
    EXPECT_EQ(le16(&a[4]), 10);
    EXPECT_EQ(le16(&a[8]), 0);
    EXPECT_EQ(le32(&a[14]), 0u);
    EXPECT_EQ(le32(&a[18]), 0u);
    EXPECT_EQ(le32(&a[22]), 0u);
    EXPECT_EQ(std::string(a.begin() + 30, a.begin() + 39), "empty.wav");
    // folder: "sub/", version 20, attributes 16, no data (marked stored)
    const std::uint8_t* c = centralHeader(a, 1);
    // In the central header the method is at 10, the compressed size at 20, the external
    // attributes at 38 and the name at 46. The name was queued with a backslash but is written
    // with the forward slash that the ZIP format requires.
    EXPECT_EQ(le16(c + 10), 0);
    EXPECT_EQ(le32(c + 20), 0u);
    EXPECT_EQ(le32(c + 38), 16u);
    EXPECT_EQ(std::string(c + 46, c + 50), "sub/");
    // The field at 42 leads to the folder's own local header, so the test need not know how long
    // the first entry's record is.
    const std::uint8_t* local = &a[le32(c + 42)];
    EXPECT_EQ(le16(local + 4), 20);

    cZipArchive r;
    ASSERT_TRUE(r.OpenArchive(&a));
    // Reading turns the slash back into a backslash, so names look the same before writing and
    // after opening.
    EXPECT_EQ(nameOf(r, 1), "sub\\");
    // An empty file still reports progress once, as 1 of 1. A handler that works out a percentage
    // therefore never divides by zero for it.
    struct Count : ziptest::QuietEvents {
        int progress = 0;
        void Progress(std::int32_t, std::int64_t cur, std::int64_t total, bool&) override {
            EXPECT_EQ(cur, 1);
            EXPECT_EQ(total, 1);
            ++progress;
        }
    } events;
    // The archive is given the address of a local object, which has to stay alive through the
    // Extract calls below.
    r.SetEvents(&events);
    ::mkdir((dir / "out").c_str(), 0777);
    // The target is an existing folder, so the entry is placed in it under its own name; the
    // second argument picks the entry by index.
    ASSERT_TRUE(r.Extract(dir / "out", 0));
    EXPECT_EQ(events.progress, 1);
    EXPECT_TRUE(ziptest::exists(dir / "out/empty.wav"));
    EXPECT_TRUE(ziptest::readFile(dir / "out/empty.wav").empty());
    // Extracting a folder entry creates the directory itself, which stat confirms.
    ASSERT_TRUE(r.Extract(dir / "out", 1));
    struct stat st {};
    EXPECT_EQ(::stat((dir / "out/sub").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST(ZipWriteRead, LevelZeroReportsProgressPerBlockAndOnceMore) {
    cZipArchive w;
    // Three full blocks of 65536 bytes and a rest of 5, together 196613 bytes.
    ASSERT_TRUE(w.AddFile(ZipIo::copyOf(ziptest::randomBytes(65536 * 3 + 5, 1)), "a.bin"));
    struct Seen : ziptest::QuietEvents {
        std::vector<std::int64_t> current;
        void Progress(std::int32_t, std::int64_t cur, std::int64_t, bool&) override {
            current.push_back(cur);
        }
    } seen;
    w.SetEvents(&seen);
    ByteArray a;
    ASSERT_TRUE(w.CompressArchive(&a, "", 0));
    // The first four values are the bytes done before each of the four blocks, starting from 0;
    // the last one is the total, reported after the 5-byte rest.
    EXPECT_EQ(seen.current, (std::vector<std::int64_t>{0, 65536, 131072, 196608, 196613}));
}

TEST(ZipWriteRead, Utf8FlagAndUnixHostForEveryNameBeyondAscii) {
    // Names that the code page could hold are flagged too: other tools read unflagged names as 437.
    cZipArchive w;
    ASSERT_TRUE(w.AddFile(ZipIo::copyOf(bytes("1")), "Müsik é.wav"));
    ASSERT_TRUE(w.AddFile(ZipIo::copyOf(bytes("2")), "Jingle €uro ☃.wav"));
    ASSERT_TRUE(w.AddFile(ZipIo::copyOf(bytes("3")), "plain.wav"));
    ASSERT_TRUE(w.AddFile(ZipIo::copyOf(bytes("")), "Ordner ä\\"));
    ByteArray a;
    ASSERT_TRUE(w.CompressArchive(&a, "", 6, kUseAsNeeded));
    struct Want {
        std::uint16_t flags, madeBy;
        std::uint32_t attributes;
        std::string rawStart;
    };
    // Flag 0x0800 marks a UTF-8 name. Made-by 0x032D is host 3 (Unix) with version 45, while the
    // plain name has host 0 and the same version. With the Unix host the upper half of the
    // attributes holds the file mode: 0x81A4 is a regular file with rights 0644, 0x41ED a
    // directory with 0755. The lower half keeps the DOS bits, 0x20 for a file and 0x10 for a
    // folder.
    const Want want[] = {{0x0800, 0x032D, 0x81A40020u, "M\xC3\xBC"},
                         {0x0800, 0x032D, 0x81A40020u, "Jingle \xE2\x82\xAC"},
                         {0, 45, 32u, "plain"},
                         {0x0800, 0x032D, 0x41ED0010u, "Ordner \xC3\xA4/"}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const std::uint8_t* c = centralHeader(a, i);
        EXPECT_EQ(le16(c + 8), want[i].flags);
        EXPECT_EQ(le16(c + 4), want[i].madeBy);
        EXPECT_EQ(le32(c + 38), want[i].attributes);
        // Compares just the leading raw bytes, as many as rawStart has, because names in the
        // archive have no terminator. This shows the stored encoding itself, which a check through
        // the reader could hide.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(c + 46), want[i].rawStart.size()),
                  want[i].rawStart);
    }
    cZipArchive r;
    ASSERT_TRUE(r.OpenArchive(&a));
    EXPECT_EQ(nameOf(r, 0), "Müsik é.wav");
    EXPECT_EQ(nameOf(r, 1), "Jingle €uro ☃.wav");

    // With kUseAlways the flag is set even for a pure ASCII name, which kUseAsNeeded leaves
    // unflagged, as "plain.wav" showed above.
    cZipArchive always;
    ASSERT_TRUE(always.AddFile(ZipIo::copyOf(bytes("1")), "plain.txt"));
    ByteArray b;
    ASSERT_TRUE(always.CompressArchive(&b, "", 6, kUseAlways));
    EXPECT_EQ(le16(centralHeader(b, 0) + 8), 0x0800);
}

TEST(ZipWriteRead, Zip64OnRequestWritesTheExtendedRecords) {
    cZipArchive w;
    ASSERT_TRUE(w.AddFile(ZipIo::copyOf(ziptest::textLike(5000, 3)), "a.txt"));
    ASSERT_TRUE(w.AddFile(ZipIo::copyOf(bytes("xyz")), "b.txt"));
    ByteArray a;
    ASSERT_TRUE(w.CompressArchive(&a, "", 6, kUseAsNeeded, kUseAlways));
    // 45 is the version a reader needs for ZIP64. It is required here although the data are tiny,
    // because the extension was requested.
    EXPECT_EQ(le16(&a[4]), 45);
    // A 4-byte extra header followed by two 8-byte sizes. The 32-bit size at offset 18 then holds
    // 0xFFFFFFFF, which sends readers to the extra field.
    EXPECT_EQ(le16(&a[28]), 20); // local ZIP64 extra
    EXPECT_EQ(le32(&a[18]), 0xFFFFFFFFu);
    const std::uint8_t* c = centralHeader(a, 0);
    EXPECT_EQ(le16(c + 6), 45);
    EXPECT_EQ(le16(c + 30), 4); // central ZIP64 extra with no fields
    // The extra field starts after the 46 fixed bytes and the five letters of "a.txt". Its id is 1
    // and its data length 0, so the 4 bytes counted above are the bare header.
    EXPECT_EQ(le16(c + 46 + 5), 1);
    EXPECT_EQ(le16(c + 46 + 5 + 2), 0);
    // No comment was given, so the end record is the last 22 bytes. Going backwards, the 20-byte
    // locator and the 56-byte ZIP64 end record come directly before it.
    const std::size_t eocd = a.size() - 22;
    EXPECT_EQ(le32(&a[eocd]), 0x06054b50u);
    EXPECT_EQ(le32(&a[eocd + 16]), 0xFFFFFFFFu);
    EXPECT_EQ(le32(&a[eocd - 20]), 0x07064b50u);
    EXPECT_EQ(le32(&a[eocd - 20 - 56]), 0x06064b50u);
    cZipArchive r;
    ASSERT_TRUE(r.OpenArchive(&a));
    ASSERT_EQ(r.FileCount(), 2);
    ByteArray out;
    // Finding and unpacking the second entry shows that the reader gets through the ZIP64 records
    // and past the first entry's extra field.
    ASSERT_TRUE(r.Extract(&out, "b.txt"));
    EXPECT_EQ(out, bytes("xyz"));
}

TEST(ZipWriteRead, CommentsAreKeptAndFoundByTheEndRecordSearch) {
    cZipArchive w;
    ASSERT_TRUE(w.AddFile(ZipIo::copyOf(bytes("x")), "x.txt", "entry note"));
    // The comment follows the end record and pushes it 300 bytes away from the place where it
    // would be without one, so the reader has to search for it.
    const std::string comment(300, 'c');
    ByteArray a;
    ASSERT_TRUE(w.CompressArchive(&a, comment));
    cZipArchive r;
    ASSERT_TRUE(r.OpenArchive(&a));
    EXPECT_EQ(r.Comment(), comment);
    // Column 5 holds the comment of the entry, which is separate from the comment of the archive.
    EXPECT_EQ(std::get<std::string>(r.FileInfo(0, 5).value), "entry note");

    // A comment beyond the first search window: the wider search that other readers make finds it,
    // with the directory it points at.
    cZipArchive w2;
    ASSERT_TRUE(w2.AddFile(ZipIo::copyOf(bytes("hello")), "h.txt"));
    ByteArray b;
    ASSERT_TRUE(w2.CompressArchive(&b, std::string(12000, 'k')));
    cZipArchive r2;
    ASSERT_TRUE(r2.OpenArchive(&b));
    EXPECT_EQ(r2.Comment(), std::string(12000, 'k'));
    // The end record begins 12022 bytes before the end of the data, yet it must be found as such,
    // without falling back to the scan that FoundByScan reports.
    EXPECT_FALSE(r2.FoundByScan());
    ASSERT_EQ(r2.FileCount(), 1);
    ByteArray out;
    ASSERT_TRUE(r2.Extract(&out, 0));
    EXPECT_EQ(out, bytes("hello"));
}

TEST(ZipWriteRead, EmptyArchiveAndSkippedEntries) {
    cZipArchive w;
    ByteArray a;
    // Nothing is queued yet, so the call fails. The object stays usable: the entries added next
    // are written by the same one.
    EXPECT_FALSE(w.CompressArchive(&a));
    EXPECT_EQ(w.LastError(), "Empty archive");

    ASSERT_TRUE(w.AddFile(ZipIo::copyOf(bytes("1")), "one"));
    ASSERT_TRUE(w.AddFile(ZipIo::copyOf(bytes("2")), "two"));
    struct SkipFirst : ziptest::QuietEvents {
        // Sets skip for index 0 and clears it for the others, so "one" is left out and "two" is
        // written.
        void BeforeCompress(std::int32_t i, std::int32_t&, bool& skip, bool&) override { skip = i == 0; }
        bool HandlesBeforeCompress() const override { return true; }
    } skipFirst;
    w.SetEvents(&skipFirst);
    ASSERT_TRUE(w.CompressArchive(&a));
    // A skipped entry stays in the writer's table, with offset -1 to show that it has no place in
    // the archive. Indexes therefore differ between the two sides: "two" is 1 in the writer and 0
    // in the reader.
    EXPECT_EQ(w.entries()[0].Offset, -1);
    cZipArchive r;
    ASSERT_TRUE(r.OpenArchive(&a));
    ASSERT_EQ(r.FileCount(), 1);
    EXPECT_EQ(nameOf(r, 0), "two");
}

TEST(ZipWriteRead, LevelsChosenBeforeCompressHoldForLargeEntriesToo) {
    // Entries large enough to be deflated ahead: a handler that chooses levels must see them first.
    TempDir dir;
    cZipArchive w;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        // The three files have the same size and seed, hence the same content, so a difference in
        // method can come only from the handler.
        ziptest::writeFile(dir / name, ziptest::textLike(400000, 7));
        ASSERT_TRUE(w.AddFile(dir / name));
    }
    struct StoreTheSecond : ziptest::QuietEvents {
        // The level arrives by reference, holding the value that will be used if the handler
        // leaves it alone; here just the second entry is changed.
        void BeforeCompress(std::int32_t i, std::int32_t& level, bool&, bool&) override {
            if (i == 1)
                level = 0;
        }
        // Tells the archive that levels may still change, so it must not deflate entries before
        // the handler has been asked.
        bool HandlesBeforeCompress() const override { return true; }
    } choose;
    w.SetEvents(&choose);
    ASSERT_TRUE(w.CompressArchive(dir / "out.zip", "", 6)) << w.LastError();
    cZipArchive r;
    ASSERT_TRUE(r.OpenArchive(dir / "out.zip"));
    ASSERT_EQ(r.FileCount(), 3);
    EXPECT_EQ(r.entries()[0].Method, 8);
    // Method and size are checked together: 400000 bytes equal the input, so the data really are
    // stored and not merely labelled so.
    EXPECT_EQ(r.entries()[1].Method, 0);
    EXPECT_EQ(r.entries()[1].CompressedSize, 400000);
    EXPECT_EQ(r.entries()[2].Method, 8);
}

TEST(ZipWriteRead, CancelFromProgressEndsTheOperation) {
    cZipArchive w;
    ASSERT_TRUE(w.AddFile(ZipIo::copyOf(ziptest::textLike(300000, 4)), "big.txt"));
    ziptest::CancelAtOnce cancel;
    w.SetEvents(&cancel);
    ByteArray a;
    EXPECT_FALSE(w.CompressArchive(&a));
    EXPECT_EQ(w.LastError(), "User cancelled");

    // Removing the handler lets the same object compress again. The cancelled run must therefore
    // leave the queued entry usable.
    w.SetEvents(nullptr);
    ASSERT_TRUE(w.CompressArchive(&a));
    cZipArchive r;
    ASSERT_TRUE(r.OpenArchive(&a));
    // The same handler now stops an extraction, which has to end with the same result and text as
    // a cancelled compression.
    r.SetEvents(&cancel);
    ByteArray out;
    EXPECT_FALSE(r.Extract(&out));
    EXPECT_EQ(r.LastError(), "User cancelled");
}

TEST(ZipWriteRead, FailedEntryStaysOutAndTheRestIsWritten) {
    TempDir dir;
    ziptest::writeFile(dir / "here.txt", "present");
    cZipArchive w;
    ASSERT_TRUE(w.AddFile(dir / "here.txt"));
    // A file that is absent when queued makes AddFile return false and adds nothing. "vanish.txt"
    // below passes this check and is deleted afterwards, so its failure comes up only while the
    // archive is being written.
    ASSERT_TRUE(w.AddFile(dir / "gone.txt.later", "gone.txt") == false); // missing at queue time
    ziptest::writeFile(dir / "vanish.txt", "soon gone");
    ASSERT_TRUE(w.AddFile(dir / "vanish.txt"));
    ::unlink((dir / "vanish.txt").c_str());
    struct Sources : ziptest::QuietEvents {
        std::vector<std::string> errors;
        void Error(std::int32_t, std::string& src, std::string& desc, bool&) override {
            errors.push_back(src + "|" + desc);
        }
    } told;
    w.SetEvents(&told);
    // One failed entry does not fail the archive: the result is still true, and the failure is
    // known from the Error event and LastError.
    ASSERT_TRUE(w.CompressArchive(dir / "out.zip"));
    const std::vector<std::string>& errors = told.errors;
    ASSERT_EQ(errors.size(), 1u);
    // The source text names the outer routine first, then after a line break the inner one that
    // failed; the bar was added by the handler above. rfind with position 0 tests for a prefix, as
    // the system's own wording that follows may vary.
    EXPECT_EQ(errors[0].rfind("cZipArchive::CompressArchive (backup/zip/zip_writer.cpp)\r\npvVfsOpen|", 0),
              0u)
        << errors[0];
    // LastError keeps the entry's failure even though the call succeeded, and it names the path in
    // brackets.
    EXPECT_NE(w.LastError().find("(" + (dir / "vanish.txt") + ")"), std::string::npos);
    cZipArchive r;
    ASSERT_TRUE(r.OpenArchive(dir / "out.zip"));
    ASSERT_EQ(r.FileCount(), 1);
    EXPECT_EQ(nameOf(r, 0), "here.txt");
}

TEST(ZipWriteRead, AddFromFolderWalksByMaskAndTarget) {
    TempDir dir;
    ::mkdir((dir / "sub").c_str(), 0777);
    ::mkdir((dir / "emptydir").c_str(), 0777);
    ziptest::writeFile(dir / "a.ini", "a");
    ziptest::writeFile(dir / "note.txt", "n");
    ziptest::writeFile(dir / "sub/b.INI", "b");
    cZipArchive w;
    // The mask ignores case, so "b.INI" matches, and it is applied in subfolders too. The target
    // "cfg" goes in front of the path relative to the walked folder, giving "cfg\sub\b.INI".
    ASSERT_TRUE(w.AddFromFolder(dir / "*.ini", true, "cfg"));
    std::vector<std::string> names;
    for (const ZipEntry& e : w.entries())
        names.push_back(e.FileName);
    EXPECT_EQ(names, (std::vector<std::string>{"cfg\\a.ini", "cfg\\sub\\b.INI"}));

    cZipArchive w2;
    // The last argument asks for empty folders as well. Such a folder becomes an entry of its own,
    // with a trailing backslash and the directory attribute 16.
    ASSERT_TRUE(w2.AddFromFolder(dir / "*.*", true, "", true));
    bool sawEmpty = false;
    for (const ZipEntry& e : w2.entries())
        if (e.FileName == "emptydir\\")
            sawEmpty = e.Attributes == 16;
    EXPECT_TRUE(sawEmpty);
    ByteArray a;
    ASSERT_TRUE(w2.CompressArchive(&a));
}

TEST(ZipReadFilters, NameCleaningAndTextFilters) {
    cZipArchive w;
    for (const char* n : {"a/b:c.txt", "sub/a.ini", "sub/x/b.ini", "a.ini", "deep/SR.INI", "sr.ini"})
        ASSERT_TRUE(w.AddFile(ZipIo::copyOf(bytes(n)), n));
    ByteArray a;
    ASSERT_TRUE(w.CompressArchive(&a));
    cZipArchive r;
    ASSERT_TRUE(r.OpenArchive(&a));
    // On opening, slashes become backslashes and the colon, which Windows does not permit in file
    // names, becomes an underscore.
    EXPECT_EQ(nameOf(r, 0), "a\\b_c.txt");

    // The names BeforeExtract is raised for, each skipped.
    struct Names : ziptest::QuietEvents {
        explicit Names(const cZipArchive& archive) : r(archive) {}
        // The event passes an index, so the handler needs the archive to look up the name.
        const cZipArchive& r;
        std::vector<std::string> got;
        void BeforeExtract(std::int32_t i, ZipIo&, bool& skip, bool&) override {
            got.push_back(nameOf(r, i));
            skip = true;
        }
    };
    // Runs an extraction that writes nothing, and returns the names the filter let through. The
    // result of Extract is ignored because only the selection matters. The handler lives inside
    // the lambda, so it must be detached before the return or the archive would keep a dangling
    // pointer.
    auto selected = [&](const std::string& filter) {
        Names names(r);
        r.SetEvents(&names);
        ByteArray sink;
        r.Extract(&sink, filter);
        r.SetEvents(nullptr);
        return names.got;
    };
    // A filter with a folder part is matched against the whole path, and its "*" crosses folder
    // borders: "sub\x\b.ini" is included, "a.ini" at the top is not.
    EXPECT_EQ(selected("sub/*.ini"), (std::vector<std::string>{"sub\\a.ini", "sub\\x\\b.ini"}));
    // Without a folder part the filter is compared with the last part of the name, in whatever
    // folder and case, so "deep\SR.INI" is selected too.
    EXPECT_EQ(selected("sr.ini"), (std::vector<std::string>{"deep\\SR.INI", "sr.ini"}));
}

TEST(ZipReadFilters, OutputTemplatesAndSingleFileTargets) {
    TempDir dir;
    cZipArchive w;
    ASSERT_TRUE(w.AddFile(ZipIo::copyOf(bytes("one")), "one.txt"));
    ASSERT_TRUE(w.AddFile(ZipIo::copyOf(bytes("two")), "two.txt"));
    ASSERT_TRUE(w.CompressArchive(dir / "t.zip"));
    cZipArchive r;
    ASSERT_TRUE(r.OpenArchive(dir / "t.zip"));
    // One entry under a new name in an existing folder, replacing what was there.
    ziptest::writeFile(dir / "renamed.txt", "old");
    // The target is an existing file and not a folder, so it is taken as the new file name.
    ASSERT_TRUE(r.Extract(dir / "renamed.txt", "two.txt"));
    EXPECT_EQ(ziptest::readFile(dir / "renamed.txt"), bytes("two"));
    // "*" stands for the name less its extension.
    ASSERT_TRUE(r.Extract(dir / "*.bak"));
    EXPECT_EQ(ziptest::readFile(dir / "one.bak"), bytes("one"));
    EXPECT_EQ(ziptest::readFile(dir / "two.bak"), bytes("two"));
    // A folder that does not exist yet is created.
    ASSERT_TRUE(r.Extract(dir / "new/deeper"));
    EXPECT_EQ(ziptest::readFile(dir / "new/deeper/one.txt"), bytes("one"));
    // A list filter by index.
    ::mkdir((dir / "listed").c_str(), 0777);
    // Position i of the list decides about entry i: false leaves out "one.txt", true takes
    // "two.txt".
    ASSERT_TRUE(r.Extract(dir / "listed", std::vector<bool>{false, true}));
    EXPECT_FALSE(ziptest::exists(dir / "listed/one.txt"));
    EXPECT_TRUE(ziptest::exists(dir / "listed/two.txt"));
}

TEST(ZipReadErrors, DamagedEntriesAndNonArchives) {
    cZipArchive w;
    ASSERT_TRUE(w.AddFile(ZipIo::copyOf(bytes("stored content")), "s.txt", "", "", 0, 0));
    ByteArray a;
    ASSERT_TRUE(w.CompressArchive(&a));

    // A stored entry altered in place.
    ByteArray altered = a;
    // The content starts after the 30 fixed bytes and the five letters of "s.txt". Flipping the
    // lowest bit turns its first letter "s" into "r", while all lengths stay valid, so the CRC is
    // what reveals the change.
    altered[30 + 5] ^= 1;
    cZipArchive r;
    ASSERT_TRUE(r.OpenArchive(&altered));
    ByteArray out;
    EXPECT_FALSE(r.Extract(&out));
    EXPECT_EQ(r.LastError(), "CRC check failed");

    // An unknown method: reported, then written raw, and the CRC test fails.
    cZipArchive w12;
    ASSERT_TRUE(w12.AddFile(ZipIo::copyOf(ziptest::textLike(3000, 1)), "d.txt"));
    ByteArray method12;
    ASSERT_TRUE(w12.CompressArchive(&method12));
    // The method is recorded twice, at offset 8 of the local header and at 10 of the central one,
    // and both are changed so that they agree. Writing the low byte is enough, since the high byte
    // of 8 is zero.
    method12[8] = 12;
    const_cast<std::uint8_t*>(centralHeader(method12, 0))[10] = 12;
    cZipArchive r12;
    ASSERT_TRUE(r12.OpenArchive(&method12));
    ziptest::ErrorList told;
    r12.SetEvents(&told);
    EXPECT_FALSE(r12.Extract(&out));
    EXPECT_EQ(told.errors,
              (std::vector<std::string>{"Unsupported compression method 12", "CRC check failed"}));

    // A text file is no archive: an error, no entries.
    cZipArchive t;
    // 23 bytes, one more than the smallest end record, so length alone does not rule it out as an
    // archive.
    ByteArray text = bytes("[Settings]\r\nVolume=80\r\n");
    EXPECT_FALSE(t.OpenArchive(&text));
    EXPECT_EQ(t.LastError(), "Invalid archive. The file is not a ZIP archive");
    EXPECT_EQ(t.FileCount(), 0);

    // An end record that points at something else.
    ByteArray shifted = a;
    const std::size_t eocd = shifted.size() - 22;
    // Changes the low byte of the directory position. The archive is small enough for the higher
    // bytes to be zero, so the position becomes 1, inside the first local header, where no central
    // signature stands. The error text counts entries from 1.
    shifted[eocd + 16] = 1;
    cZipArchive s;
    // Queued beforehand to show that a failed OpenArchive leaves the table as it was, instead of
    // clearing it or filling it halfway.
    ASSERT_TRUE(s.AddFile(ZipIo::copyOf(bytes("keep")), "queued.txt"));
    EXPECT_FALSE(s.OpenArchive(&shifted));
    EXPECT_EQ(s.LastError(), "Invalid archive. Entry 1 has invalid signature");
    EXPECT_EQ(s.FileCount(), 1); // the previous table stays
    EXPECT_EQ(nameOf(s, 0), "queued.txt");

    cZipArchive none;
    EXPECT_FALSE(none.Extract(&out));
    EXPECT_EQ(none.LastError(), "Archive not opened");

    cZipArchive missing;
    EXPECT_FALSE(missing.OpenArchive(std::string("/nonexistent/x.zip")));
    const std::string tail = " &H2 (/nonexistent/x.zip)";
    // Guards the subtraction below: with a shorter text the unsigned difference would wrap round
    // and substr would throw. Just the end is compared, error code 2 in hexadecimal and the path,
    // because the wording before it comes from the system.
    ASSERT_GT(missing.LastError().size(), tail.size());
    EXPECT_EQ(missing.LastError().substr(missing.LastError().size() - tail.size()), tail);
}

TEST(ZipStreams, MemoryAndBufferStreamsAsArchiveAndTargets) {
    auto mem = std::make_shared<cMemoryStream>();
    EXPECT_TRUE(mem->Contents().empty());
    cZipArchive w;
    ASSERT_TRUE(w.AddFile(ZipIo::copyOf(ziptest::textLike(10000, 8)), "t.txt"));
    ASSERT_TRUE(w.CompressArchive(mem));
    cZipArchive r;
    // The stream stands at its end after the writing, so opening must set its own position.
    ASSERT_TRUE(r.OpenArchive(mem));
    ASSERT_EQ(r.FileCount(), 1);
    auto target = std::make_shared<cMemoryStream>();
    const std::uint8_t junk[5] = {9, 9, 9, 9, 9};
    // Leaves five bytes in the stream and its position behind them, to show that neither affects
    // the extraction.
    target->VfsWriteFile(junk, 5);
    ASSERT_TRUE(r.Extract(target, 0));
    EXPECT_EQ(target->Contents(), ziptest::textLike(10000, 8)); // rewound before the first write

    // The same archive through a caller's block.
    ByteArray block(mem->Contents().size() + 100, 0xEE);
    auto buf = std::make_shared<cBufferStream>();
    // The stream works directly in the test's block, so the block must outlive its use. Size
    // counts the bytes written and not the room available, which is why it starts at 0.
    buf->Init(block.data(), static_cast<std::int32_t>(block.size()));
    EXPECT_EQ(buf->Size(), 0);
    ASSERT_TRUE(w.CompressArchive(buf));
    EXPECT_EQ(static_cast<std::size_t>(buf->Size()), mem->Contents().size());
    cZipArchive rb;
    ASSERT_TRUE(rb.OpenArchive(buf));
    EXPECT_EQ(rb.FileCount(), 1);

    // A block too small for the archive: the write fails, nothing lands beyond the block.
    ByteArray small(64 + 16, 0x11);
    auto tiny = std::make_shared<cBufferStream>();
    // The stream is told of 64 of the 80 bytes; the other 16 are a guard area. An archive with one
    // entry needs at least 30 + 46 + 22 = 98 bytes for its headers, so 64 can never be enough.
    tiny->Init(small.data(), 64);
    EXPECT_FALSE(w.CompressArchive(tiny));
    for (std::size_t i = 64; i < small.size(); ++i)
        EXPECT_EQ(small[i], 0x11);
}

TEST(ZipStreams, MemoryStreamGrowthAndPositions) {
    cMemoryStream m;
    const ByteArray three{1, 2, 3};
    m.VfsWriteFile(three.data(), 3);
    // Three bytes already reserve 512, and Contents must return the written part without the
    // reserve.
    EXPECT_EQ(m.capacity(), 512u);
    EXPECT_EQ(m.Contents(), three);
    cMemoryStream k;
    const ByteArray thousand(1000, 7);
    k.VfsWriteFile(thousand.data(), 1000);
    EXPECT_EQ(k.capacity(), 1024u);
    // Writing 513 bytes from position 512 ends at 1025, one byte past the capacity of 1024, so the
    // buffer has to double.
    k.VfsSetFilePointer(512, 0);
    const ByteArray more(513, 8);
    k.VfsWriteFile(more.data(), 513);
    EXPECT_EQ(k.capacity(), 2048u);

    cMemoryStream ten;
    ten.SetContents(ByteArray(10, 1));
    // Method 2 counts from the end and 0 from the start; the new position is returned, which makes
    // this call a way to ask for the size.
    EXPECT_EQ(ten.VfsSetFilePointer(0, 2), 10);
    std::uint8_t b[4];
    EXPECT_EQ(ten.VfsReadFile(b, 4), 0);
    ten.VfsSetFilePointer(4, 0);
    // Cuts the stream at its current position, here from ten bytes to four.
    ten.VfsSetEndOfFile("");
    EXPECT_EQ(ten.Contents().size(), 4u);
    EXPECT_EQ(ten.VfsSetFilePointer(100, 0), 100);
    EXPECT_EQ(ten.VfsReadFile(b, 4), 0); // past the end reads nothing

    // A gap left by writing or ending beyond the end reads as zeros, not as the bytes cut off before.
    for (const bool byEnd : {false, true}) {
        SCOPED_TRACE(byEnd);
        cMemoryStream g;
        // Ten ones are cut to four, then the position moves to 8. Bytes 4 to 7 held ones before
        // the cut, so a stream that failed to clear them would show ones where zeros are wanted.
        g.SetContents(ByteArray(10, 1));
        g.VfsSetFilePointer(4, 0);
        g.VfsSetEndOfFile("");
        g.VfsSetFilePointer(8, 0);
        const std::uint8_t nine = 9;
        if (byEnd)
            g.VfsSetEndOfFile("");
        else
            g.VfsWriteFile(&nine, 1);
        ByteArray want{1, 1, 1, 1, 0, 0, 0, 0};
        if (!byEnd)
            want.push_back(9);
        EXPECT_EQ(g.Contents(), want);
        ByteArray block(16, 0xEE);
        cBufferStream bs;
        bs.Init(block.data(), 16);
        // The source is the block's own start, so this leaves the bytes as they are and moves the
        // end to 2. The gap from 2 to 5 still holds 0xEE in the block and must read as zeros.
        bs.VfsWriteFile(block.data(), 2); // 0xEE 0xEE
        bs.VfsSetFilePointer(6, 0);
        if (byEnd)
            bs.VfsSetEndOfFile("");
        else
            bs.VfsWriteFile(&nine, 1);
        // Size is 6 when the end was set and 7 when a byte was written at position 6; the read
        // goes back to the start first.
        ByteArray got(static_cast<std::size_t>(bs.Size()));
        bs.VfsSetFilePointer(0, 0);
        bs.VfsReadFile(got.data(), bs.Size());
        ByteArray wantBlock{0xEE, 0xEE, 0, 0, 0, 0};
        if (!byEnd)
            wantBlock.push_back(9);
        EXPECT_EQ(got, wantBlock);
    }
}

TEST(ZipStreams, StreamTargetIsWrittenFromItsStart) {
    // A stream that already holds data and stands at its end: the archive replaces them, whatever
    // the stream's position was.
    cZipArchive w;
    ASSERT_TRUE(w.AddFile(ZipIo::copyOf(ziptest::textLike(3000, 5)), "t.txt"));
    auto fresh = std::make_shared<cMemoryStream>();
    ASSERT_TRUE(w.CompressArchive(fresh));
    // The first length tests the position, as appending would put the archive behind the old
    // bytes. The second is 500 bytes longer than the archive, so without cutting the stream its
    // old tail would remain.
    for (const std::size_t held : {std::size_t{100}, fresh->Contents().size() + 500}) {
        SCOPED_TRACE(held);
        auto used = std::make_shared<cMemoryStream>();
        const ByteArray old(held, 0x55);
        used->VfsWriteFile(old.data(), static_cast<std::int32_t>(old.size()));
        ASSERT_TRUE(w.CompressArchive(used));
        EXPECT_EQ(used->Contents(), fresh->Contents());
        cZipArchive r;
        ASSERT_TRUE(r.OpenArchive(used));
        EXPECT_EQ(r.FileCount(), 1);
    }
}

TEST(ZipWriteRead, Zip64RefusedWhenNeededButForbidden) {
    // A stream that claims 5 GiB: with ZIP64 forbidden the entry fails before any data are read.
    struct Huge : IVfsStream {
        // Seeking from the end reports 5 GiB, or 5368709120 bytes, above the 4294967295 that a
        // 32-bit size field can hold. No such data exist; the size is all the archive learns when
        // the stream is queued.
        std::int64_t VfsSetFilePointer(std::int64_t, std::int32_t method) override {
            return method == 2 ? 5ll << 30 : 0;
        }
        std::int32_t VfsReadFile(std::uint8_t*, std::int32_t) override {
            ++reads;
            return 0;
        }
        std::int32_t VfsWriteFile(const std::uint8_t*, std::int32_t n) override { return n; }
        void VfsSetEndOfFile(const std::string&) override {}
        int reads = 0;
    };
    auto huge = std::make_shared<Huge>();
    cZipArchive w;
    ASSERT_TRUE(w.AddFile(huge, "huge.bin"));
    EXPECT_EQ(w.entries()[0].Size, 5ll << 30);
    ziptest::ErrorList told;
    w.SetEvents(&told);
    ByteArray a;
    EXPECT_FALSE(w.CompressArchive(&a, "", 6, kUseAsNeeded, kZip64Never));
    // The order matters: first the entry is refused, then the archive fails as a whole because no
    // entry is left to write.
    EXPECT_EQ(told.errors,
              (std::vector<std::string>{"Missing Zip64 extension above 4GB limit", "Empty archive"}));
    EXPECT_EQ(huge->reads, 0);
}

TEST(ZipReadFilters, BeforeExtractCanRedirectOrSkip) {
    TempDir dir;
    cZipArchive w;
    ASSERT_TRUE(w.AddFile(ZipIo::copyOf(bytes("one")), "one.txt"));
    ASSERT_TRUE(w.AddFile(ZipIo::copyOf(bytes("two")), "two.txt"));
    ByteArray a;
    ASSERT_TRUE(w.CompressArchive(&a));
    cZipArchive r;
    ASSERT_TRUE(r.OpenArchive(&a));
    struct Redirect : ziptest::QuietEvents {
        explicit Redirect(std::string target) : to(std::move(target)) {}
        const std::string to;
        std::vector<std::string> done;
        // The target is passed by reference, so replacing it sends the first entry to another
        // path; the second is skipped.
        void BeforeExtract(std::int32_t i, ZipIo& file, bool& skip, bool&) override {
            if (i == 0)
                file = ZipIo(to);
            else
                skip = true;
        }
        // Dereferences the path, which is there because the target was made from one; it shows
        // that the event receives the redirected target.
        void ExtractComplete(std::int32_t, const ZipIo& file) override { done.push_back(*file.path()); }
    } redirect(dir / "elsewhere/renamed.txt");
    r.SetEvents(&redirect);
    ::mkdir((dir / "out").c_str(), 0777);
    ASSERT_TRUE(r.Extract(dir / "out"));
    // One completion for two entries: the skipped one raises none. The folder "elsewhere" did not
    // exist before, so the extraction had to create it.
    EXPECT_EQ(redirect.done, std::vector<std::string>{dir / "elsewhere/renamed.txt"});
    EXPECT_EQ(ziptest::readFile(dir / "elsewhere/renamed.txt"), bytes("one"));
    EXPECT_TRUE(ziptest::listTree(dir / "out", true).empty());
}

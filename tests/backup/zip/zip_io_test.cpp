// The I/O layer, the code pages, the name patterns and the entry-name helpers.
#include <gtest/gtest.h>

#include <fcntl.h>

#include "backup/zip/zip_archive.h"
#include "backup/zip/zip_error.h"
#include "backup/zip/zip_paths.h"
#include "backup/zip/zip_pattern.h"
#include "backup/zip/zip_streams.h"
#include "backup/zip/zip_text.h"
#include "backup/zip/zip_time.h"
#include "backup/zip/zip_vfs.h"
#include "tests/backup/zip/zip_test_util.h"

using namespace sr::zip;
using ziptest::TempDir;

// Until pvVfsSetEof is called, a byte array target's size is its capacity, not the count of bytes
// written: 10 bytes give 8192. One write of 20000000 bytes gives 33554432, which is 8192 doubled
// twelve times and the first such doubling that holds the data, since 16777216 is too small. A
// caller that reads the array before the trim would see extra bytes after its data.
TEST(ZipVfs, ByteArrayTargetsGrowByTheirRuleAndTrimAtTheEnd) {
    ByteArray target;
    {
        VfsHandle h;
        pvVfsCreate(&target, h);
        const ByteArray ten(10, 1);
        pvVfsWrite(h, ten.data(), 10);
        EXPECT_EQ(target.size(), 8192u);
        pvVfsSetEof(h, "");
        EXPECT_EQ(target.size(), 10u);
    }
    ByteArray big;
    VfsHandle h;
    pvVfsCreate(&big, h);
    const ByteArray data(20000000, 2);
    pvVfsWrite(h, data.data(), static_cast<std::uint32_t>(data.size()));
    EXPECT_EQ(big.size(), 33554432u);
    pvVfsSetEof(h, "");
    EXPECT_EQ(big.size(), 20000000u);
}

TEST(ZipVfs, SourcesTargetsAndTheirErrors) {
    TempDir dir;
    // Reading past the end of a byte array gives 0 and stays at the end; seeking before it is refused.
    VfsHandle src;
    pvVfsOpen(ZipIo::copyOf({1, 2, 3}), src);
    std::uint8_t buf[8];
    EXPECT_EQ(pvVfsRead(src, buf, 8), 3u);
    EXPECT_EQ(pvVfsRead(src, buf, 8), 0u);
    // The seek answers with the position reached, so asking for 100 in a 3-byte source gives 3.
    // Only the far end is clamped; a negative position throws.
    EXPECT_EQ(pvVfsSeek(src, 100, 0), 3);
    EXPECT_THROW(pvVfsSeek(src, -1, 0), ZipFail);
    EXPECT_EQ(src.fileData.attributes, 32u);

    // A copy of an array cannot be a target.
    VfsHandle t;
    // FAIL() records the failure and returns from the test, so a call that throws nothing cannot
    // slip past the checks in the handler. The same pattern guards the missing file and the
    // blocked folder below.
    try {
        pvVfsCreate(ZipIo::copyOf({}), t);
        FAIL();
    } catch (const ZipFail& f) {
        EXPECT_EQ(std::string(f.what()), "Invalid byte array");
        EXPECT_EQ(f.source(), "pvVfsCreate");
    }
    // A missing file: the system's text for code 2, " &H2" and the path.
    VfsHandle missing;
    try {
        pvVfsOpen(std::string(dir / "none.wav"), missing);
        FAIL();
    } catch (const ZipFail& f) {
        // The expected text is built from systemErrorText, so the wording of the platform's
        // message does not matter. Only the last four characters, the code suffix, are compared
        // literally.
        EXPECT_EQ(std::string(f.what()), systemErrorText(2) + " (" + (dir / "none.wav") + ")");
        EXPECT_EQ(systemErrorText(2).substr(systemErrorText(2).size() - 4), " &H2");
    }
    // A folder path that names a file.
    ziptest::writeFile(dir / "plain", "x");
    VfsHandle blocked;
    try {
        pvVfsCreate(std::string(dir / "plain/inner/out.zip"), blocked);
        FAIL();
    } catch (const ZipFail& f) {
        // The message names the component that blocks the path, "plain", not the full target
        // "plain/inner/out.zip".
        EXPECT_EQ(std::string(f.what()), "File already exists (" + (dir / "plain") + ")");
    }
    // A file target appears only when committed; an abandoned one leaves the old file.
    ziptest::writeFile(dir / "out.bin", "old");
    {
        // The handle goes out of scope without pvVfsCommit, so its three bytes must never reach
        // out.bin. The next block makes the same writes but trims and commits before the scope
        // ends, and only then is the content replaced.
        VfsHandle h;
        pvVfsCreate(std::string(dir / "out.bin"), h);
        const ByteArray n{'n', 'e', 'w'};
        pvVfsWrite(h, n.data(), 3);
    }
    EXPECT_EQ(ziptest::readFile(dir / "out.bin"), (ByteArray{'o', 'l', 'd'}));
    {
        VfsHandle h;
        pvVfsCreate(std::string(dir / "out.bin"), h);
        const ByteArray n{'n', 'e', 'w'};
        pvVfsWrite(h, n.data(), 3);
        pvVfsSetEof(h, "");
        pvVfsCommit(h);
    }
    EXPECT_EQ(ziptest::readFile(dir / "out.bin"), (ByteArray{'n', 'e', 'w'}));
    EXPECT_EQ(ziptest::listTree(dir.path(), false).size(), 2u); // plain and out.bin, no leftovers
}

TEST(ZipVfs, StdoutTargetWritesToTheProcessOutput) {
    TempDir dir;
    const std::string path = dir / "captured.zip";
    // Descriptor 1 is duplicated first so that the real standard output can be put back after the
    // archive has gone to the file.
    const int saved = ::dup(1);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // This check comes before descriptor 1 is replaced, so a failed open ends the test with
    // standard output untouched.
    ASSERT_GE(fd, 0);
    ::dup2(fd, 1);
    ::close(fd);
    cZipArchive w;
    ASSERT_TRUE(w.AddFile(ZipIo::copyOf(ziptest::textLike(5000, 1)), "to stdout.txt"));
    // The result is kept and asserted only after standard output is restored. An assertion here
    // could return early and leave descriptor 1 on the file, and its message would end up in the
    // archive. The flush before the restore pushes out buffered bytes while descriptor 1 still
    // points at the file.
    const bool ok = w.CompressArchive(std::string("STDOUT:"));
    ::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    ASSERT_TRUE(ok) << w.LastError();
    cZipArchive r;
    ASSERT_TRUE(r.OpenArchive(path));
    ASSERT_EQ(r.FileCount(), 1);
    ByteArray out;
    ASSERT_TRUE(r.Extract(&out, 0));
    EXPECT_EQ(out, ziptest::textLike(5000, 1));
}

TEST(ZipText, CodePage437AndUtf8Conversions) {
    // Every byte of code page 437 maps to a character and back.
    std::string all;
    // Bytes 1 to 255 make the round trip in one string, so two bytes that decoded to the same
    // character would show up as a mismatch.
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const std::string text = fromCodePage(all, kCp437);
    EXPECT_EQ(toCodePage(text, kCp437), all);
    EXPECT_EQ(fromCodePage("\x81\x84\xE1\x9C", kCp437), "üäß£");
    // A character that the target code page lacks is replaced with a question mark, not dropped or
    // refused.
    EXPECT_EQ(toCodePage("€", kCpOem), "?");
    EXPECT_EQ(fromCodePage("\x80", kCp1252), "€");
    EXPECT_EQ(fromCodePage("ok \xFF", kCpUtf8), "ok \xEF\xBF\xBD"); // invalid UTF-8 becomes U+FFFD
    EXPECT_EQ(lowerText("PALETTE.INI Ü Ж"), "palette.ini ü ж");
}

TEST(ZipText, PatternsAndNames) {
    struct LikeCase {
        const char* text;
        const char* pattern;
        bool match;
    };
    // The table fixes the pattern language: * takes any run, # one digit, ? one character, and
    // [!a-c] one character outside the range. Matching is case sensitive, so "Sub" fails against
    // "sub". The last row shows that ? counts characters and not UTF-8 bytes, as each accented
    // letter takes two bytes.
    for (const LikeCase& c : std::vector<LikeCase>{{"sub\\a.ini", "sub\\*", true},
                                                   {"Sub\\a.ini", "sub\\*", false},
                                                   {"a1.ini", "a#.ini", true},
                                                   {"ab.ini", "a#.ini", false},
                                                   {"b.txt", "[a-c].txt", true},
                                                   {"d.txt", "[!a-c].txt", true},
                                                   {"a.txt", "[!a-c].txt", false},
                                                   {"ünï", "?n?", true}})
        EXPECT_EQ(likeMatch(c.text, c.pattern), c.match) << c.text << " " << c.pattern;
    // Unlike likeMatch, a file spec ignores case, and *.* also accepts a name with no dot.
    EXPECT_TRUE(fileSpecMatch("README", "*.*"));
    EXPECT_TRUE(fileSpecMatch("SR.INI", "sr.ini"));
    EXPECT_TRUE(fileSpecMatch("a.ini", "*.INI"));
    EXPECT_FALSE(fileSpecMatch("a.ini.bak", "*.ini"));
    EXPECT_TRUE(fileSpecMatch("x1.wav", "x?.wav"));

    EXPECT_EQ(cleanEntryName("a/b:c.txt"), "a\\b_c.txt");
    // Each of the seven forbidden characters, the control byte included, becomes its own
    // underscore, so the name keeps its length.
    EXPECT_EQ(cleanEntryName("q\"<>|*?\x01.txt"), "q_______.txt");
    EXPECT_EQ(pathJoin("cfg", "a.ini"), "cfg\\a.ini");
    EXPECT_EQ(pathJoin("cfg\\", "a.ini"), "cfg\\a.ini");
    EXPECT_EQ(pathJoin("", "a.ini"), "a.ini");
    std::vector<std::string> parts;
    // Leading backslashes are dropped, but a trailing one leaves an empty last part, so the result
    // is "a", "b" and "". A ".." part or an empty name makes the call return false.
    EXPECT_TRUE(safeRelativeParts("\\\\a\\b\\", parts));
    EXPECT_EQ(parts, (std::vector<std::string>{"a", "b", ""}));
    EXPECT_FALSE(safeRelativeParts("a\\..\\b", parts));
    EXPECT_FALSE(safeRelativeParts("", parts));
}

TEST(ZipText, DosTimes) {
    std::uint16_t t, d;
    // DOS times store seconds in steps of two, so 31 comes back as 30. Their years start at 1980,
    // so the 1970 date below is raised to the first moment of 1980.
    toDos({2024, 3, 15, 13, 45, 31}, t, d);
    EXPECT_EQ(fromDos(t, d), (ZipDateTime{2024, 3, 15, 13, 45, 30}));
    toDos({1970, 1, 1, 0, 0, 0}, t, d);
    EXPECT_EQ(fromDos(t, d), (ZipDateTime{1980, 1, 1, 0, 0, 0}));
    EXPECT_TRUE(fromDos(0, 0).isZero());
}

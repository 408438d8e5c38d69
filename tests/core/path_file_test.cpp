/*
 * Exercises the path text helpers, the file and folder helpers, the file checksum and two desktop
 * calls against a real temporary folder. The fixture supplies dir, and the ListFolder results show
 * that paths under it count as lying in the program folder. The file tests build a small tree with
 * MkDirs and WriteBytes, make the call, then look at the disk or the returned list. ListFolder and
 * the shell recorder keep state between calls, so the order of calls inside those tests matters.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "core/file_utils.h"
#include "core/path_utils.h"
#include "core/widgets/folder_dialog.h"
#include "platform/error/vb_error.h"
#include "platform/os/shell_open.h"
#include "tests/core/core_fixture.h"
#include "tests/support/folder_chooser.h"

using namespace sr;
using sr::testing::WriteBytes;

namespace {

class Paths : public sr::testing::CoreFixture {};

// Each row pairs a function pointer with an input and the expected text, and a failure prints the
// input. A drive letter, a leading slash or a double backslash makes a path absolute, and
// GetFullPath leaves such a path alone; only a relative one is joined to the program folder with
// its backslashes turned round. The row with pf + "x/a.wav" shows that a shared prefix is not
// enough: the folder name must end at a separator.
TEST_F(Paths, PathTexts) {
    const std::string& pf = programFolder();
    struct Case {
        std::string (*fn)(std::string_view);
        std::string in, out;
    } cases[] = {
        {RPP, "/a", "/a/"},
        {RPP, "/a/", "/a/"},
        {RPP, "C:\\a\\", "C:\\a\\"},
        {RPP, "", ""},
        {GetFullPath, "sounds/x.wav", pf + "/sounds/x.wav"},
        {GetFullPath, "sounds\\x.wav", pf + "/sounds/x.wav"},
        {GetFullPath, "/music/x.wav", "/music/x.wav"},
        {GetFullPath, "D:\\x.wav", "D:\\x.wav"},
        {GetFullPath, "\\\\server\\share\\x.wav", "\\\\server\\share\\x.wav"},
        {GetFullPath, "", pf + "/"},
        {GetRelPath, pf + "/Samples/a b.wav", "Samples/a b.wav"},
        {GetRelPath, pf + "\\Samples\\a.wav", "Samples\\a.wav"},
        {GetRelPath, pf + "x/a.wav", pf + "x/a.wav"},
        {GetRelPath, "/elsewhere/a.wav", "/elsewhere/a.wav"},
        {GetPath, "x.wav", ""},
        {GetPath, "/a/b/x.wav", "/a/b/"},
        {GetPath, "a\\b\\x.wav", "a\\b\\"},
        {GetFileName, "x.wav", "x.wav"},
        {GetFileName, "/a/b/x.wav", "x.wav"},
        {GetFileName, "a\\b\\Élégie.mp3", "Élégie.mp3"},
        {NameFromPath, "/a/y", "y"},
        {GetFileExt, "/a/b/x.tar.gz", "gz"},
        {GetFileExt, "/a.b/noext", "b/noext"},
        {GetFileExt, "noext", ""},
        {GetExtension, "song.MP3", "MP3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.fn(c.in), c.out) << c.in;
    // A program folder spelled with other letter case is not the program folder.
    std::string upper = pf;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes of non-ASCII folder names can be.
    for (char& ch : upper)
        ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(GetRelPath(upper + "/a.wav"), upper + "/a.wav");
    EXPECT_TRUE(IsPlaylist("ab12cd"));
    EXPECT_FALSE(IsPlaylist("jingle.wav"));
    EXPECT_TRUE(IsCompiled());
}

TEST_F(Paths, FileAndFolderTests) {
    WriteBytes(dir.file("a.wav"), "x");
    EXPECT_TRUE(FileExists(dir.file("a.wav")));
    EXPECT_FALSE(FileExists(dir.file("b.wav")));
    EXPECT_FALSE(FileExists(dir.path())) << "a folder is no file";
    EXPECT_TRUE(FolderExists(dir.path()));
    EXPECT_FALSE(FolderExists(dir.file("a.wav")));
    EXPECT_FALSE(FolderExists(""));
}

TEST_F(Paths, MkDirsCreatesTheMissingLevels) {
    const std::string chain = dir.file("a/b/c");
    EXPECT_TRUE(MkDirs(chain));
    EXPECT_TRUE(FolderExists(dir.file("a/b/c")));
    EXPECT_TRUE(MkDirs(chain + "/")) << "an existing chain";
    // A true result does not prove that the folder exists, as the next check shows.
    EXPECT_TRUE(MkDirs(dir.file("x//")));
    EXPECT_FALSE(FolderExists(dir.file("x"))) << "two separators at the end create nothing";
    EXPECT_TRUE(MkDirs(dir.file("w\\v")));
    EXPECT_TRUE(FolderExists(dir.file("w/v")));
    // A plain file in the place of a level blocks the chain, so the call must fail.
    WriteBytes(dir.file("file"), "");
    EXPECT_FALSE(MkDirs(dir.file("file/sub")));
}

TEST_F(Paths, ListFolderListsSubfoldersFirstAndRelativeInsideTheProgramFolder) {
    MkDirs(dir.file("Samples/S"));
    WriteBytes(dir.file("Samples/f1"), "1");
    WriteBytes(dir.file("Samples/f2"), "2");
    WriteBytes(dir.file("Samples/S/s1"), "3");
    // With true the list starts afresh, with false it grows. Each entry begins with a bar, and
    // count is the running total: three here, then four after the second call.
    FolderList l = ListFolder(dir.file("Samples"), true);
    EXPECT_EQ(l.count, 3);
    EXPECT_EQ(l.list, "|Samples/S/s1|Samples/f1|Samples/f2");

    // Outside the program folder the entries are full paths, and a second call adds to the list.
    sr::testing::TempFolder other;
    WriteBytes(other.file("o.wav"), "o");
    l = ListFolder(other.path(), false);
    EXPECT_EQ(l.count, 4);
    EXPECT_EQ(l.list, "|Samples/S/s1|Samples/f1|Samples/f2|" + other.file("o.wav"));
}

TEST_F(Paths, ListFolderSkipsFoldersWithoutOrdinaryFilesAndLinkedFolders) {
    MkDirs(dir.file("Only/Sub"));
    WriteBytes(dir.file("Only/Sub/deep.wav"), "1");
    // Sub holds an ordinary file, yet nothing is listed: a folder with no ordinary file of its own
    // is not searched further, and an empty result counts as -1, not 0.
    FolderList l = ListFolder(dir.file("Only"), true);
    EXPECT_EQ(l.count, -1);
    EXPECT_EQ(l.list, "");
    WriteBytes(dir.file("Only/.hidden"), "h");
    EXPECT_EQ(ListFolder(dir.file("Only"), true).count, -1) << "a hidden file is not an ordinary one";

    MkDirs(dir.file("Loop"));
    WriteBytes(dir.file("Loop/a.wav"), "a");
    // The link points back to its own parent, so following it would never end.
    ASSERT_EQ(symlink(dir.file("Loop").c_str(), dir.file("Loop/self").c_str()), 0);
    l = ListFolder(dir.file("Loop"), true);
    EXPECT_EQ(l.count, 1);
    EXPECT_EQ(l.list, "|Loop/a.wav");
    EXPECT_EQ(ListFolder(dir.file("missing"), true).count, -1);
    EXPECT_EQ(TakeReportedSite(), "");
}

TEST_F(Paths, ClearEmptySubFolderDeletesFoldersWithoutData) {
    MkDirs(dir.file("root/empty/deeper"));
    MkDirs(dir.file("root/zero"));
    // A file of zero bytes does not count as data, so zero is deleted together with it, while four
    // bytes are enough to save keep.
    WriteBytes(dir.file("root/zero/nothing.wav"), "");
    MkDirs(dir.file("root/keep/emptyinside"));
    WriteBytes(dir.file("root/keep/data.wav"), "data");
    ClearEmptySubFolder(dir.file("root"));
    EXPECT_FALSE(FolderExists(dir.file("root/empty")));
    EXPECT_FALSE(FolderExists(dir.file("root/zero")));
    EXPECT_TRUE(FileExists(dir.file("root/keep/data.wav")));
    EXPECT_FALSE(FolderExists(dir.file("root/keep/emptyinside")));
    EXPECT_TRUE(FolderExists(dir.file("root")));
}

TEST_F(Paths, ChecksumIsTheCrc32OfTheBytes) {
    WriteBytes(dir.file("c.ini"), "123456789");
    // 0xCBF43926 is the standard CRC-32 check value for the digits 1 to 9. Its top bit is set, so
    // a signed 32-bit result would be negative; the cast makes both sides unsigned.
    EXPECT_EQ(static_cast<std::uint32_t>(GetFileChecksum(dir.file("c.ini"))), 0xCBF43926u);
    WriteBytes(dir.file("c.ini"), "123456780");
    EXPECT_NE(static_cast<std::uint32_t>(GetFileChecksum(dir.file("c.ini"))), 0xCBF43926u);
    try {
        GetFileChecksum(dir.file("none.ini"));
        FAIL();
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), err::kFileNotFound);
    }
}

std::vector<std::string> g_opened;
void RecordOpen(const std::string& t) {
    g_opened.push_back(t);
}

TEST_F(Paths, ShellOpenAndFolderChooserGoThroughTheirSeams) {
    sr::os::testing::SetShellOpenRecorder(&RecordOpen);
    EXPECT_EQ(ShellOpen("/tmp/manual file.pdf", 3), 0);
    // The recorder is taken out before the checks, so later tests do not write to g_opened.
    sr::os::testing::SetShellOpenRecorder(nullptr);
    EXPECT_EQ(g_opened, std::vector<std::string>{"/tmp/manual file.pdf"});
    sr::testing::FolderChooser cancelled("");
    EXPECT_EQ(BrowseForFolder(nullptr, "Select", "Choose a folder", "/tmp"), "");
    EXPECT_EQ(cancelled.caption, "Select");
}

} // namespace

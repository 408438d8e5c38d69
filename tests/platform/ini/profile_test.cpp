/*
 * Runs the private-profile functions against real files in a temporary folder and checks both what
 * a read returns and the exact bytes left on disk. Many tests write through
 * WritePrivateProfileString, read back through Get, and then let ExpectConfigParserAgrees look at
 * the same file. IniStore is one instance shared by the process, so tests that must prove
 * something reached the disk clear it before reading again. ProfileReading and ProfileBatch work
 * by scope: the first keeps reads on one version of a file, the second holds writes back until
 * Commit.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/ini/profile.h"
#include "platform/os/atomic_file.h"
#include "tests/platform/ini/configparser_check.h"
#include "tests/platform/ini/ini_test_util.h"

using namespace sr::ini;
using sr::testing::ExpectConfigParserAgrees;
using sr::testing::ReadBytes;
using sr::testing::ReadOnlyFolder;
using sr::testing::TempFolder;
using sr::testing::WriteBytes;

namespace {

// The default makes an absent key or file look different from a key with an empty value. The size
// 1024 includes a terminator, so values of up to 1023 bytes come back whole.
std::string Get(const std::string& file, std::string_view section, std::string_view key) {
    return GetPrivateProfileString(section, key, "<missing>", 1024, file);
}

TEST(Profile, WritesReadsAndRemovesLikeTheProfileFunctions) {
    TempFolder dir;
    const std::string f = dir.file("sr.ini");
    EXPECT_EQ(Get(f, "Settings", "k"), "<missing>") << "missing file reads as missing keys";
    ASSERT_TRUE(WritePrivateProfileString("Settings", "PaletteIndex", "3", f).ok());
    // Quotes, `&`, `$` and `;` have to survive as plain text. A reader that stripped quotes or
    // took `;` for the start of a comment would return a shorter title.
    ASSERT_TRUE(WritePrivateProfileString("Settings", "Title", "Jingles & \"Spots\" $HOME; ok", f).ok());
    ASSERT_TRUE(WritePrivateProfileString("Palette Élégie", "Path_1", "sounds/a b.wav", f).ok());
    EXPECT_EQ(Get(f, "settings", "paletteindex"), "3");
    EXPECT_EQ(Get(f, "SETTINGS", "title"), "Jingles & \"Spots\" $HOME; ok");
    // Case is ignored for É and é too, so folding ASCII letters alone would miss this section.
    EXPECT_EQ(Get(f, "palette élégie", "PATH_1"), "sounds/a b.wav");
    // Names come back in file order and in the spelling they were first written with, not the one
    // used for the lookups.
    EXPECT_EQ(GetPrivateProfileSectionNames(f), (std::vector<std::string>{"Settings", "Palette Élégie"}));
    ExpectConfigParserAgrees(f);

    // A null value removes the key, and a null key with it, as two lines below, removes the whole
    // section. Both find their target without regard to case.
    ASSERT_TRUE(WritePrivateProfileString("Settings", "paletteINDEX", std::nullopt, f).ok());
    EXPECT_EQ(Get(f, "Settings", "PaletteIndex"), "<missing>");
    ASSERT_TRUE(WritePrivateProfileString("palette ÉLÉGIE", std::nullopt, std::nullopt, f).ok());
    EXPECT_EQ(GetPrivateProfileSectionNames(f), (std::vector<std::string>{"Settings"}));
    // A file created by a write gets CRLF line ends, and a removed section takes its header and
    // keys with it without leaving a blank line.
    EXPECT_EQ(ReadBytes(f), "[Settings]\r\nTitle=Jingles & \"Spots\" $HOME; ok\r\n");
    ExpectConfigParserAgrees(f);
}

TEST(Profile, RemovingWhatIsNotThereCreatesNoFile) {
    TempFolder dir;
    const std::string f = dir.file("none.ini");
    // Removing something absent counts as success, because the wanted state already holds; there
    // is then nothing to write, so no empty file may appear.
    EXPECT_TRUE(WritePrivateProfileString("S", "k", std::nullopt, f).ok());
    EXPECT_TRUE(WritePrivateProfileString("S", std::nullopt, std::nullopt, f).ok());
    EXPECT_NE(access(f.c_str(), F_OK), 0);
}

TEST(Profile, RefusesNamesAndValuesThatWouldInjectLines) {
    TempFolder dir;
    const std::string f = dir.file("palette.ini");
    ASSERT_TRUE(WritePrivateProfileString("P", "Path_1", "a.wav", f).ok());
    const std::string before = ReadBytes(f);
    // A value may not hold CR, LF or NUL, and a name may not be empty or change how its line
    // parses. Stored unchecked, the first value would end the Path_1 line and open a Settings
    // section with an ErrorLog key. The explicit length 3 keeps the string constructor from
    // stopping at the NUL.
    struct Case {
        const char* section;
        const char* key;
        std::string value;
        ProfileResult::Status expected;
    } cases[] = {
        {"P", "Path_1", "a.wav\r\n[Settings]\r\nErrorLog=1", ProfileResult::Status::InvalidValue},
        {"P", "Path_1", "x\ny", ProfileResult::Status::InvalidValue},
        {"P", "Path_1", "x\ry", ProfileResult::Status::InvalidValue},
        {"P", "Path_1", std::string("x\0y", 3), ProfileResult::Status::InvalidValue},
        {"P", "a=b", "1", ProfileResult::Status::InvalidName},
        {"P", "k\n[S]", "1", ProfileResult::Status::InvalidName},
        {"P", "[S]", "1", ProfileResult::Status::InvalidName},
        {"P", ";k", "1", ProfileResult::Status::InvalidName},
        {"P", "", "1", ProfileResult::Status::InvalidName},
        {"P]\r\n[Q", "k", "1", ProfileResult::Status::InvalidName},
        {"P]", "k", "1", ProfileResult::Status::InvalidName},
        {"", "k", "1", ProfileResult::Status::InvalidName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + "/" + c.value);
        ProfileResult r = WritePrivateProfileString(c.section, c.key, c.value, f);
        EXPECT_EQ(r.status, c.expected);
        EXPECT_FALSE(r.message.empty());
    }
    // One comparison after the loop covers the whole table: a refused write that had still touched
    // the file would show here.
    EXPECT_EQ(ReadBytes(f), before);
    ExpectConfigParserAgrees(f);
}

TEST(Profile, ReadsAreCutToTheBufferWithoutSplittingACharacter) {
    TempFolder dir;
    const std::string f = dir.file("long.ini");
    std::string value(1100, 'x');
    ASSERT_TRUE(WritePrivateProfileString("S", "k", value, f).ok());
    // One of the 1024 bytes is kept for the terminator, so 1100 characters come back as 1023.
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", 1024, f), std::string(1023, 'x'));
    // The é fills bytes 1023 and 1024 of the value, so just its first half would fit into the 1023
    // available. It is dropped whole, which leaves the 1022 letters before it.
    std::string accented = std::string(1022, 'a') + "é";
    ASSERT_TRUE(WritePrivateProfileString("S", "k", accented, f).ok());
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", 1024, f), std::string(1022, 'a'));
    ExpectConfigParserAgrees(f);
}

TEST(Profile, SeesChangesMadeByAnotherProcess) {
    TempFolder dir;
    const std::string f = dir.file("MIDI.ini");
    WriteBytes(f, "[Dev]\nk=1\n");
    EXPECT_EQ(Get(f, "Dev", "k"), "1");
    WriteBytes(f, "[Dev]\nk=2\n"); // same size, maybe the same second
    // A cached copy checked by size and whole-second modification time alone could still answer 1
    // here.
    EXPECT_EQ(Get(f, "Dev", "k"), "2");
    ::unlink(f.c_str());
    EXPECT_EQ(Get(f, "Dev", "k"), "<missing>");
    WriteBytes(f, "[Dev]\nk=3\n");
    ASSERT_TRUE(WritePrivateProfileString("Dev", "j", "4", f).ok());
    // The added line ends in a bare LF like the lines already there, although a newly created file
    // gets CRLF.
    EXPECT_EQ(ReadBytes(f), "[Dev]\nk=3\nj=4\n") << "a write starts from what is on disk";
    ExpectConfigParserAgrees(f);
}

TEST(Profile, ReadsUnderAReadingHoldSeeOneVersionAndTheirOwnWritesAndChangesAgainAfterIt) {
    TempFolder dir;
    const std::string f = dir.file("palette.ini");
    WriteBytes(f, "[P]\nPath_0=a.wav\n");
    {
        ProfileReading outer(f);
        EXPECT_EQ(Get(f, "P", "Path_0"), "a.wav");
        // This change stays hidden from reads under the hold, so keys that belong together cannot
        // come from two different versions.
        WriteBytes(f, "[P]\nPath_0=b.wav\n"); // another process, while a button's keys are read
        {
            ProfileReading inner(f);
            EXPECT_EQ(Get(f, "P", "Path_0"), "a.wav") << "one version for the whole read";
        }
        EXPECT_EQ(Get(f, "P", "Path_0"), "a.wav") << "the inner hold's end leaves the outer one";
        // The write takes b.wav from the disk instead of putting the held a.wav back, and the hold
        // then moves on to the written result, so both keys read as they now stand in the file.
        ASSERT_TRUE(WritePrivateProfileString("P", "Volm_0", "90", f).ok());
        EXPECT_EQ(ReadBytes(f), "[P]\nPath_0=b.wav\nVolm_0=90\n") << "a write starts from what is on disk";
        EXPECT_EQ(Get(f, "P", "Path_0"), "b.wav");
        EXPECT_EQ(Get(f, "P", "Volm_0"), "90");
    }
    WriteBytes(f, "[P]\nPath_0=c.wav\n");
    EXPECT_EQ(Get(f, "P", "Path_0"), "c.wav") << "after the hold, another process's change is seen";
    {
        const std::string missing = dir.file("HotJingles.ini");
        // A hold may also start on a file that does not exist. That absence must not be remembered
        // past the hold, so the file created afterwards is read normally.
        ProfileReading hold(missing);
        EXPECT_EQ(Get(missing, "HotJingles", "Path_0"), "<missing>");
    }
    WriteBytes(dir.file("HotJingles.ini"), "[HotJingles]\nPath_0=h.wav\n");
    EXPECT_EQ(Get(dir.file("HotJingles.ini"), "HotJingles", "Path_0"), "h.wav");
}

TEST(Profile, WriteIntoAFolderThatRefusesFilesIsReported) {
    TempFolder dir;
    // /proc accepts no new files, even for root.
    ProfileResult r = WritePrivateProfileString("S", "k", "v", "/proc/stingrack-test.ini");
    EXPECT_EQ(r.status, ProfileResult::Status::WriteFailed);
    EXPECT_NE(r.errnoValue, 0);
    r = WritePrivateProfileString("S", "k", "v", dir.file("no/such/folder.ini"));
    EXPECT_EQ(r.status, ProfileResult::Status::WriteFailed);
    // The missing parent folders are not created, and the caller gets the system's own error code
    // for it.
    EXPECT_EQ(r.errnoValue, ENOENT);
}

TEST(Profile, WriteIntoAReadOnlyFolderIsReportedAndKeepsTheFile) {
    TempFolder dir;
    const std::string folder = dir.file("ro");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string f = folder + "/sr.ini";
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "1", f).ok());
    // Declared outside the block so that the result can be checked after ReadOnlyFolder has gone
    // out of scope.
    ProfileResult r;
    {
        ReadOnlyFolder ro(folder);
        if (!ro.ok())
            GTEST_SKIP() << "this file system cannot make a folder read-only for root";
        r = WritePrivateProfileString("S", "k", "2", f);
    }
    EXPECT_EQ(r.status, ProfileResult::Status::WriteFailed);
    EXPECT_NE(r.errnoValue, 0);
    // Without this, the read below could be answered from memory and would say nothing about the
    // file.
    IniStore::Instance().Clear();
    EXPECT_EQ(Get(f, "S", "k"), "1");
    ExpectConfigParserAgrees(f);
}

TEST(Profile, UnreadableFileIsNeverOverwritten) {
    TempFolder dir;
    const std::string f = dir.file("account.ini");
    if (geteuid() != 0) {
        WriteBytes(f, "[A]\nk=1\n");
        chmod(f.c_str(), 0200);
    } else {
        // Root reads every ordinary file; this one opens but fails to read.
        ASSERT_EQ(symlink("/proc/self/mem", f.c_str()), 0);
    }
    // A write starts by reading the file. If the failed read were taken for an empty file, the
    // write would replace the old contents with the key j alone.
    ProfileResult r = WritePrivateProfileString("A", "j", "2", f);
    EXPECT_EQ(r.status, ProfileResult::Status::ReadFailed);
    struct stat st {};
    // lstat looks at the link itself. A rename over it would have left a regular file, which stat,
    // following the link, could not tell apart as clearly.
    ASSERT_EQ(lstat(f.c_str(), &st), 0);
    if (geteuid() != 0) {
        chmod(f.c_str(), 0600);
        EXPECT_EQ(ReadBytes(f), "[A]\nk=1\n");
    } else {
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the file was not replaced";
    }
}

// Returning false stops the write just before the rename, which stands in for a crash at that
// point.
bool DieBeforeRename(const std::string&, const std::string&) {
    return false;
}

TEST(Profile, CrashBetweenWriteAndRenameLeavesTheOldFile) {
    TempFolder dir;
    const std::string f = dir.file("palette.ini");
    ASSERT_TRUE(WritePrivateProfileString("P", "Path_1", "old.wav", f).ok());
    const std::string before = ReadBytes(f);
    sr::os::testing::SetBeforeRenameHook(&DieBeforeRename);
    ProfileResult r = WritePrivateProfileString("P", "Path_1", "new.wav", f);
    // The hook is global, so it comes out right after the one write it is meant for; left in place
    // it would make later writes fail as well.
    sr::os::testing::SetBeforeRenameHook(nullptr);
    EXPECT_EQ(r.status, ProfileResult::Status::WriteFailed);
    EXPECT_EQ(ReadBytes(f), before);
    IniStore::Instance().Clear(); // as after a restart
    EXPECT_EQ(Get(f, "P", "Path_1"), "old.wav");
    ExpectConfigParserAgrees(f);
}

TEST(Profile, BatchWritesTheFileOnce) {
    TempFolder dir;
    const std::string f = dir.file("palette.ini");
    ASSERT_TRUE(WritePrivateProfileString("P", "Path_0", "keep.wav", f).ok());
    struct stat before {};
    stat(f.c_str(), &before);
    {
        // Inside the batch the 96 writes change what reads see but not the disk, which keeps its
        // single old line until Commit. They report ok before anything is stored, so Commit's own
        // result has to be checked too.
        ProfileBatch batch(f);
        for (int i = 1; i <= 96; ++i)
            ASSERT_TRUE(
                WritePrivateProfileString("P", "Path_" + std::to_string(i), "j" + std::to_string(i), f).ok());
        EXPECT_EQ(Get(f, "P", "Path_96"), "j96") << "reads inside the batch see its writes";
        EXPECT_EQ(ReadBytes(f), "[P]\r\nPath_0=keep.wav\r\n") << "nothing on disk yet";
        ASSERT_TRUE(batch.Commit().ok());
    }
    IniStore::Instance().Clear();
    EXPECT_EQ(Get(f, "P", "Path_50"), "j50");
    ExpectConfigParserAgrees(f);
}

TEST(Profile, ConcurrentWritersLoseNothing) {
    TempFolder dir;
    const std::string f = dir.file("shared.ini");
    // Both threads share one file but write to sections of their own, T1 and T2. Each write
    // carries the rest of the file along, so two that overlapped without a lock could drop each
    // other's keys.
    auto writer = [&](int id) {
        for (int i = 0; i < 25; ++i)
            WritePrivateProfileString("T" + std::to_string(id), "k" + std::to_string(i), std::to_string(i),
                                      f);
    };
    std::thread a(writer, 1), b(writer, 2);
    a.join();
    b.join();
    IniStore::Instance().Clear();
    for (int id = 1; id <= 2; ++id)
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ(Get(f, "T" + std::to_string(id), "k" + std::to_string(i)), std::to_string(i));
    ExpectConfigParserAgrees(f);
}

TEST(Profile, Windows1252FileKeepsItsEncodingThroughAWrite) {
    TempFolder dir;
    const std::string f = dir.file("language.ini");
    // E7 and E9 as they stand here are not valid UTF-8, so the file has to be read as
    // Windows-1252. The literal is split because the `a` of `ais` would otherwise be taken as part
    // of the hex escape.
    WriteBytes(f, "[Fran\xE7"
                  "ais]\r\nmTitle=Caf\xE9\r\n");
    EXPECT_EQ(Get(f, "français", "mtitle"), "Café");
    // The UTF-8 argument is converted on its way to the disk: É becomes C9 and é becomes E9.
    // Writing it as UTF-8 would leave two encodings in one file.
    ASSERT_TRUE(WritePrivateProfileString("Français", "mNew", "Été", f).ok());
    EXPECT_EQ(ReadBytes(f), "[Fran\xE7"
                            "ais]\r\nmTitle=Caf\xE9\r\nmNew=\xC9t\xE9\r\n");
    ExpectConfigParserAgrees(f);
}

} // namespace

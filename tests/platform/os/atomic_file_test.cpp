/*
 * Runs the atomic file writer, the commit of a finished file and the removal of stale temporaries
 * against real folders, each test in its own temporary directory. Contents are read back and
 * folders are listed, so a leftover temporary shows as an extra name. Some tests install a hook
 * that runs between writing the temporary and renaming it: returning false abandons the write
 * there, and returning true lets it go on. The hook outlasts the call that sets it, so those tests
 * put it back to null before they finish.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/atomic_file.h"

namespace {

// Lists hidden names too, which matters because the temporaries start with a dot. The order is
// whatever the file system gives, so a caller expecting several names must sort them. A folder
// that cannot be opened gives an empty list.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    DIR* d = opendir(folder.c_str());
    while (dirent* e = d ? readdir(d) : nullptr)
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
            names.push_back(e->d_name);
    if (d)
        closedir(d);
    return names;
}

TEST(WriteFileAtomic, ReplacesTheFileAndLeavesNoTemporaryFile) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    // The quotes, spaces, dollar sign and semicolon would not come through a shell unchanged; the
    // name has to be used exactly as it stands.
    const std::string f = folder + "/Error \"log\" $x;.txt";
    ASSERT_TRUE(sr::os::WriteFileAtomic(f, "first"));
    // The explicit length of 7 keeps the null byte and what follows it. Code that treated the
    // contents as a C string would write just "sec".
    ASSERT_TRUE(sr::os::WriteFileAtomic(f, std::string("sec\0ond", 7)));
    std::string back;
    ASSERT_TRUE(sr::os::ReadFileBytes(f, back));
    EXPECT_EQ(back, std::string("sec\0ond", 7));
    EXPECT_EQ(Names(folder), std::vector<std::string>{"Error \"log\" $x;.txt"});
}

TEST(WriteFileAtomic, KeepsPermissionsAndFollowsALink) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string real = folder + "/real.ini", link = folder + "/link.ini";
    ASSERT_TRUE(sr::os::WriteFileAtomic(real, "a"));
    // 0640 is not what a new file gets under the usual umask of 022, so finding it afterwards
    // shows that the mode was carried over from the old file.
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    ASSERT_EQ(symlink("real.ini", link.c_str()), 0);
    ASSERT_TRUE(sr::os::WriteFileAtomic(link, "b"));
    struct stat st {};
    // lstat looks at the link itself, stat below at the file it leads to. A rename onto the link's
    // own path would have replaced the link with a regular file and left real.ini holding "a".
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    std::string back;
    sr::os::ReadFileBytes(real, back);
    EXPECT_EQ(back, "b");
}

TEST(WriteFileAtomic, FailuresAreReportedAndTouchNothing) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    std::string error;
    int code = 0;
    EXPECT_FALSE(sr::os::WriteFileAtomic(folder + "/missing/x.txt", "x", &error, &code));
    EXPECT_EQ(code, ENOENT);
    EXPECT_NE(error.find("missing"), std::string::npos);
    EXPECT_FALSE(sr::os::WriteFileAtomic(folder, "x", &error, &code)) << "a folder is not replaced";
    EXPECT_EQ(code, EISDIR);
    // The kernel does not let files be created in /proc, not even by root, so this fails whichever
    // user runs the test.
    EXPECT_FALSE(sr::os::WriteFileAtomic("/proc/stingrack-test.txt", "x", &error, &code));
    // The failed writes must not leave a temporary behind in the folder either.
    EXPECT_TRUE(Names(folder).empty());
    std::string out;
    EXPECT_FALSE(sr::os::ReadFileBytes(folder + "/nothing", out, &error, &code));
    EXPECT_EQ(code, ENOENT);
}

// Stands in for a process killed just before the rename: the write fails and its temporary stays
// on disk.
bool Die(const std::string&, const std::string&) {
    return false;
}

// A file written as it arrived takes the target's place whole; one that cannot be put there stays where it
// was, the target untouched.
TEST(CommitFileAtomic, PutsAWrittenFileInPlaceOrLeavesBothAsTheyWere) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string part = folder + "/update.part", target = folder + "/update";
    ASSERT_TRUE(sr::os::WriteFileAtomic(target, "old"));
    ASSERT_TRUE(sr::os::WriteFileAtomic(part, "new"));
    ASSERT_TRUE(sr::os::CommitFileAtomic(part, target));
    std::string back;
    ASSERT_TRUE(sr::os::ReadFileBytes(target, back));
    EXPECT_EQ(back, "new");
    EXPECT_EQ(Names(folder), std::vector<std::string>{"update"});

    std::string error;
    // The first commit moved the part file away, so now the source is missing, and the error text
    // has to name it.
    EXPECT_FALSE(sr::os::CommitFileAtomic(part, target, &error));
    EXPECT_NE(error.find(part), std::string::npos) << error;
    ASSERT_TRUE(sr::os::WriteFileAtomic(part, "newer"));
    ASSERT_EQ(mkdir((folder + "/dir").c_str(), 0700), 0);
    ASSERT_TRUE(sr::os::WriteFileAtomic(folder + "/dir/x", "x"));
    EXPECT_FALSE(sr::os::CommitFileAtomic(part, folder + "/dir", &error)) << "a folder is not replaced";
    // The refused commit must not use up its source, so that it can be tried again.
    ASSERT_TRUE(sr::os::ReadFileBytes(part, back));
    EXPECT_EQ(back, "newer");
    ASSERT_TRUE(sr::os::ReadFileBytes(target, back));
    EXPECT_EQ(back, "new");
}

TEST(WriteFileAtomic, InterruptedBeforeRenameKeepsTheOldContents) {
    QTemporaryDir dir;
    const std::string f = dir.path().toStdString() + "/palette.ini";
    ASSERT_TRUE(sr::os::WriteFileAtomic(f, "old"));
    sr::os::testing::SetBeforeRenameHook(&Die);
    EXPECT_FALSE(sr::os::WriteFileAtomic(f, "new"));
    sr::os::testing::SetBeforeRenameHook(nullptr);
    std::string back;
    sr::os::ReadFileBytes(f, back);
    EXPECT_EQ(back, "old");
}

// What killed writes leave behind goes; files that only look alike stay.
TEST(WriteFileAtomic, StaleTemporaryFilesOfOurOwnNamingAreRemoved) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string f = folder + "/sr.ini";
    ASSERT_TRUE(sr::os::WriteFileAtomic(f, "old"));
    sr::os::testing::SetBeforeRenameHook(&Die);
    EXPECT_FALSE(sr::os::WriteFileAtomic(f, "new"));
    // A second abandoned write, for another target, so that two temporaries with different base
    // names are left to find.
    EXPECT_FALSE(sr::os::WriteFileAtomic(folder + "/palette.ini", "new"));
    sr::os::testing::SetBeforeRenameHook(nullptr);
    // Near misses that must stay: a suffix in upper case, one that is too short, a name without
    // the leading dot, and an unrelated hidden file. The folder made below has a fitting name but
    // is not a file.
    for (const char* keep : {".sr.ini.tmp-ABCDEFGH", ".sr.ini.tmp-abc", "sr.ini.tmp-abcdefgh", ".notes.txt"})
        ASSERT_TRUE(sr::os::WriteFileAtomic(folder + "/" + keep, "x"));
    ::mkdir((folder + "/.dir.tmp-abcdefgh").c_str(), 0700);
    // sr.ini, two abandoned temporaries, four near misses and one folder make eight; removing the
    // two temporaries leaves the six listed below.
    EXPECT_EQ(Names(folder).size(), 8u);
    EXPECT_EQ(sr::os::RemoveStaleTempFiles(folder), 2);
    auto names = Names(folder);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".dir.tmp-abcdefgh", ".notes.txt", ".sr.ini.tmp-ABCDEFGH",
                                               ".sr.ini.tmp-abc", "sr.ini", "sr.ini.tmp-abcdefgh"}));
}

// A file kept private is the owner's alone from its temporary on: created under a lax umask, and when an
// earlier copy had wider bits. Its temporary is checked just before the rename.
mode_t g_tempMode = 0;
bool NoteTempMode(const std::string& temp, const std::string&) {
    struct stat st {};
    // Zero marks a temporary that could not be examined. No case expects 0, so that fails the
    // check.
    g_tempMode = ::stat(temp.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
    return true;
}

TEST(WriteFileAtomic, APrivateFileIsOwnerOnlyFromItsTemporaryOn) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string secret = folder + "/account.ini", plain = folder + "/sr.ini";
    // Privacy is registered by path and before the file exists. The plain path is not registered
    // and shows the ordinary result.
    sr::os::KeepPrivate(secret);
    // With this umask a new file requested as 0666 comes out as 0644. The umask belongs to the
    // whole process, so the old one is restored at the end.
    const mode_t old = ::umask(022);
    sr::os::testing::SetBeforeRenameHook(&NoteTempMode);
    struct Case {
        std::string path;
        bool existsWide; // an earlier copy with mode 0644
        mode_t want;
    };
    for (const Case& c : {Case{secret, false, 0600}, Case{secret, true, 0600}, Case{plain, false, 0644}}) {
        SCOPED_TRACE(c.path + (c.existsWide ? " over 0644" : " new"));
        ::unlink(c.path.c_str());
        if (c.existsWide) {
            // The wide copy is written under another name and then moved into place, because a
            // write to the registered path would come out as 0600 at once. This write runs the
            // hook as well, but the write under test overwrites the noted mode.
            ASSERT_TRUE(sr::os::WriteFileAtomic(folder + "/wide", "x"));
            ::rename((folder + "/wide").c_str(), c.path.c_str());
            ::chmod(c.path.c_str(), 0644);
        }
        ASSERT_TRUE(sr::os::WriteFileAtomic(c.path, "[SupportForumAccount]\r\n"));
        // The contents are already in the temporary before the rename, so narrowing the mode only
        // on the finished file would leave a time in which others could read it.
        EXPECT_EQ(g_tempMode, c.want) << "the temporary";
        struct stat st {};
        ASSERT_EQ(::stat(c.path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.want);
    }
    sr::os::testing::SetBeforeRenameHook(nullptr);
    ::umask(old);
}

} // namespace

/*
 * Runs the purge on a real folder tree in the temporary directory and compares what is left on
 * disk with what was reported. The fixture builds the input: program folder, sample folder, ini
 * files and audio patterns. Two tests hand that input straight to PurgeUnreferenced; the last goes
 * through PurgeClick with a scripted host that supplies the same input, answers the question and
 * keeps the closing message. BackupBusy is shared by the whole process, so the click test has to
 * leave it at 0.
 */
#include "backup/backup_busy.h"
#include "backup/purge.h"
#include "core/program_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace sr::backup;

namespace {

void writeFile(const fs::path& p, std::size_t bytes) {
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are on disk before a
    // purge measures the file.
    std::ofstream(p, std::ios::binary) << std::string(bytes, 'x');
}

class Purge : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folders;
        // the removal that follows clears what an earlier process with the same id may have left.
        root = fs::temp_directory_path() / ("sr_purge_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        sr::SetProgramFolder(root.string());
        sample = root / "Audio_Sample";
        input.programFolder = root.string();
        input.sampleDir = sample.string();
        // These are only names here. A test writes the ini files it needs, and an absent one
        // counts as holding no references: the click test writes neither, and its files are still
        // deleted.
        input.iniFiles = {(root / "palette.ini").string(), (root / "HotJingles.ini").string()};
        input.audioExt = {"wav", "mp3", "ogg", "aif*"};
    }
    void TearDown() override { fs::remove_all(root); }
    void ini(const char* name, const std::string& text) { std::ofstream(root / name) << text; }

    fs::path root, sample;
    PurgeInput input;
};

TEST_F(Purge, DeletesExactlyTheUnreferencedAudioFilesAndEmptySubfolders) {
    writeFile(sample / "unused.wav", 1000);
    writeFile(sample / "two_palettes.wav", 10);
    writeFile(sample / "announce.wav", 10);
    writeFile(sample / "hot.mp3", 10);
    writeFile(sample / "unsaved.ogg", 10);
    writeFile(sample / "late_button.wav", 10); // beyond the current grid, still a button of the palette
    writeFile(sample / "notes.txt", 10);
    writeFile(sample / "cover.wavx", 10); // an extension that only contains "wav"
    writeFile(sample / "a.aiff", 100);
    writeFile(sample / "b.aifc", 200);
    writeFile(sample / "c.aif", 300);
    writeFile(sample / "kept.aiff", 10);
    writeFile(sample / ".hidden.wav", 10);
    writeFile(sample / "Jingles" / "old.mp3", 536);
    writeFile(sample / "Jingles" / "keep.wav", 10);
    writeFile(sample / "Gone" / "x.wav", 20);
    writeFile(sample / "Gone" / "empty.txt", 0);
    writeFile(root / "outside.wav", 10);
    // The link is unreferenced and ends in .wav, yet both it and its target outside the sample
    // folder must survive.
    fs::create_symlink(root / "outside.wav", sample / "link.wav");

    // Relative, absolute and "." forms of references all guard their file.
    ini("palette.ini",
        "[One]\nPath_0=Audio_Sample/two_palettes.wav\nPath_95=Audio_Sample/late_button.wav\n"
        "Path_3=Audio_Sample/./Jingles/keep.wav\nPath_4=Audio_Sample/kept.aiff\n[Two]\nPath_7=" +
            (sample / "two_palettes.wav").string() + "\nPath_8=outside.wav\n");
    // The backslash form has to guard hot.mp3 just as a forward slash would.
    ini("HotJingles.ini", "[HotJingles]\nPath_96=Audio_Sample\\hot.mp3\n");
    // Held paths stand in no ini file, so they alone protect these two files, one given relative
    // and one absolute.
    input.heldPaths = {"Audio_Sample/announce.wav", (sample / "unsaved.ogg").string()};

    const PurgeResult r = PurgeUnreferenced(input);
    ASSERT_TRUE(r.completed) << r.failure;
    // The sizes add up to 2156 bytes; the removed empty.txt adds 0 and is not in the deleted list.
    EXPECT_EQ(r.freed, 1000 + 536 + 20 + 100 + 200 + 300);
    // The comparison includes the order: paths sort by byte value, so the capitals of Gone and
    // Jingles come before a.aiff.
    EXPECT_EQ(r.deleted, (std::vector<std::string>{
                             "Audio_Sample/Gone/x.wav DELETED 20", "Audio_Sample/Jingles/old.mp3 DELETED 536",
                             "Audio_Sample/a.aiff DELETED 100", "Audio_Sample/b.aifc DELETED 200",
                             "Audio_Sample/c.aif DELETED 300", "Audio_Sample/unused.wav DELETED 1000"}));
    for (const char* kept : {"two_palettes.wav", "announce.wav", "hot.mp3", "unsaved.ogg", "late_button.wav",
                             "notes.txt", "cover.wavx", ".hidden.wav", "Jingles/keep.wav", "kept.aiff"})
        EXPECT_TRUE(fs::exists(sample / kept)) << kept;
    EXPECT_TRUE(fs::is_symlink(sample / "link.wav"));
    EXPECT_TRUE(fs::exists(root / "outside.wav"));
    EXPECT_FALSE(fs::exists(sample / "Gone")) << "a subfolder left with empty files goes";
    EXPECT_TRUE(fs::exists(sample));
}

TEST_F(Purge, MissingFolderDeletesNothingAndCompletes) {
    // The reference points into a sample folder that was never created, and HotJingles.ini is
    // missing too; neither makes the purge fail.
    ini("palette.ini", "[One]\nPath_0=Audio_Sample/a.wav\n");
    const PurgeResult r = PurgeUnreferenced(input);
    EXPECT_TRUE(r.completed);
    EXPECT_TRUE(r.deleted.empty());
    EXPECT_EQ(r.freed, 0);
}

struct ScriptedHost : PurgeHost {
    PurgeInput in;
    bool answer = true;
    int asked = 0;
    std::string question, message;
    PurgeInput purgeInput() override { return in; }
    bool confirmPurge(const std::string& q) override {
        ++asked;
        question = q;
        // Checked inside the callback because the mark must already be up while the question is
        // open; after PurgeClick returns it is 0 again.
        EXPECT_EQ(BackupBusy, 1) << "busy while asking";
        return answer;
    }
    void showPurgeDone(const std::string& m) override { message = m; }
};

TEST_F(Purge, ClickAsksFirstReportsTheFreedSizeAndHonoursTheBusyMark) {
    writeFile(sample / "a.wav", 1000);
    writeFile(sample / "b.wav", 536);
    ScriptedHost host;
    host.in = input;

    host.answer = false;
    PurgeClick(host, "frmSett.btPurge_Click");
    EXPECT_EQ(host.asked, 1);
    EXPECT_NE(host.question.find("definitivly deleted"), std::string::npos);
    EXPECT_TRUE(fs::exists(sample / "a.wav")) << "No changes nothing";
    EXPECT_EQ(BackupBusy, 0);

    // Set by hand to imitate another run, so the test must also lower it by hand before the next
    // click.
    BackupBusy = 1; // a backup or restore is running
    host.answer = true;
    PurgeClick(host, "frmSett.btPurge_Click");
    EXPECT_EQ(host.asked, 1) << "a click while busy does nothing";
    BackupBusy = 0;

    PurgeClick(host, "frmSett.btPurge_Click");
    EXPECT_EQ(host.asked, 2);
    EXPECT_FALSE(fs::exists(sample / "a.wav"));
    EXPECT_EQ(host.message.substr(0, 13), "Purge done!\r\n");
    // 1000 + 536 = 1536 bytes, which is 1.50 KB at 1024 bytes each. The heading takes indexes 0 to
    // 12, the digit 1 is at 13 and the decimal separator at 14; it is copied from the message so
    // that a point or a comma both pass.
    EXPECT_NE(host.message.find("1" + std::string(1, host.message[14]) + "50 KB freed."), std::string::npos)
        << host.message;
    EXPECT_EQ(BackupBusy, 0);
}

} // namespace

// A backup written from one program folder and restored into a fresh one, checked with Info-ZIP and
// bsdtar; the part search; archives built to attack the restore.
#include "backup/export_sr.h"
#include "backup/import_sr.h"
#include "core/file_utils.h"
#include "core/program_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace sr::backup;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void put(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::string run(const std::string& command) {
    std::string out;
    if (FILE* f = ::popen((command + " 2>&1").c_str(), "r")) {
        char buf[4096];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, f))
            out.append(buf, n);
        ::pclose(f);
    }
    return out;
}

struct NoProgress : ArchiveProgress {
    void progress(const std::string& name, double fraction) override {
        names.push_back(name);
        fractions.push_back(fraction);
    }
    bool cancelRequested() override { return false; }
    std::vector<std::string> names;
    std::vector<double> fractions;
};

// Every file below `folder`, as paths relative to it.
std::set<std::string> filesBelow(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        out.insert(fs::relative(e.path(), folder).string());
    return out;
}

struct FakeHost : RestoreHost {
    RestorePlaces placesNow;
    std::vector<std::string> calls;
    std::string timeAnnouncer, told;
    RestorePlaces places() override { return placesNow; }
    void saveSettings() override { calls.push_back("save"); }
    void settingsFileRestored() override { calls.push_back("load"); }
    void resetDefaultFolder(const std::string& f) override {
        calls.push_back("reset " + f);
        placesNow.sampleDir = f;
    }
    void setTimeAnnouncer(const std::string& p) override { timeAnnouncer = p; }
    void reloadConfiguration(const BackupItems&) override { calls.push_back("reload"); }
    void tellUser(const std::string& m) override { told = m; }
    void progress(const std::string&, double) override {}
    bool cancelRequested() override { return false; }
};

const std::vector<std::string> kAudioExt{"wav", "mp3", "ogg"};

class BackupRestore : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("sr_backup_" + std::to_string(::getpid()));
        fs::remove_all(root);
        from = root / "from";
        to = root / "to";
        fs::create_directories(from);
        fs::create_directories(to);
    }
    void TearDown() override { fs::remove_all(root); }

    PathPlaces placesOf(const fs::path& folder, const fs::path& music) {
        PathPlaces p;
        p.programFolder = folder.string();
        p.specialFolder = [music](int id) { return id == 13 ? music.string() + "/" : std::string(); };
        return p;
    }
    FakeHost hostFor(const fs::path& folder, const fs::path& music) {
        FakeHost h;
        static_cast<PathPlaces&>(h.placesNow) = placesOf(folder, music);
        h.placesNow.sampleDir = (folder / "Audio_Sample").string();
        h.placesNow.importFolderName = "Imported";
        h.placesNow.makeFolders = [](const std::string& f) { return sr::MkDirs(f); };
        return h;
    }

    fs::path root, from, to;
};

TEST_F(BackupRestore, RoundTripRestoresByteIdenticallyAndRepointsMovedFiles) {
    const fs::path music1 = root / "home1" / "Music", music2 = root / "home2" / "Music";
    const fs::path outside = root / "elsewhere" / "c.ogg";
    put(from / "sr.ini", "[Settings]\r\nTimeAnnouncer=Time_Announce.wav\r\n");
    put(from / "palette.ini", "[One]\r\nPath_0=Audio_Sample/a.wav\r\nPath_1=" + outside.string() +
                                  "\r\nPath_2=" + (music1 / "beds" / "d.wav").string() + "\r\n");
    put(from / "HotJingles.ini", "[HotJingles]\r\nPath_96=" + (music1 / "beds" / "d.wav").string() + "\r\n");
    put(from / "MIDI.ini", "[Dev]\r\nx=1\r\n");
    put(from / "urls.txt", "http://127.0.0.1/stream\r\n");
    put(from / "Time_Announce.wav", std::string(3000, 't'));
    put(from / "Audio_Sample" / "a.wav", std::string(5000, 'a'));
    put(from / "Audio_Sample" / "Jingles" / "b.mp3", "bbb");
    put(outside, std::string(70000, 'c'));
    put(music1 / "beds" / "d.wav", "dddd");

    BackupItems items;
    items.config = items.midiPresets = items.timeAnnounceFile = items.hotJingles = items.palette = true;
    items.paletteFiles = items.defaultFolderFiles = items.urls = true;
    ExportInput in;
    in.target = (root / "studio.zip").string();
    in.storedTimeAnnouncer = "Time_Announce.wav";
    in.paletteFiles = {"Audio_Sample/a.wav", outside.string(), (music1 / "beds" / "d.wav").string()};
    in.defaultFolderPaletteFiles = {"Audio_Sample/a.wav"};
    in.defaultFolderOtherFiles = {"Audio_Sample/Jingles/b.mp3"};
    in.places = placesOf(from, music1);
    NoProgress progress;
    const ExportResult out = ExportSR(items, in, progress);
    ASSERT_TRUE(out.problems.empty()) << out.problems.front();
    ASSERT_EQ(out.archives, std::vector<std::string>{in.target});
    EXPECT_EQ(out.mapLines.front(), "TimeAnnouncer=Time_Announce.wav");
    EXPECT_EQ(out.mapLines.size(), 1u + 5u) << "a.wav stands once";
    EXPECT_NE(std::find(progress.names.begin(), progress.names.end(), "Files"), progress.names.end());

    // The archive as other tools read it.
    EXPECT_NE(run("unzip -t " + in.target).find("No errors detected"), std::string::npos);
    const std::string listing = run("bsdtar -tf " + in.target);
    for (const std::string& name : std::vector<std::string>{
             "HotJingles.ini", "palette.ini", "sr.ini", "MIDI.ini", "urls.txt", "Files.map",
             "TimeAnnouncer/Time_Announce.wav", "Audio_Sample/a.wav", "Audio_Sample/Jingles/b.mp3",
             "CSIDL/13/beds/d.wav", "ROOT" + outside.string()})
        EXPECT_NE(listing.find(name + "\n"), std::string::npos) << name << " in\n" << listing;
    EXPECT_FALSE(fs::exists(from / "Files.map")) << "nothing left in the program folder";

    // Restored on another machine: another user's music folder, the outside folder gone meanwhile.
    fs::remove_all(outside.parent_path());
    FakeHost host = hostFor(to, music2);
    RestoreInput rin{in.target, to.string(), kAudioExt};
    const RestoreResult r = ImportSR(items, rin, host);
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    EXPECT_EQ(r.parts, 1);
    for (const char* f : {"sr.ini", "MIDI.ini", "urls.txt", "Time_Announce.wav", "Audio_Sample/a.wav",
                          "Audio_Sample/Jingles/b.mp3"})
        EXPECT_EQ(slurp(to / f), slurp(from / f)) << f;
    EXPECT_EQ(slurp(music2 / "beds" / "d.wav"), "dddd");
    EXPECT_EQ(slurp(outside), std::string(70000, 'c'));
    EXPECT_EQ(host.timeAnnouncer, (to / "Time_Announce.wav").string());
    const std::string palette = slurp(to / "palette.ini");
    EXPECT_NE(palette.find("Path_0=Audio_Sample/a.wav"), std::string::npos) << palette;
    EXPECT_NE(palette.find("Path_2=" + (music2 / "beds" / "d.wav").string()), std::string::npos) << palette;
    EXPECT_NE(slurp(to / "HotJingles.ini").find("Path_96=" + (music2 / "beds" / "d.wav").string()),
              std::string::npos);
    EXPECT_FALSE(fs::exists(to / "Files.map"));
    EXPECT_EQ(host.calls.front(), "load")
        << "settings loaded from the restored sr.ini before any audio is placed";
    EXPECT_EQ(host.calls.back(), "reload");
    EXPECT_TRUE(host.told.empty()) << "nothing moved, nothing to tell";
}

TEST_F(BackupRestore, PartsAreSplitAndTheSearchStopsAtTheFirstMissingOne) {
    for (const char* f : {"a.wav", "b.wav", "c.wav", "d.wav"})
        put(from / "Audio_Sample" / f, std::string(100, f[0]));
    BackupItems items;
    items.paletteFiles = true;
    ExportInput in;
    in.target = (root / "Backup.zip").string();
    in.paletteFiles = {"Audio_Sample/a.wav", "Audio_Sample/b.wav", "Audio_Sample/c.wav",
                       "Audio_Sample/d.wav"};
    in.places = placesOf(from, root / "none");
    in.maxPartSize = 150; // every second file opens a part
    NoProgress progress;
    const ExportResult out = ExportSR(items, in, progress);
    // The bar runs once over the whole set, not once per part.
    ASSERT_FALSE(progress.fractions.empty());
    EXPECT_TRUE(std::is_sorted(progress.fractions.begin(), progress.fractions.end()));
    EXPECT_DOUBLE_EQ(progress.fractions.back(), 1.0);
    EXPECT_LT(progress.fractions.front(), 0.5);
    ASSERT_EQ(out.archives,
              (std::vector<std::string>{in.target, (root / "Backup.part2").string(),
                                        (root / "Backup.part3").string(), (root / "Backup.part4").string()}));
    // Every part is a whole archive of its own to other tools.
    for (const std::string& part : out.archives) {
        EXPECT_NE(run("unzip -t " + part).find("No errors detected"), std::string::npos) << part;
        EXPECT_EQ(
            run("python3 -c \"import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).testzip())\" " + part),
            "None\n")
            << part;
    }
    fs::remove(root / "Backup.part3");

    FakeHost host = hostFor(to, root / "none");
    const RestoreResult r = ImportSR(items, RestoreInput{in.target, to.string(), kAudioExt}, host);
    EXPECT_EQ(r.parts, 2);
    EXPECT_TRUE(fs::exists(to / "Audio_Sample" / "a.wav"));
    EXPECT_TRUE(fs::exists(to / "Audio_Sample" / "b.wav"));
    EXPECT_FALSE(fs::exists(to / "Audio_Sample" / "d.wav")) << "part 4 is not looked at";

    // A later part chosen directly gives its audio files but no root file.
    fs::remove_all(to / "Audio_Sample");
    const RestoreResult late =
        ImportSR(items, RestoreInput{(root / "Backup.part2").string(), to.string(), kAudioExt}, host);
    EXPECT_EQ(late.parts, 1);
    EXPECT_TRUE(fs::exists(to / "Audio_Sample" / "b.wav"));
}

TEST_F(BackupRestore, HostileArchiveWritesNothingOutsideAndKeepsTheOldSettings) {
    put(to / "sr.ini", "OLD SETTINGS");
    put(to / "palette.ini", "[One]\r\nPath_0=/srv/radio/x.wav\r\nPath_1=/srv/radio/y.wav\r\n");
    const fs::path victim = root / "victim.wav";
    put(victim, "precious");
    fs::create_directories(to / "Audio_Sample");
    fs::create_symlink(victim, to / "Audio_Sample" / "link.wav");
    const fs::path archive = root / "evil.zip";
    const std::string script = R"(
import sys, zipfile
out, root = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(out, 'w', zipfile.ZIP_STORED) as z:
    z.writestr('sr.ini', 'NEW SETTINGS')
    z.writestr('Files.map', '/srv/radio/x.wav|../../escape.wav\r\n/srv/radio/y.wav|ROOT' + root + '/made/y.wav\r\n')
    for name in ['../escape.wav', 'Audio_Sample/../../escape.wav', '/tmp/abs_escape.wav',
                 'ROOT' + root + '/notes.txt', 'Audio_Sample/link.wav', 'Audio_Sample/./dot.wav']:
        z.writestr(name, 'evil')
data = bytearray(open(out, 'rb').read())
at = data.find(b'NEW SETTINGS')
data[at] = ord('X')
open(out, 'wb').write(bytes(data))
)";
    put(root / "make.py", script);
    ASSERT_EQ(
        std::system(("python3 " + (root / "make.py").string() + " " + archive.string() + " " + root.string())
                        .c_str()),
        0);

    BackupItems items;
    items.config = items.paletteFiles = true;
    FakeHost host = hostFor(to, root / "none");
    std::set<std::string> outsideBefore = filesBelow(root);
    const RestoreResult r = ImportSR(items, RestoreInput{archive.string(), to.string(), kAudioExt}, host);
    std::set<std::string> outsideAfter = filesBelow(root);
    for (auto* set : {&outsideBefore, &outsideAfter})
        for (auto it = set->begin(); it != set->end();)
            it = it->rfind("to", 0) == 0 ? set->erase(it) : std::next(it);
    EXPECT_EQ(outsideAfter, outsideBefore) << "nothing written or made outside the program folder";
    EXPECT_FALSE(fs::exists(root / "made")) << "a map line naming no entry makes no folder";
    EXPECT_EQ(slurp(to / "sr.ini"), "OLD SETTINGS") << "a damaged entry never replaces the file";
    EXPECT_EQ(slurp(victim), "precious");
    EXPECT_TRUE(fs::is_symlink(to / "Audio_Sample" / "link.wav"));
    EXPECT_FALSE(fs::exists(root / "escape.wav"));
    EXPECT_FALSE(fs::exists(to / "escape.wav"));
    EXPECT_FALSE(fs::exists("/tmp/abs_escape.wav"));
    EXPECT_FALSE(fs::exists(root / "notes.txt"));
    EXPECT_FALSE(fs::exists(to / "Audio_Sample" / "dot.wav"));
    EXPECT_TRUE(r.restored.empty());
    EXPECT_GE(r.problems.size(), 5u);
    EXPECT_NE(slurp(to / "palette.ini").find("Path_0=/srv/radio/x.wav\r\nPath_1=/srv/radio/y.wav"),
              std::string::npos)
        << "a map line pointing outside rewrites nothing";
    EXPECT_NE(host.told.find("Some items could not be restored:\r\nsr.ini: CRC check failed"),
              std::string::npos)
        << host.told;
    EXPECT_EQ(host.calls.front(), "load");
}

TEST_F(BackupRestore, UnusableDefaultFolderIsResetAndTheUserTold) {
    put(from / "sr.ini", "[Settings]\r\n");
    put(from / "Audio_Sample" / "a.wav", "aaaa");
    BackupItems items;
    items.config = items.paletteFiles = true;
    ExportInput in;
    in.target = (root / "b.zip").string();
    in.paletteFiles = {"D:\\Radio\\gone.wav", "Audio_Sample/a.wav"};
    in.places = placesOf(from, root / "none");
    put(root / "D:\\Radio\\gone.wav", "x"); // never read: the Windows path does not exist here
    NoProgress progress;
    const ExportResult out = ExportSR(items, in, progress);
    EXPECT_EQ(out.problems.size(), 2u) << "cannot read the Windows path, so it is left out";

    FakeHost host = hostFor(to, root / "none");
    put(root / "blocker", "a file where the default folder should be");
    host.placesNow.sampleDir = (root / "blocker" / "Audio").string();
    const RestoreResult r = ImportSR(items, RestoreInput{in.target, to.string(), kAudioExt}, host);
    EXPECT_TRUE(r.defaultFolderMoved);
    EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "reset " + (to / "Audio_Sample").string()),
              host.calls.end());
    EXPECT_NE(host.told.find("The default folder has been reset"), std::string::npos);
    EXPECT_TRUE(fs::exists(to / "Audio_Sample" / "a.wav"));
}

} // namespace

namespace {

// Files of the real part size, made sparse so that they cost no disk: the set splits exactly where the
// running total of the audio sizes reaches the limit.
TEST_F(BackupRestore, SparseFilesSplitExactlyAtTheLimit) {
    struct File {
        const char* name;
        long long size;
    } files[] = {{"a.wav", 1500000000}, {"b.wav", 599999999}, {"c.wav", 1}, {"d.wav", 100}, {"e.wav", 1}};
    BackupItems items;
    items.paletteFiles = true;
    ExportInput in;
    in.target = (root / "big.zip").string();
    for (const File& f : files) {
        const fs::path p = from / "Audio_Sample" / f.name;
        fs::create_directories(p.parent_path());
        ASSERT_EQ(std::system(("truncate -s " + std::to_string(f.size) + " " + p.string()).c_str()), 0);
        in.paletteFiles.push_back(std::string("Audio_Sample/") + f.name);
    }
    in.places = placesOf(from, root / "none");
    NoProgress progress;
    const ExportResult out = ExportSR(items, in, progress);
    ASSERT_TRUE(out.problems.empty()) << out.problems.front();
    // a + b = 2,099,999,999 stays below the limit; c brings it to 2,100,000,000 and opens part 2.
    ASSERT_EQ(out.archives, (std::vector<std::string>{in.target, (root / "big.part2").string()}));
    EXPECT_EQ(run("bsdtar -tf " + in.target), "Files.map\nAudio_Sample/a.wav\nAudio_Sample/b.wav\n");
    EXPECT_EQ(run("bsdtar -tf " + out.archives[1]),
              "Audio_Sample/c.wav\nAudio_Sample/d.wav\nAudio_Sample/e.wav\n");
    for (const std::string& part : out.archives)
        EXPECT_NE(run("unzip -tq " + part).find("No errors detected"), std::string::npos) << part;
}

} // namespace

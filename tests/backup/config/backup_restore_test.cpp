// A backup written from one program folder and restored into a fresh one, checked with Info-ZIP and
// bsdtar; the part search; archives built to attack the restore.
#include "backup/export_sr.h"
#include "backup/import_sr.h"
#include "core/file_utils.h"
#include "core/program_folder.h"
#include "platform/os/atomic_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace sr::backup;

namespace {

// Reads a whole file as raw bytes, so that \r\n pairs and audio data compare exactly. A file that
// cannot be opened reads as an empty string, so a check against expected text that is not empty
// also proves that the file is there.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes the parent folders first and overwrites an existing file. The stream is a temporary that
// is closed at the end of the statement, so the text is on disk before the next line starts
// another program or a restore on it.
void put(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Gives back what the command printed, its error output merged in by 2>&1. The exit status is
// dropped and a failed popen gives an empty string, so callers have to look for the text that
// success prints.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* f = ::popen((command + " 2>&1").c_str(), "r")) {
        char buf[4096];
        // fread returns 0 at the end of the output, which ends the loop. The buffer has no
        // terminating zero, so the count read must go along when it is appended.
        while (std::size_t n = std::fread(buf, 1, sizeof buf, f))
            out.append(buf, n);
        ::pclose(f);
    }
    return out;
}

// Listens to an export without ever cancelling it and keeps the reported names and fractions in
// step, one of each per call, so that a test can look at the whole course of the bar afterwards.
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
    // The iterator yields folders as well as files, so a folder that was merely made shows up as a
    // difference too. It does not descend through links to folders, and fs::relative resolves
    // links, which enters a linked file under its target's path.
    for (const auto& e : fs::recursive_directory_iterator(folder))
        out.insert(fs::relative(e.path(), folder).string());
    return out;
}

// Stands in for the program during a restore. Saving, loading, resetting and reloading are logged
// in one list, so tests can check their order as well as whether they happened; the announcer, the
// message and the outside places are kept as last given.
struct FakeHost : RestoreHost {
    RestorePlaces placesNow;
    std::vector<std::string> calls;
    std::string timeAnnouncer, told;
    RestorePlaces places() override { return placesNow; }
    void saveSettings() override { calls.push_back("save"); }
    void settingsFileRestored() override { calls.push_back("load"); }
    // The new folder goes into placesNow as well as into the log, so a later call of places()
    // already answers with it.
    void resetDefaultFolder(const std::string& f) override {
        calls.push_back("reset " + f);
        placesNow.sampleDir = f;
    }
    void setTimeAnnouncer(const std::string& p) override { timeAnnouncer = p; }
    void reloadConfiguration(const BackupItems&) override { calls.push_back("reload"); }
    void tellUser(const std::string& m) override { told = m; }
    // Keeps the places asked about and gives one answer for the whole list. A test sets confirm to
    // false before the restore to play a user who declines.
    bool confirmOutside(const std::vector<OutsidePlace>& p) override {
        outside = p;
        return confirm;
    }
    std::vector<OutsidePlace> outside;
    bool confirm = true;
    void progress(const std::string&, double) override {}
    bool cancelRequested() override { return false; }
};

// The last entry is a pattern, not a plain extension: sting.aifc in the folder entry test fits
// none of the others.
const std::vector<std::string> kAudioExt{"wav", "mp3", "ogg", "aif*"};

// Gives each test its own tree: a program folder to back up, a fresh one to restore into, and room
// beside them for archives and for files that lie outside both.
class BackupRestore : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time apart. It also means that a
        // child process cannot work out its parent's folder, which is why the killed restore is
        // told it through the environment. What an earlier run with the same id left is cleared
        // first.
        root = fs::temp_directory_path() / ("sr_backup_" + std::to_string(::getpid()));
        fs::remove_all(root);
        from = root / "from";
        to = root / "to";
        fs::create_directories(from);
        fs::create_directories(to);
    }
    // remove_all deletes links themselves and not what they point to, so the links some tests make
    // are no danger to their targets.
    void TearDown() override { fs::remove_all(root); }

    // Registers the music folder under the number 13, with a closing slash. That number comes back
    // in entry names: with music1 registered, music1/beds/d.wav is stored as CSIDL/13/beds/d.wav,
    // and a restore with another music folder puts it below that one.
    PathPlaces placesOf(const fs::path& folder, const fs::path& music) {
        PathPlaces p;
        p.programFolder = folder.string();
        p.specialFolders = {{13, music.string() + "/"}};
        return p;
    }
    // The cast assigns just the PathPlaces part of placesNow and leaves the members that
    // RestorePlaces adds; those are filled in by the next lines.
    FakeHost hostFor(const fs::path& folder, const fs::path& music) {
        FakeHost h;
        static_cast<PathPlaces&>(h.placesNow) = placesOf(folder, music);
        h.placesNow.sampleDir = (folder / "Audio_Sample").string();
        h.placesNow.importFolderName = "Imported";
        return h;
    }

    fs::path root, from, to;
};

TEST_F(BackupRestore, RoundTripRestoresByteIdenticallyAndRepointsMovedFiles) {
    // Two homes play two users: music1 is in force for the backup and music2 for the restore. A
    // path below the first has to come out below the second.
    const fs::path music1 = root / "home1" / "Music", music2 = root / "home2" / "Music";
    const fs::path outside = root / "elsewhere" / "c.ogg";
    put(from / "sr.ini", "[Settings]\r\nTimeAnnouncer=Time_Announce.wav\r\n");
    // The three buttons cover the three kinds of path: relative to the program folder, absolute in
    // a folder without a number of its own, and absolute below the registered music folder.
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
    // a.wav is named here and again among the palette files of the default folder, which is the
    // duplicate that the line count below looks at.
    in.paletteFiles = {"Audio_Sample/a.wav", outside.string(), (music1 / "beds" / "d.wav").string()};
    in.defaultFolderPaletteFiles = {"Audio_Sample/a.wav"};
    in.defaultFolderOtherFiles = {"Audio_Sample/Jingles/b.mp3"};
    in.places = placesOf(from, music1);
    NoProgress progress;
    const ExportResult out = ExportSR(items, in, progress);
    // The text after << is evaluated only when the check fails, so front() is not reached on an
    // empty list. The other checks that print front() lean on this too.
    ASSERT_TRUE(out.problems.empty()) << out.problems.front();
    ASSERT_EQ(out.archives, std::vector<std::string>{in.target});
    EXPECT_EQ(out.mapLines.front(), "TimeAnnouncer=Time_Announce.wav");
    EXPECT_EQ(out.mapLines.size(), 1u + 5u) << "a.wav stands once";
    EXPECT_NE(std::find(progress.names.begin(), progress.names.end(), "Files"), progress.names.end());

    // The archive as other tools read it.
    EXPECT_NE(run("unzip -t " + in.target).find("No errors detected"), std::string::npos);
    // bsdtar prints one name per line. Searching for the name with its line end keeps a longer
    // name that merely starts the same way from passing.
    const std::string listing = run("bsdtar -tf " + in.target);
    for (const std::string& name : std::vector<std::string>{
             "HotJingles.ini", "palette.ini", "sr.ini", "MIDI.ini", "urls.txt", "Files.map",
             "TimeAnnouncer/Time_Announce.wav", "Audio_Sample/a.wav", "Audio_Sample/Jingles/b.mp3",
             "CSIDL/13/beds/d.wav", "ROOT" + outside.string()})
        EXPECT_NE(listing.find(name + "\n"), std::string::npos) << name << " in\n" << listing;
    EXPECT_FALSE(fs::exists(from / "Files.map")) << "nothing left in the program folder";

    // Restored on another machine: another user's music folder, the outside folder gone meanwhile.
    fs::remove_all(outside.parent_path());
    // music2 does not exist yet, so the restore has to make the folders for d.wav itself.
    FakeHost host = hostFor(to, music2);
    RestoreInput rin{in.target, to.string(), kAudioExt, {root.string()}};
    const RestoreResult r = ImportSR(items, rin, host);
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    EXPECT_EQ(r.parts, 1);
    // Each of these files has some content in the source folder, so one that was not restored
    // cannot pass as two equal empty strings.
    for (const char* f : {"sr.ini", "MIDI.ini", "urls.txt", "Time_Announce.wav", "Audio_Sample/a.wav",
                          "Audio_Sample/Jingles/b.mp3"})
        EXPECT_EQ(slurp(to / f), slurp(from / f)) << f;
    EXPECT_EQ(slurp(music2 / "beds" / "d.wav"), "dddd");
    EXPECT_EQ(slurp(outside), std::string(70000, 'c'));
    // The two places outside the program folder were asked for, neither replacing a file.
    ASSERT_EQ(host.outside.size(), 2u);
    // Collected into a set because the order of the questions does not matter here, just that
    // these two destinations were asked about.
    std::set<std::string> asked;
    for (const OutsidePlace& o : host.outside) {
        asked.insert(o.destination);
        EXPECT_FALSE(o.replaces) << o.destination;
    }
    EXPECT_EQ(asked, (std::set<std::string>{outside.string(), (music2 / "beds" / "d.wav").string()}));
    // The backup held the bare name Time_Announce.wav; the host is handed the full path in the new
    // program folder.
    EXPECT_EQ(host.timeAnnouncer, (to / "Time_Announce.wav").string());
    const std::string palette = slurp(to / "palette.ini");
    // A relative path stays as it was, since it is valid in any program folder. The path in the
    // music folder is rewritten to the new user's, in the palette and in the jingles file alike.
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
    // With 100 bytes each, a.wav fills part 1 to 100; b.wav would bring it to 200, past 150, so it
    // opens part 2. The same happens to c.wav and d.wav, which gives four archives with one file
    // each.
    in.maxPartSize = 150; // every second file opens a part
    NoProgress progress;
    const ExportResult out = ExportSR(items, in, progress);
    // The bar runs once over the whole set, not once per part.
    ASSERT_FALSE(progress.fractions.empty());
    // A bar that started again for each part would fall back at the second archive and break the
    // sorting. The first value below one half also rules out a bar that starts nearly full.
    EXPECT_TRUE(std::is_sorted(progress.fractions.begin(), progress.fractions.end()));
    EXPECT_DOUBLE_EQ(progress.fractions.back(), 1.0);
    EXPECT_LT(progress.fractions.front(), 0.5);
    // The first part keeps the chosen name; later ones replace the extension with .part2, .part3
    // and so on, which is the name the restore looks for next.
    ASSERT_EQ(out.archives,
              (std::vector<std::string>{in.target, (root / "Backup.part2").string(),
                                        (root / "Backup.part3").string(), (root / "Backup.part4").string()}));
    // Every part is a whole archive of its own to other tools.
    for (const std::string& part : out.archives) {
        EXPECT_NE(run("unzip -t " + part).find("No errors detected"), std::string::npos) << part;
        // testzip returns the name of the first entry with a wrong checksum, or None, so the
        // printed None means that each entry was read through and matched.
        EXPECT_EQ(
            run("python3 -c \"import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).testzip())\" " + part),
            "None\n")
            << part;
    }
    // Takes out the third of four parts while the fourth stays, so the search meets a gap and not
    // the end of the set.
    fs::remove(root / "Backup.part3");

    FakeHost host = hostFor(to, root / "none");
    const RestoreResult r = ImportSR(items, RestoreInput{in.target, to.string(), kAudioExt, {}}, host);
    EXPECT_EQ(r.parts, 2);
    EXPECT_TRUE(fs::exists(to / "Audio_Sample" / "a.wav"));
    EXPECT_TRUE(fs::exists(to / "Audio_Sample" / "b.wav"));
    EXPECT_FALSE(fs::exists(to / "Audio_Sample" / "d.wav")) << "part 4 is not looked at";

    // A later part chosen directly gives its audio files but no root file.
    fs::remove_all(to / "Audio_Sample");
    // The audio folder was just emptied, so b.wav can only come from this second restore. It
    // starts at part 2, finds no part 3 and therefore counts one part.
    const RestoreResult late =
        ImportSR(items, RestoreInput{(root / "Backup.part2").string(), to.string(), kAudioExt, {}}, host);
    EXPECT_EQ(late.parts, 1);
    EXPECT_TRUE(fs::exists(to / "Audio_Sample" / "b.wav"));
}

TEST_F(BackupRestore, HostileArchiveWritesNothingOutsideAndKeepsTheOldSettings) {
    put(to / "sr.ini", "OLD SETTINGS");
    // Two buttons whose paths the archive's map tries to move: the first to a place reached
    // through .., the second to a folder for which the archive holds no entry.
    put(to / "palette.ini", "[One]\r\nPath_0=/srv/radio/x.wav\r\nPath_1=/srv/radio/y.wav\r\n");
    const fs::path victim = root / "victim.wav";
    put(victim, "precious");
    fs::create_directories(to / "Audio_Sample");
    // A link inside the program folder to a file outside it. Writing through the link would change
    // victim.wav although the entry's own name looks harmless.
    fs::create_symlink(victim, to / "Audio_Sample" / "link.wav");
    const fs::path archive = root / "evil.zip";
    // Entries are stored uncompressed so that the text NEW SETTINGS stands readable in the
    // archive. Its first byte is changed after zipfile has recorded the checksum, which makes
    // sr.ini fail its CRC check while the archive's structure stays whole. The other names climb
    // out with .., are absolute, lead through the link or contain a dot folder.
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
    // The script has to succeed: without an archive the checks that nothing was written would pass
    // for the wrong reason.
    ASSERT_EQ(
        std::system(("python3 " + (root / "make.py").string() + " " + archive.string() + " " + root.string())
                        .c_str()),
        0);

    BackupItems items;
    items.config = items.paletteFiles = true;
    FakeHost host = hostFor(to, root / "none");
    std::set<std::string> outsideBefore = filesBelow(root);
    const RestoreResult r = ImportSR(items, RestoreInput{archive.string(), to.string(), kAudioExt, {}}, host);
    std::set<std::string> outsideAfter = filesBelow(root);
    // Drops the program folder from both snapshots, since changes there are allowed, and compares
    // the rest of the tree. rfind with position 0 tests for a leading "to"; erase returns the next
    // iterator, so the loop goes on safely after a removal.
    for (auto* set : {&outsideBefore, &outsideAfter})
        for (auto it = set->begin(); it != set->end();)
            it = it->rfind("to", 0) == 0 ? set->erase(it) : std::next(it);
    EXPECT_EQ(outsideAfter, outsideBefore) << "nothing written or made outside the program folder";
    EXPECT_FALSE(fs::exists(root / "made")) << "a map line naming no entry makes no folder";
    EXPECT_EQ(slurp(to / "sr.ini"), "OLD SETTINGS") << "a damaged entry never replaces the file";
    EXPECT_EQ(slurp(victim), "precious");
    // is_symlink looks at the link itself, so this also catches a restore that replaced the link
    // with an ordinary file and left the victim alone.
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
    // The host is told to load the settings first even in this case, where sr.ini kept its old
    // text.
    EXPECT_EQ(host.calls.front(), "load");
}

// Writes an archive with Python's zipfile: `entries` is a Python list of (name, text) pairs.
void pythonZip(const fs::path& archive, const std::string& entries) {
    // The list is pasted in as Python source, so its escapes are Python's: callers write \\r\\n in
    // C++ for the script to see \r\n. os is imported for callers that fill entries with
    // os.urandom.
    const std::string script = "import os, sys, zipfile\n"
                               "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                               "    for n, t in " +
                               entries + ":\n        z.writestr(n, t)\n";
    // The script is put beside the archive under the archive's name plus .py, so several archives
    // in one test do not share a script.
    const fs::path py = archive.string() + ".py";
    put(py, script);
    ASSERT_EQ(std::system(("python3 " + py.string() + " " + archive.string()).c_str()), 0);
}

// Entries mapped outside the program folder are asked for, in the user's folders or not (a studio's shared
// folder), a file that would be replaced named; declined, they are left out and no folder is made for
// them. A system folder is refused without asking, the palette buttons that play its file named.
TEST_F(BackupRestore, PlacesOutsideTheProgramFolderAreAskedForAndSystemFoldersRefused) {
    // home is passed to the restore as a user folder and other is not, so the test has places of
    // both kinds. The link below leads from the first into the second.
    const fs::path home = root / "home", other = root / "other";
    fs::create_directories(other);
    fs::create_directories(home);
    fs::create_symlink(other, home / "link");
    const std::string r = "ROOT" + root.string();
    const fs::path archive = root / "outside.zip";
    const std::string system = "/usr/share/sr-restore-test/s.wav";
    // The order of the entries matters: the four outside places are expected in the same order in
    // host.outside. The system entry comes with a palette button and a map line of its own, so
    // that the refusal can name the button.
    pythonZip(archive, "[('palette.ini', '[Morning]\\r\\nPath_2=" + system + "\\r\\n'), ('Files.map', '" +
                           system + "|ROOT" + system + "\\r\\n'), ('" + r +
                           "/home/outside/existing.wav', 'new'), ('" + r +
                           "/home/fresh/new.wav', 'fresh'), ('" + r + "/other/shared.wav', 'shared'), ('" +
                           r + "/home/link/x.wav', 'linked'), ('ROOT" + system +
                           "', 'system'), ('Audio_Sample/in.wav', 'in')]");
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirmed" : "declined");
        // Both rounds must start alike outside the program folder: existing.wav holds the old
        // text, fresh does not exist and other is empty. Otherwise files written in one round
        // could be taken for results of the next.
        fs::remove_all(home / "outside");
        fs::remove_all(home / "fresh");
        put(home / "outside" / "existing.wav", "old");
        fs::remove_all(other);
        fs::create_directories(other);
        BackupItems items;
        items.paletteFiles = true;
        items.palette = true;
        FakeHost host = hostFor(to, root / "none");
        host.confirm = confirm;
        const RestoreResult res =
            ImportSR(items, RestoreInput{archive.string(), to.string(), kAudioExt, {home.string()}}, host);
        // Four and not five: the system place is not among the questions. A fatal check, because
        // the lines below index into the list.
        ASSERT_EQ(host.outside.size(), 4u);
        EXPECT_EQ(host.outside[0].destination, (home / "outside" / "existing.wav").string());
        EXPECT_TRUE(host.outside[0].replaces);
        EXPECT_EQ(host.outside[1].destination, (home / "fresh" / "new.wav").string());
        EXPECT_FALSE(host.outside[1].replaces);
        EXPECT_EQ(host.outside[2].destination, (other / "shared.wav").string());
        // The user is shown the path as the entry gives it, through the link, and not the folder
        // that the link leads to.
        EXPECT_EQ(host.outside[3].destination, (home / "link" / "x.wav").string());
        EXPECT_EQ(slurp(to / "Audio_Sample" / "in.wav"), "in");
        EXPECT_EQ(slurp(home / "outside" / "existing.wav"), confirm ? "new" : "old");
        EXPECT_EQ(fs::exists(home / "fresh"), confirm) << "a folder only for a file written";
        // x.wav was addressed through home/link and so ends up in other, next to shared.wav.
        const std::set<std::string> written{"shared.wav", "x.wav"};
        EXPECT_EQ(filesBelow(other), confirm ? written : std::set<std::string>{});
        EXPECT_FALSE(fs::exists(fs::path(system).parent_path())) << "nothing goes into a system folder";
        std::string problems;
        for (const std::string& p : res.problems)
            problems += p + "\n";
        if (::access("/usr/share", W_OK) == 0) { // else the place cannot be made and the file goes flat
            // Buttons are told counted from one: Path_2 in the section Morning becomes Morning 3.
            EXPECT_NE(problems.find(
                          "ROOT" + system + ": refused, its place " + system +
                          " is a system folder or cannot be written to (buttons that play it: Morning 3)"),
                      std::string::npos)
                << problems;
        }
        // Compares two truth values, so it fails both when a declined place goes unreported and
        // when a confirmed one is reported as left out.
        EXPECT_EQ(problems.find("left out") != std::string::npos, !confirm) << problems;
        EXPECT_NE(host.told.find("Some items could not be restored:"), std::string::npos);
    }
}

// An archive whose declared sizes do not fit the free space is refused before anything is written; an
// archive cut short is restored as far as it goes and told as damaged.
TEST_F(BackupRestore, ABombIsRefusedBeforeAnyWriteAndACutArchiveIsToldAsDamaged) {
    put(to / "sr.ini", "OLD SETTINGS");
    // Built by hand from an ordinary archive: it is cut at the directory's signature, a second
    // entry is put after sr.ini and a new directory is written. The 32-bit size fields hold
    // 0xFFFFFFFF, which sends readers to the 64-bit sizes in the extra field. There 1 << 44 bytes
    // are declared, while the packed data unfolds to just 1 << 20, or 1 MiB.
    const fs::path bomb = root / "bomb.zip";
    // One ZIP64 entry of deflated zeros declaring 16 TiB, beside the settings.
    const std::string script = R"(
import struct, sys, zlib, zipfile
out = sys.argv[1]
with zipfile.ZipFile(out, 'w') as z:
    z.writestr('sr.ini', 'NEW SETTINGS')
data = bytearray(open(out, 'rb').read())
cd = data.find(b'PK\x01\x02')
head, central = data[:cd], data[cd:data.find(b'PK\x05\x06')]
zeros = zlib.compressobj(9, zlib.DEFLATED, -15)
packed = zeros.compress(bytes(1 << 20)) + zeros.flush()
name = b'Audio_Sample/bomb.wav'
declared = 1 << 44
offset = len(head)
extra = struct.pack('<HHQQ', 1, 16, declared, len(packed))
local = struct.pack('<IHHHHHIIIHH', 0x04034b50, 45, 0, 8, 0, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, len(name), len(extra)) + name + extra
cextra = struct.pack('<HHQQQ', 1, 24, declared, len(packed), offset)
centry = struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 45, 45, 0, 8, 0, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, len(name), len(cextra), 0, 0, 0, 0, 0xFFFFFFFF) + name + cextra
body = bytes(head) + local + packed
cdir = bytes(central) + centry
end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 2, 2, len(cdir), len(body), 0)
open(out, 'wb').write(body + cdir + end)
)";
    put(root / "bomb.py", script);
    ASSERT_EQ(std::system(("python3 " + (root / "bomb.py").string() + " " + bomb.string()).c_str()), 0);
    BackupItems items;
    items.config = items.paletteFiles = true;
    FakeHost host = hostFor(to, root / "none");
    // Taken just before the restore and compared as a whole afterwards, so temporaries and empty
    // folders would show up as well.
    const std::set<std::string> before = filesBelow(to);
    const RestoreResult r = ImportSR(items, RestoreInput{bomb.string(), to.string(), kAudioExt, {}}, host);
    EXPECT_EQ(slurp(to / "sr.ini"), "OLD SETTINGS");
    EXPECT_EQ(filesBelow(to), before) << "nothing written, no folder made, no temporary left";
    EXPECT_NE(host.told.find("nothing was restored"), std::string::npos) << host.told;
    EXPECT_NE(host.told.find(to.string()), std::string::npos) << "the place is named: " << host.told;
    EXPECT_TRUE(r.restored.empty());
    // Nothing changed on disk, so the program must not be made to reload its configuration.
    EXPECT_EQ(std::find(host.calls.begin(), host.calls.end(), "reload"), host.calls.end());

    // The first half of a real backup: no directory, the settings and the map readable, the audio cut.
    const fs::path whole = root / "whole.zip", cut = root / "cut.zip";
    // Random bytes do not compress, so a.wav takes nearly the whole archive of about 200,000
    // bytes. Half of it therefore ends inside a.wav, behind the two small entries, and loses the
    // directory, which a zip file keeps at its end.
    pythonZip(whole,
              "[('sr.ini', 'CUT SETTINGS'), ('Files.map', ''), ('Audio_Sample/a.wav', os.urandom(200000))]");
    std::string bytes = slurp(whole);
    put(cut, bytes.substr(0, bytes.size() / 2));
    // A new host, so that the message from the refused archive cannot be mistaken for this one's.
    FakeHost second = hostFor(to, root / "none");
    ImportSR(items, RestoreInput{cut.string(), to.string(), kAudioExt, {}}, second);
    EXPECT_EQ(slurp(to / "sr.ini"), "CUT SETTINGS") << "what can be read comes back";
    EXPECT_NE(second.told.find(cut.string() + ": the archive is damaged or incomplete"), std::string::npos)
        << second.told;
}

// A restored account.ini (it holds the support password) is the owner's alone from its temporary on.
TEST_F(BackupRestore, TheRestoredAccountFileIsPrivateFromItsTemporaryOn) {
    // Uses the progress calls as moments to look into the folder while the restore is running, and
    // notes the permissions of each temporary whose name starts with .account.ini. there.
    struct WatchingHost : FakeHost {
        fs::path folder;
        std::set<unsigned> tempModes;
        void progress(const std::string&, double) override {
            for (const auto& e : fs::directory_iterator(folder))
                if (e.path().filename().string().rfind(".account.ini.", 0) == 0)
                    tempModes.insert(unsigned(fs::status(e.path()).permissions() & fs::perms::mask));
        }
    };
    const fs::path archive = root / "account.zip";
    pythonZip(archive,
              "[('account.ini', '[SupportForumAccount]\\r\\nSupportUsername=desk\\r\\n' + 'x' * 300000)]");
    WatchingHost host;
    // Assigns just the FakeHost part; the folder to watch belongs to the derived type and is set
    // separately.
    static_cast<FakeHost&>(host) = hostFor(to, root / "none");
    host.folder = to;
    BackupItems items;
    items.account = true;
    // With this mask a file created in the usual way would be readable by others, 0644, so a mode
    // of 0600 has to come from the restore itself. The mask holds for the whole process and is put
    // back right after the restore.
    const mode_t old = ::umask(022);
    ImportSR(items, RestoreInput{archive.string(), to.string(), kAudioExt, {}}, host);
    ::umask(old);
    // Equality with a set of one asks for two things: a temporary was seen at least once, and none
    // was seen with another mode. An empty set fails.
    EXPECT_EQ(host.tempModes, std::set<unsigned>{0600});
    EXPECT_EQ(unsigned(fs::status(to / "account.ini").permissions() & fs::perms::mask), 0600u);
}

TEST_F(BackupRestore, UnusableDefaultFolderIsResetAndTheUserTold) {
    put(from / "sr.ini", "[Settings]\r\n");
    put(from / "Audio_Sample" / "a.wav", "aaaa");
    BackupItems items;
    items.config = items.paletteFiles = true;
    ExportInput in;
    in.target = (root / "b.zip").string();
    // The first path is a Windows one. Here backslashes are ordinary characters, so it names no
    // folder and is not found.
    in.paletteFiles = {"D:\\Radio\\gone.wav", "Audio_Sample/a.wav"};
    in.places = placesOf(from, root / "none");
    put(root / "D:\\Radio\\gone.wav", "x"); // never read: the Windows path does not exist here
    NoProgress progress;
    const ExportResult out = ExportSR(items, in, progress);
    EXPECT_EQ(out.problems.size(), 2u) << "cannot read the Windows path, so it is left out";

    FakeHost host = hostFor(to, root / "none");
    // An ordinary file stands where the path needs a folder, so blocker/Audio cannot be created
    // whatever rights the test runs with.
    put(root / "blocker", "a file where the default folder should be");
    host.placesNow.sampleDir = (root / "blocker" / "Audio").string();
    const RestoreResult r = ImportSR(items, RestoreInput{in.target, to.string(), kAudioExt, {}}, host);
    EXPECT_TRUE(r.defaultFolderMoved);
    EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "reset " + (to / "Audio_Sample").string()),
              host.calls.end());
    EXPECT_NE(host.told.find("The default folder has been reset"), std::string::npos);
    // The audio follows the reset: it lands in the new default folder inside the program folder.
    EXPECT_TRUE(fs::exists(to / "Audio_Sample" / "a.wav"));
}

} // namespace

namespace {

// Files of the real part size, made sparse so that they cost no disk: the set splits exactly where the
// running total of the audio sizes reaches the limit.
TEST_F(BackupRestore, SparseFilesSplitExactlyAtTheLimit) {
    // Sizes chosen around the limit: a and b end one byte below it and the single byte of c
    // reaches it. d and e then show that part 2 goes on filling, with 1 + 100 + 1 = 102 bytes.
    // maxPartSize is left alone, so the built-in limit applies.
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
        // truncate sets the length without writing data; the file reads as zeros.
        ASSERT_EQ(std::system(("truncate -s " + std::to_string(f.size) + " " + p.string()).c_str()), 0);
        in.paletteFiles.push_back(std::string("Audio_Sample/") + f.name);
    }
    in.places = placesOf(from, root / "none");
    NoProgress progress;
    const ExportResult out = ExportSR(items, in, progress);
    ASSERT_TRUE(out.problems.empty()) << out.problems.front();
    // a + b = 2,099,999,999 stays below the limit; c brings it to 2,100,000,000 and opens part 2.
    ASSERT_EQ(out.archives, (std::vector<std::string>{in.target, (root / "big.part2").string()}));
    // Compared as a whole, so order and completeness count: the map comes first in part 1, and
    // part 2 holds audio and no map.
    EXPECT_EQ(run("bsdtar -tf " + in.target), "Files.map\nAudio_Sample/a.wav\nAudio_Sample/b.wav\n");
    EXPECT_EQ(run("bsdtar -tf " + out.archives[1]),
              "Audio_Sample/c.wav\nAudio_Sample/d.wav\nAudio_Sample/e.wav\n");
    for (const std::string& part : out.archives)
        EXPECT_NE(run("unzip -tq " + part).find("No errors detected"), std::string::npos) << part;
}

// A backup unpacked and packed again by another archiver carries a folder entry for every folder: those
// are no files, and nothing is reported missing when every file came back.
TEST_F(BackupRestore, FolderEntriesOfOtherArchiversAreNoRejectedFiles) {
    put(from / "Audio_Sample" / "a.wav", std::string(700, 'a'));
    // The spaces and the ampersand check that such a name comes through the foreign archivers and
    // the palette unchanged; sting.aifc below adds a second folder level.
    put(from / "Audio_Sample" / "Beds" / "Deep Bed & Co.wav", std::string(900, 'b'));
    put(from / "Audio_Sample" / "Beds" / "Night" / "sting.aifc", std::string(300, 'c'));
    BackupItems items;
    items.paletteFiles = items.palette = true;
    put(from / "palette.ini",
        "[One]\r\nPath_0=Audio_Sample/a.wav\r\nPath_1=Audio_Sample/Beds/Deep Bed & Co.wav\r\n"
        "Path_2=Audio_Sample/Beds/Night/sting.aifc\r\n");
    ExportInput in;
    in.target = (root / "ours.zip").string();
    in.paletteFiles = {"Audio_Sample/a.wav", "Audio_Sample/Beds/Deep Bed & Co.wav",
                       "Audio_Sample/Beds/Night/sting.aifc"};
    in.places = placesOf(from, root / "none");
    NoProgress progress;
    ASSERT_TRUE(ExportSR(items, in, progress).problems.empty());
    const fs::path unpacked = root / "unpacked";
    ASSERT_EQ(std::system(("unzip -q " + in.target + " -d " + unpacked.string()).c_str()), 0);

    // The script sits in double quotes for the shell and so uses single quotes inside. It walks
    // the current folder, which is why each command is run after a cd, and it writes each folder
    // as an entry of its own, apart from the top one.
    const std::string python = R"(/usr/bin/python3 -c "
import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for folder, subs, files in os.walk('.'):
        if folder != '.':
            z.write(folder)
        for f in files:
            z.write(os.path.join(folder, f))
" )";
    struct Packer {
        const char* name;
        std::string command; // run inside the unpacked folder, the archive's path appended
    } packers[] = {
        {"Info-ZIP", "zip -qr"},
        {"Python zipfile", python},
        {"bsdtar", "bsdtar --format zip -cf"},
    };
    for (const Packer& p : packers) {
        const fs::path archive = root / (std::string(p.name) + ".zip");
        // bsdtar is given the top names one by one, because with "." it would store them with a
        // leading ./. The Python script gets no file arguments, as it finds the files itself. The
        // archive's path is quoted since one of the names contains a space.
        const std::string files =
            std::string(p.name) == "bsdtar" ? " palette.ini Files.map Audio_Sample" : " .";
        ASSERT_EQ(std::system(("cd " + unpacked.string() + " && " + p.command + " '" + archive.string() +
                               "'" + (std::string(p.name) == "Python zipfile" ? "" : files))
                                  .c_str()),
                  0)
            << p.name;
        // Makes sure that the archive really has folder entries; without them the restore below
        // would prove nothing.
        ASSERT_NE(run("unzip -Z1 '" + archive.string() + "'").find("Audio_Sample/Beds/\n"), std::string::npos)
            << p.name << " writes folder entries";
        // Emptied for each packer, so that files from the round before cannot stand in for ones
        // that failed to come back.
        fs::remove_all(to);
        fs::create_directories(to);
        FakeHost host = hostFor(to, root / "none");
        const RestoreResult r =
            ImportSR(items, RestoreInput{archive.string(), to.string(), kAudioExt, {}}, host);
        EXPECT_TRUE(r.problems.empty()) << p.name << ": " << r.problems.front();
        EXPECT_TRUE(host.told.empty()) << p.name << ": " << host.told;
        EXPECT_EQ(slurp(to / "Audio_Sample" / "a.wav"), std::string(700, 'a')) << p.name;
        EXPECT_EQ(slurp(to / "Audio_Sample" / "Beds" / "Deep Bed & Co.wav"), std::string(900, 'b')) << p.name;
        EXPECT_EQ(slurp(to / "Audio_Sample" / "Beds" / "Night" / "sting.aifc"), std::string(300, 'c'))
            << p.name;
    }
}

} // namespace

namespace {

// A restore killed while it writes the entry named by SR_KILL_AT: run by the test below in a process of
// its own (SR_KILL_DIR names the folder it prepared).
struct KillingHost : FakeHost {
    std::string killAt;
    // SIGKILL cannot be caught, so no destructor or cleanup runs and the temporary stays on disk
    // as after a crash. The fraction above 0 skips a report made before there is progress to show.
    void progress(const std::string& name, double fraction) override {
        if (name == killAt && fraction > 0)
            ::raise(SIGKILL);
    }
};

} // namespace

// Does not use the fixture, whose folder depends on the process id and would be a different, empty
// one here. In an ordinary run the variable is not set and the test is skipped.
TEST(RestoreKilledChild, RestoresUntilKilled) {
    const char* dir = std::getenv("SR_KILL_DIR");
    if (!dir)
        GTEST_SKIP() << "the restore that the next test kills";
    const fs::path root = dir, to = root / "to";
    KillingHost host;
    static_cast<PathPlaces&>(host.placesNow).programFolder = to.string();
    host.placesNow.sampleDir = (to / "Audio_Sample").string();
    host.placesNow.importFolderName = "Imported";
    // SR_KILL_AT must be set whenever SR_KILL_DIR is, because a string cannot be built from a null
    // pointer; the command below sets both.
    host.killAt = std::getenv("SR_KILL_AT");
    BackupItems items;
    items.paletteFiles = true;
    ImportSR(items, RestoreInput{(root / "big.zip").string(), to.string(), kAudioExt, {root.string()}}, host);
}

// Restores killed part-way, in the program folder's own folders and outside it: the next start removes
// every temporary they left, wherever they are.
TEST_F(BackupRestore, TheNextStartRemovesTheTemporariesOfKilledRestoresWhereverTheyAre) {
    // One entry goes into the program folder and one outside it, each 3 << 20 bytes (3 MiB) of
    // random data, so that writing them takes several steps.
    const fs::path archive = root / "big.zip";
    const std::string out = "ROOT" + (root / "home" / "out").string();
    pythonZip(archive, "[('Audio_Sample/Sub/inside.wav', os.urandom(3 << 20)), ('" + out +
                           "/outside.wav', os.urandom(3 << 20))]");
    // Searches the whole test tree and not just the program folder, recognising a temporary by its
    // leading dot and its .tmp ending.
    auto temporaries = [&] {
        std::vector<std::string> found;
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.path().filename().string().rfind('.', 0) == 0 && e.path().extension() == ".tmp")
                found.push_back(e.path().string());
        return found;
    };
    // The first round dies in the inside file, the second gets past it and dies in the outside
    // one. The bare file names are what KillingHost compares with the name that progress is given.
    for (const char* entry : {"inside.wav", "outside.wav"}) {
        SCOPED_TRACE(entry);
        // Starts this same test program again, found through /proc/self/exe, with a filter that
        // lets just the child test run. The kill then ends that process and not this one.
        const std::string command = "SR_KILL_DIR='" + root.string() + "' SR_KILL_AT='" + entry + "' '" +
                                    fs::read_symlink("/proc/self/exe").string() +
                                    "' --gtest_filter=RestoreKilledChild.* >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        // Depending on how the shell runs the command, the kill shows as a signal or as the
        // shell's exit code 128 + 9 = 137; either is accepted. A child that finished its restore
        // returns 0 and fails here.
        ASSERT_TRUE(WIFSIGNALED(status) || WEXITSTATUS(status) != 0) << "the restore was not killed";
    }
    const std::vector<std::string> left = temporaries();
    ASSERT_EQ(left.size(), 2u) << "each killed restore leaves its temporary";
    // Is given just the program folder, yet more than one file has to go, so the temporary outside
    // it must be found as well.
    EXPECT_GT(sr::os::RemoveStaleTempFilesOf(to.string()), 1);
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(to / ".temporary-places"));
}

/*
 * Checks the translation of audio paths between this machine and a backup archive. Export turns a
 * listed path into the file to read and a portable relative name; restore turns such a name into a
 * destination, falls back under the import folder when the place cannot be used, or gives no
 * destination at all. Both directions work from the same set of places, which is what lets an
 * exported file return to where it was. The tests use invented folders and a recorder in place of
 * the step that makes them. The last test covers the naming of archive parts and where a new part
 * starts.
 */
#include "backup/archive_paths.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

using namespace sr::backup;

namespace {

PathPlaces windowsLikePlaces() {
    PathPlaces p;
    p.programFolder = "/opt/sr";
    // Folder 40 contains the other two, so a file under Music lies in both 13 and 40 and is
    // expected under 13, the closer one. The closing slash keeps a folder from matching a longer
    // name that merely begins alike.
    p.specialFolders = {{13, "/home/op/Music/"}, {5, "/home/op/Documents/"}, {40, "/home/op/"}};
    return p;
}

TEST(ArchivePaths, ExportMapsEveryFormToAPortableRelativeName) {
    const PathPlaces places = windowsLikePlaces();
    // The source is what gets read on this machine, the archive name what gets stored. Relative
    // names resolve in the program folder, a drive letter keeps its case and loses its colon, and
    // a network path goes under NETSHARES. User folders compare by exact case, so /home/OP is an
    // ordinary ROOT path. A colon inside a name is dropped: "a:b.wav" becomes "ab.wav".
    struct Case {
        const char* listed;
        const char* source;
        const char* archive;
    } cases[] = {
        {"Audio_Sample/Jingles/intro.mp3", "/opt/sr/Audio_Sample/Jingles/intro.mp3",
         "Audio_Sample/Jingles/intro.mp3"},
        {"Audio_Sample\\Jingles\\intro.mp3", "/opt/sr/Audio_Sample/Jingles/intro.mp3",
         "Audio_Sample/Jingles/intro.mp3"},
        {"D:\\Radio\\Jingles\\news.wav", "D:\\Radio\\Jingles\\news.wav", "D/Radio/Jingles/news.wav"},
        {"d:\\x.wav", "d:\\x.wav", "d/x.wav"},
        {"\\\\server\\share\\id.mp3", "\\\\server\\share\\id.mp3", "NETSHARES/server/share/id.mp3"},
        {"/home/op/Music/beds/b1.mp3", "/home/op/Music/beds/b1.mp3", "CSIDL/13/beds/b1.mp3"},
        {"/home/op/Downloads/x.wav", "/home/op/Downloads/x.wav", "CSIDL/40/Downloads/x.wav"},
        {"/home/OP/Music/x.wav", "/home/OP/Music/x.wav", "ROOT/home/OP/Music/x.wav"},
        {"/srv/jingles/a:b.wav", "/srv/jingles/a:b.wav", "ROOT/srv/jingles/ab.wav"},
        // A user folder's path further inside another path is not that folder.
        {"/mnt/old/home/op/Music/x.wav", "/mnt/old/home/op/Music/x.wav", "ROOT/mnt/old/home/op/Music/x.wav"},
        {"\\\\nas\\home\\op\\Music\\x.wav", "\\\\nas\\home\\op\\Music\\x.wav",
         "NETSHARES/nas/home/op/Music/x.wav"},
    };
    for (const Case& c : cases) {
        const ExportMapping m = ExportGetSourceAndDest(c.listed, places);
        EXPECT_EQ(m.source, c.source) << c.listed;
        EXPECT_EQ(m.archivePath, c.archive) << c.listed;
    }
}

struct FolderRecorder {
    std::set<std::string> refused;
    std::vector<std::string> made;
    bool operator()(const std::string& folder) {
        // The folder is noted before the refusal is decided, so an empty list means that the
        // mapping never asked.
        made.push_back(folder);
        // A plain prefix test: "/mnt/gone/" matches because the folder is passed with its closing
        // slash.
        for (const std::string& r : refused)
            if (folder.compare(0, r.size(), r) == 0)
                return false;
        return true;
    }
};

RestorePlaces restorePlaces() {
    RestorePlaces p;
    // Assigns just the inherited part, so restore works with the very places that export used, and
    // leaves the restore fields to be filled below.
    static_cast<PathPlaces&>(p) = windowsLikePlaces();
    p.sampleDir = "/opt/sr/Audio_Sample";
    p.importFolderName = "Imported";
    return p;
}

TEST(ArchivePaths, RestoreMapsBackOrFallsBackUnderTheImportFolder) {
    FolderRecorder rec;
    rec.refused = {"/mnt/gone/"};
    const RestorePlaces places = restorePlaces();
    // What survives in the fallback depends on the form. An unknown folder number such as 14, or a
    // ROOT folder that is refused, keeps the bare file name; a drive path keeps its letter and
    // folders; a network path keeps server and share. The announcer's own file goes straight into
    // the program folder and does not count as moved.
    struct Case {
        const char* name;
        const char* entry;
        const char* destination;
        bool moved;
    } cases[] = {
        {"Audio_Sample\\x.wav", "Audio_Sample\\x.wav", "/opt/sr/Audio_Sample/x.wav", false},
        {"CSIDL\\13\\beds\\b1.mp3", "CSIDL\\13\\beds\\b1.mp3", "/home/op/Music/beds/b1.mp3", false},
        {"CSIDL\\14\\clip.wav", "CSIDL\\14\\clip.wav", "/opt/sr/Audio_Sample/Imported/clip.wav", true},
        {"ROOT\\srv\\j\\a.wav", "ROOT\\srv\\j\\a.wav", "/srv/j/a.wav", false},
        {"ROOT\\mnt\\gone\\a.wav", "ROOT\\mnt\\gone\\a.wav", "/opt/sr/Audio_Sample/Imported/a.wav", true},
        {"C\\Jingles\\a.wav", "C\\Jingles\\a.wav", "/opt/sr/Audio_Sample/Imported/C/Jingles/a.wav", true},
        {"NETSHARES\\srv\\share\\x.wav", "NETSHARES\\srv\\share\\x.wav",
         "/opt/sr/Audio_Sample/Imported/srv/share/x.wav", true},
        {"TimeAnnouncer/Time_Announce.wav", "TimeAnnouncer\\Time_Announce.wav", "/opt/sr/Time_Announce.wav",
         false},
        {"TimeAnnouncer\\D\\ta.wav", "TimeAnnouncer\\D\\ta.wav", "/opt/sr/Audio_Sample/Imported/D/ta.wav",
         true},
    };
    for (const Case& c : cases) {
        // std::ref makes the mapping call this recorder and not a copy, so its list of folders can
        // be read afterwards.
        const auto m = ImportGetSourceAndDest(c.name, places, std::ref(rec));
        ASSERT_TRUE(m) << c.name;
        // The entry name comes back with backslashes even when the name was given with a slash, as
        // in the first TimeAnnouncer row.
        EXPECT_EQ(m->entryName, c.entry) << c.name;
        EXPECT_EQ(m->destination, c.destination) << c.name;
        EXPECT_EQ(m->moved, c.moved) << c.name;
    }

    // A place of 256 characters or more is not used; 255 is.
    const std::string folder = "Audio_Sample\\" + std::string(200, 'f') + "\\";
    // Fills the destination to exactly 255: "/opt/sr/" is 8, the folder 214 and ".wav" 4, which
    // leaves 29 letters. The extra "n" further down makes it 256.
    const std::string stem(255 - std::string("/opt/sr/").size() - folder.size() - 4, 'n');
    auto keep = ImportGetSourceAndDest(folder + stem + ".wav", places, std::ref(rec));
    ASSERT_TRUE(keep);
    EXPECT_EQ(keep->destination.size(), 255u);
    EXPECT_FALSE(keep->moved);
    auto longer = ImportGetSourceAndDest(folder + stem + "n.wav", places, std::ref(rec));
    ASSERT_TRUE(longer);
    EXPECT_TRUE(longer->moved);
    // The fallback drops the 200-letter folder and keeps the file name, which brings the path well
    // under the limit again.
    EXPECT_EQ(longer->destination, "/opt/sr/Audio_Sample/Imported/" + stem + "n.wav");
}

TEST(ArchivePaths, HostileNamesHaveNoDestination) {
    FolderRecorder rec;
    const RestorePlaces places = restorePlaces();
    // Parent and current folder steps, an empty component, a leading separator, a folder number
    // that is no number and an empty name each give no destination, rather than a fallback under
    // the import folder.
    for (const char* name : {"..\\x.wav", "Audio_Sample\\..\\..\\etc\\x.wav", "ROOT\\..\\x.wav", "a\\\\b.wav",
                             "\\abs.wav", ".\\x.wav", "CSIDL\\x1\\a.wav", "TimeAnnouncer/../x.wav", ""})
        EXPECT_FALSE(ImportGetSourceAndDest(name, places, std::ref(rec))) << name;
    EXPECT_TRUE(rec.made.empty()) << "nothing is created for a refused name";
}

TEST(ArchivePaths, ExportThenRestoreComesBackToTheSamePlace) {
    FolderRecorder rec;
    const RestorePlaces places = restorePlaces();
    for (const char* listed :
         {"Audio_Sample/Jingles/intro.mp3", "/home/op/Music/beds/b1.mp3", "/srv/x/y.ogg"}) {
        const ExportMapping out = ExportGetSourceAndDest(listed, places);
        // The archive name goes in with forward slashes as export made it, whereas most restore
        // names above use backslashes; both are accepted.
        const auto back = ImportGetSourceAndDest(out.archivePath, places, std::ref(rec));
        ASSERT_TRUE(back) << listed;
        // Compared with the source, not the listed name, because a relative entry comes back as an
        // absolute path in the program folder.
        EXPECT_EQ(back->destination, out.source) << listed;
        EXPECT_FALSE(back->moved);
    }
}

TEST(ArchivePaths, PartNamesAndBoundaries) {
    EXPECT_EQ(PartName("/b/set.zip", 1), "/b/set.zip");
    // The first part keeps the name chosen; later parts replace the extension with their number.
    EXPECT_EQ(PartName("/b/set.zip", 2), "/b/set.part2");
    EXPECT_EQ(PartName("/b/set.zip", 12), "/b/set.part12");
    EXPECT_EQ(NextPartName("/b/Backup.zip", 2), "/b/Backup.part2");
    // A name that already is a part has its number replaced, so parts do not pile up as
    // ".part2.part3".
    EXPECT_EQ(NextPartName("/b/Backup.part2", 3), "/b/Backup.part3");

    // The result holds the indexes of the files that begin a new part. The first two sizes add up
    // to 2.2e9, over the limit, so file 1 starts a part, and the 100 still fits beside its 7e8.
    EXPECT_EQ(PartBoundaries({1.5e9, 7e8, 100}), (std::vector<std::size_t>{1}));
    // A file that alone reaches the limit sits in a part of its own; as the first, part 1 keeps only the
    // root entries.
    EXPECT_EQ(PartBoundaries({2.2e9, 10}), (std::vector<std::size_t>{0, 1}));
    // The large file starts a part at index 1, and the small one after it cannot join, so index 2
    // starts another.
    EXPECT_EQ(PartBoundaries({10, 2.1e9, 10}), (std::vector<std::size_t>{1, 2}));
    EXPECT_TRUE(PartBoundaries({}).empty());
}

} // namespace

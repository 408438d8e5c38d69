// The import of outside files on saving, on a real temporary file system: what is copied, what is
// reused, what gets a name of its own, and what a failed copy leaves.
#include <QTemporaryDir>

#include "palette/palette_save.h"
#include "tests/palette/palette_fixture.h"

namespace sr::testing {
namespace {

// The tests fill slot 0, save it as palette "P" and compare the path in the palette file with the
// source path.
class PaletteImportTest : public PaletteFixture {
protected:
    // Reads the palette file rather than the slot, and is tied to button 0 of section "P".
    std::string Stored() {
        cImpulse ini(PalFile());
        return ini.ReadValue("Path_0", 0, "P", "");
    }
    std::string Outside(const std::string& name) {
        std::string path = outside.path().toStdString() + "/" + name;
        WriteBytes(path, "outside audio");
        return path;
    }

    // Deleted with its contents when the test ends. The cases of ImportCases share it, so files of
    // earlier cases are still there; the missing-file case needs a name that no other case
    // creates.
    QTemporaryDir outside;
};

// A file with `bytes`, its folders made as needed; returns its path.
std::string Put(const std::string& path, const std::string& bytes = "outside audio") {
    MkDirs(GetPath(path));
    WriteBytes(path, bytes);
    return path;
}

struct ImportCase {
    const char* what;
    // When true, the import folder is beyond the program folder too, so a path into it is expected
    // to stay absolute.
    bool sampleDirOutside; // the folder for new jingles lies outside the program folder
    // The button's file, made in the outside folder, the program folder or the import folder.
    std::function<std::string(const std::string& outside, const std::string& program,
                              const std::string& import)>
        button;
    std::string stored;                                                 // "" for the button's own path
    // Compared whole and in name order, so a surplus copy fails the case too. "x (2).wav" comes
    // before "x.wav" because a space sorts before a dot.
    std::vector<std::pair<std::string, std::string>> importFolderAfter; // file name, bytes
};

TEST_F(PaletteImportTest, ImportCases) {
    const std::vector<ImportCase> cases = {
        {"an outside file is copied and stored relative",
         false,
         [](auto& out, auto&, auto&) { return Put(out + "/Intro é & co.wav"); },
         "Samples/Imported/Intro é & co.wav",
         {{"Intro é & co.wav", "outside audio"}}},
        {"a file already in the import folder is not copied onto itself",
         true,
         [](auto&, auto&, auto& imp) { return Put(imp + "x.wav", "kept"); },
         "",
         {{"x.wav", "kept"}}},
        {"an identical file of the same name is reused",
         false,
         [](auto& out, auto&, auto& imp) {
             // Name and bytes both match, so the save must not add an "x (2).wav".
             Put(imp + "x.wav", "same bytes");
             return Put(out + "/x.wav", "same bytes");
         },
         "Samples/Imported/x.wav",
         {{"x.wav", "same bytes"}}},
        {"a different file of the same name gets a name of its own",
         false,
         [](auto& out, auto&, auto& imp) {
             // The stored jingle must keep its bytes, so the new one gets a number before the
             // extension, starting at 2.
             Put(imp + "x.wav", "another jingle");
             return Put(out + "/x.wav", "this jingle");
         },
         "Samples/Imported/x (2).wav",
         {{"x (2).wav", "this jingle"}, {"x.wav", "another jingle"}}},
        {"taken names are skipped",
         false,
         [](auto& out, auto&, auto& imp) {
             // Neither stored file holds "three", so the count passes "x.wav" and 2 and ends at 3.
             Put(imp + "x.wav", "one");
             Put(imp + "x (2).wav", "two");
             return Put(out + "/x.wav", "three");
         },
         "Samples/Imported/x (3).wav",
         {{"x (2).wav", "two"}, {"x (3).wav", "three"}, {"x.wav", "one"}}},
        {"a missing outside file keeps its absolute path",
         false,
         [](auto& out, auto&, auto&) { return out + "/missing.wav"; },
         "",
         {}},
        {"a file inside the program folder is not copied",
         false,
         [](auto&, auto& prog, auto&) { return Put(prog + "/inside.wav"); },
         "inside.wav",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir samplesOutside;
        auto& s = sr::testing::TestSettings();
        s.ImportFiles = 1;
        s.SampleDir = c.sampleDirOutside ? samplesOutside.path().toStdString() : dir.file("Samples");
        s.ImportFolderName = "Imported";
        // Ends in a separator: the cases and the listing below append file names to it directly.
        const std::string importDir = RPP(RPP(s.SampleDir) + "Imported");
        // Clears the copies of the case before, which would otherwise count as taken names. This
        // has to come before the button function runs, as that may put files into the import
        // folder.
        QDir(QString::fromStdString(dir.file("Samples"))).removeRecursively();
        MkDirs(importDir);
        const std::string source = c.button(outside.path().toStdString(), dir.path(), importDir);
        Fill(0, source);
        palette::SaveOpenPalette(*paletteState, sr::testing::TestSettings(), "P");
        EXPECT_EQ(Stored(), c.stored.empty() ? source : c.stored);
        std::vector<std::pair<std::string, std::string>> after;
        for (const QString& name : QDir(QString::fromStdString(importDir)).entryList(QDir::Files, QDir::Name))
            after.emplace_back(name.toStdString(), ReadBytes(importDir + name.toStdString()));
        EXPECT_EQ(after, c.importFolderAfter);
        // Holds for the missing source as well: it keeps its path without a notice. Notices are
        // not cleared between cases, so one raised early fails the later cases too.
        EXPECT_TRUE(notices.empty());
    }
}

TEST_F(PaletteImportTest, WithoutImportAnOutsideFileKeepsItsAbsolutePath) {
    const std::string source = Outside("a.wav");
    Fill(0, source);
    palette::SaveOpenPalette(*paletteState, sr::testing::TestSettings(), "P");
    EXPECT_EQ(Stored(), source);
}

TEST_F(PaletteImportTest, FailedCopyKeepsThePathAndIsReported) {
    auto& s = sr::testing::TestSettings();
    s.ImportFiles = 1;
    s.SampleDir = dir.file("Samples");
    s.ImportFolderName = "Imported";
    MkDirs(dir.file("Samples") + "/");
    // A plain file of that name keeps the folder from being made, so the copy fails without any
    // need to change access rights.
    WriteBytes(dir.file("Samples/Imported"), "a file where the folder should be");
    const std::string source = Outside("a.wav");
    Fill(0, source);
    palette::SaveOpenPalette(*paletteState, sr::testing::TestSettings(), "P");
    EXPECT_EQ(Stored(), source);
    // Stops the test here if there is no notice, since the next line reads the first one.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(source), std::string::npos);
    EXPECT_FALSE(icon.visible); // the palette itself was saved
}

// Import is switched on, but with no folder to copy into the button keeps its absolute path.
TEST_F(PaletteImportTest, EmptyFolderForNewJinglesImportsNothing) {
    auto& s = sr::testing::TestSettings();
    s.ImportFiles = 1;
    s.SampleDir.clear();
    const std::string source = Outside("a.wav");
    Fill(0, source);
    palette::SaveOpenPalette(*paletteState, sr::testing::TestSettings(), "P");
    EXPECT_EQ(Stored(), source);
}

} // namespace
} // namespace sr::testing

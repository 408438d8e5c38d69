// Relocating a missing file through a folder walk, and renaming a jingle's file: the hits and their
// order, links and case, Select; the preview of the new name, a name that exists already, and a rename
// that changes the file and the saved palette at once.
#include "tests/editing/edit_fixture.h"

#include <QCoreApplication>
#include <QTimer>

#include "core/widgets/folder_dialog.h"
#include "editing/relocate.h"
#include "editing/rename.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/text_box.h"
#include "tests/support/folder_chooser.h"

using namespace sr;
using namespace sr::testing;

namespace {

// Each test starts a relocation or rename through the editing calls, then drives the window's own
// controls and handlers as a user would. Results are read back from three places: the jingle slot,
// the disk and the saved palette ini. The main window's grid state and the loaded forms outlive a
// single test, so the setup resets the slot indexes and the remembered folder, and the teardown
// hides the rename window before the base fixture goes.
class RelocRenameTest : public EditFixture {
protected:
    void SetUp() override {
        EditFixture::SetUp();
        // -1 means that no rename is open; both Cancel and a finished rename bring the index back
        // to it.
        mainwindow::grid().edits.RenameIndex = -1;
        editing::ForgetRelocFolder();
        // Only a window that is already loaded can hold an old slot, so the reset does not load
        // one just for this.
        if (ui::formLoaded<editing::frmSelFile>())
            ui::form<editing::frmSelFile>().RelocIndex = -1;
    }
    void TearDown() override {
        if (ui::formLoaded<editing::frmRenameFile>())
            ui::form<editing::frmRenameFile>().Hide();
        EditFixture::TearDown();
    }
    // A file that can't be opened reads as "(missing)", so it can't be mistaken for an empty file
    // when contents are compared.
    static std::string Read(const std::string& path) {
        QFile f(QString::fromStdString(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("(missing)");
    }
    static void Write(const std::string& path, const std::string& text) {
        // QFile creates the file but not its folders, so the parents are made first.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        QFile f(QString::fromStdString(path));
        // A failed ASSERT leaves only this helper; the calling test goes on and is marked as
        // failed.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
    }
    editing::frmRenameFile& R() { return ui::form<editing::frmRenameFile>(); }
    void Typed(const QString& name) { R().txtFilename->setText(name); }
    QString Preview() { return R().lblNewFilename->Caption(); }
    // Looks for the entry that starts with the full key. The "=" belongs to the prefix, so slot 1
    // does not match "Path_10=...". The value starts after the first "=", which keeps a path with
    // a later "=" whole: "Path_2=new name.wav" gives "new name.wav".
    std::string SavedPath(int n) {
        for (const std::string& e :
             ini::GetPrivateProfileSection("Test", sr::testing::runState().PaletteIniPath))
            if (e.rfind("Path_" + std::to_string(n) + "=", 0) == 0)
                return e.substr(e.find('=') + 1);
        return "(none)";
    }
};

} // namespace

TEST_F(RelocRenameTest, TheWalkListsSubfolderHitsFirstKeepsCaseAndSurvivesALinkLoop) {
    const std::string root = dir.file("tree");
    Write(root + "/lost.wav", "root");
    Write(root + "/LOST.wav", "case");
    Write(root + "/a/lost.wav", "a");
    Write(root + "/b/deep/old lost.wav", "b");
    Write(root + "/b/other.wav", "no");
    // The link leads back to the root, so a walk that followed it would meet the same files again
    // under a/loop and exceed the three hits.
    std::filesystem::create_directory_symlink(root, root + "/a/loop");
    // The walk runs only while this flag is set; with 0 it returns nothing, as the last check
    // shows.
    mainwindow::grid().edits.SearchRunning = 1;
    const std::vector<std::string> hits = editing::SearchInFolder(*freshGrid, root, "lost.wav");
    // Of the five files, "old lost.wav" counts because it contains the name, while "LOST.wav"
    // differs in case and "other.wav" does not match. The ASSERT also protects hits.back() from an
    // empty list.
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits.back(), root + "/lost.wav") << "a folder's own files come after its subfolders";
    EXPECT_NE(std::find(hits.begin(), hits.end(), root + "/a/lost.wav"), hits.end());
    EXPECT_NE(std::find(hits.begin(), hits.end(), root + "/b/deep/old lost.wav"), hits.end());
    // A palette-list action stops the walk.
    mainwindow::grid().edits.SearchRunning = 0;
    EXPECT_TRUE(editing::SearchInFolder(*freshGrid, root, "lost.wav").empty());
}

TEST_F(RelocRenameTest, RelocationAssignsTheOneHitWithoutMarkingThePalette) {
    const std::string gone = Tone("moved.wav");
    Assign(4, gone);
    const std::string now = dir.file("new home/moved.wav");
    std::filesystem::create_directories(dir.file("new home"));
    // The file moves behind the slot's back, so the slot still holds the old path when the
    // relocation starts.
    std::filesystem::rename(gone, now);
    J(4).FileMissing = audio::kTrue;
    // Cleared after the assignment, so that a mark found at the end comes from the relocation.
    paletteState->PaletteChanged = 0;
    sr::testing::FolderChooser newHome(dir.file("new home"));
    // The choice is made once the modal window shows (the search itself lets events through).
    QTimer chooser;
    chooser.setInterval(20);
    // clReloc returns only after the modal window is done, so the checks on that window have to
    // run from a timer inside its event loop.
    QObject::connect(&chooser, &QTimer::timeout, [&chooser] {
        auto& w = ui::form<editing::frmSelFile>();
        if (!w.isVisible())
            return;
        // Stopped before the checks so that they run once; the inactive timer later proves that
        // the window was seen.
        chooser.stop();
        auto* list = w.lstFoundFiles;
        EXPECT_EQ(list->ListCount(), 1);
        EXPECT_EQ(list->ListIndex(), 0) << "one hit is preselected";
        // The distance is the horizontal plus the vertical offset, so 2 pixels each way still
        // passes and 3 each way does not.
        EXPECT_LE(
            (w.frameGeometry().center() - mainwindow::GridForm(mainwindow::grid())->frameGeometry().center())
                .manhattanLength(),
            4)
            << "the window stands centred over the main window";
        w.btSelect_Click();
    });
    form->setGeometry(300, 200, 900, 600);
    form->show();
    chooser.start();
    editing::clReloc(edit, sr::testing::TestSettings(), 4);
    EXPECT_FALSE(chooser.isActive()) << "the window showed";
    EXPECT_EQ(J(4).Path, now);
    EXPECT_EQ(J(4).FileMissing, 0);
    EXPECT_EQ(paletteState->PaletteChanged, 0);
}

TEST_F(RelocRenameTest, ThePreviewIsAValidFileName) {
    Assign(0, Tone("Morning Show.wav"));
    editing::clRename(edit, sr::testing::TestSettings(), 0);
    EXPECT_EQ(R().txtFilename->Text(), "Morning Show");
    struct Case {
        // A reserved device name gets an underscore, each forbidden character becomes one, and
        // outer blanks are cut. The dot in "two.parts" is not taken for an extension: ".wav" is
        // added after it.
        const char* typed;
        const char* shown;
    } cases[] = {{"CON", "CON_.wav"}, {"a:b?c", "a_b_c.wav"}, {"  two.parts ", "two.parts.wav"}};
    for (const Case& c : cases) {
        Typed(c.typed);
        EXPECT_EQ(Preview().toStdString(), c.shown) << c.typed;
    }
    // A second rename is refused while the window is open.
    editing::clRename(edit, sr::testing::TestSettings(), 1);
    EXPECT_EQ(mainwindow::grid().edits.RenameIndex, 0);
    R().btCancel_Click();
    EXPECT_EQ(mainwindow::grid().edits.RenameIndex, -1);
}

TEST_F(RelocRenameTest, RenamingOntoAnExistingFileChangesNothing) {
    const std::string a = Tone("first.wav"), b = Tone("second.wav", 0.5);
    // Both contents are kept, since an overwrite would show in the second file and a lost source
    // in the first.
    const std::string before_a = Read(a), before_b = Read(b);
    Assign(0, a);
    editing::clRename(edit, sr::testing::TestSettings(), 0);
    Typed("second");
    R().btOK_Click();
    // The second click comes with the same text, so it shows that a refusal does not arm the next
    // click to go through.
    R().btOK_Click(); // refused twice, without editing
    EXPECT_EQ(Read(a), before_a);
    EXPECT_EQ(Read(b), before_b);
    EXPECT_EQ(J(0).Path, a);
    EXPECT_TRUE(R().isVisible());
    EXPECT_EQ(R().lblNewFilename->ForeColor(), 0x0000FF);
    R().btCancel_Click();
}

TEST_F(RelocRenameTest, ARenameChangesTheFileAndTheSavedPathAtOnce) {
    const std::string a = Tone("old name.wav");
    Assign(2, a);
    // These values are set before the rename to see which settings it carries over: PlayMod and
    // Loop come back unchanged, while Volm goes in as 40 and is expected back as 100.
    J(2).PlayMod = 3;
    J(2).Loop = 1;
    J(2).Volm = 40;
    const std::string content = Read(a);
    editing::clRename(edit, sr::testing::TestSettings(), 2);
    Typed("new name");
    R().btOK_Click();
    const std::string renamed = dir.file("new name.wav");
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_EQ(Read(renamed), content);
    EXPECT_EQ(J(2).Path, renamed);
    // The palette keeps a path under the program folder relative to it.
    const std::string saved = SavedPath(2);
    EXPECT_TRUE(saved == renamed || saved == "new name.wav") << saved;
    EXPECT_EQ(J(2).PlayMod, 3);
    EXPECT_EQ(J(2).Loop, 1);
    EXPECT_EQ(J(2).Volm, 100);
    EXPECT_FALSE(R().isVisible());
    EXPECT_EQ(mainwindow::grid().edits.RenameIndex, -1);
}

// The window has no close box, but the window manager can still close it (Alt+F4): that acts as Cancel,
// and the window keeps the folder of its last search for the next one.
TEST_F(RelocRenameTest, AWindowManagersCloseActsAsCancelAndKeepsTheLastFolder) {
    auto& w = ui::form<editing::frmSelFile>();
    // The window is shown directly here instead of through clReloc, so the test hands it the grid
    // itself.
    w.grid = &mainwindow::grid();
    w.LastRelocDir = dir.file("Sub");
    w.show();
    w.close();
    // A deletion scheduled by the close would wait for the event loop; delivering it now makes the
    // next check see its effect.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Checked before the form is fetched again, and w is not used after the close, because it
    // would dangle if the window had been deleted.
    ASSERT_TRUE(ui::formLoaded<editing::frmSelFile>()) << "the close unloaded the window";
    EXPECT_FALSE(ui::form<editing::frmSelFile>().isVisible());
    EXPECT_EQ(ui::form<editing::frmSelFile>().LastRelocDir, dir.file("Sub"));
}

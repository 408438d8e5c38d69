// Playlists and locked jingles: off by default (no file, no marker, no menu item); forced on, the
// locked items are entered once, the backups rotate over five generations, new ids have their form and
// are unique, and a locked jingle refuses cut and delete.
#include "tests/editing/edit_fixture.h"

#include <QRegularExpression>
#include <set>

#include "editing/playlists.h"
#include "platform/ui/picture_box.h"
#include "tests/support/fresh_engine_state.h"

using namespace sr;
using namespace sr::testing;

namespace {

// Runs the playlist functions on a playlist.ini in the fixture's folder and on its grid of
// buttons. A test that needs playlists switches the flag on, writes the file and has it prepared,
// in that order, since preparing is what fills the list of locked items. The grid asks the same
// playlist state through its links, so a click on a button meets the locks the file made.
class PlaylistTest : public EditFixture {
protected:
    void SetUp() override {
        EditFixture::SetUp();
        sr::testing::TestSettings().PaletteIndex = "Test";
    }
    void TearDown() override { EditFixture::TearDown(); }
    // The file is closed when `f` goes out of scope, so the text is written out before the
    // preparing that follows.
    void WritePlaylists(const std::string& text) {
        QFile f(QString::fromStdString(dir.file("playlist.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
    }
    // The modifiers are passed as engine flags, not with the click, so they are set before it and
    // Ctrl and Alt are cleared for the next one.
    void ClickWith(int slot, bool ctrl, bool alt) {
        sr::testing::TestEngine().state.CtrlDown = ctrl ? audio::kTrue : audio::kFalse;
        sr::testing::TestEngine().state.AltDown = alt ? audio::kTrue : audio::kFalse;
        sr::testing::TestEngine().state.ShiftDown = 0;
        Button(slot)->simulateClick(1);
        sr::testing::TestEngine().state.CtrlDown = sr::testing::TestEngine().state.AltDown = 0;
    }
    std::vector<std::string> Files(const std::string& prefix) {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind(prefix, 0) == 0)
                out.push_back(e.path().filename().string());
        // A directory is listed in no fixed order; sorting makes the result comparable.
        std::sort(out.begin(), out.end());
        return out;
    }
    struct Locks : EditGridLinks {
        using EditGridLinks::EditGridLinks;
        bool isLocked(int slot) override {
            return editing::IsLocked(playlists, sr::testing::TestSettings().PaletteIndex, slot);
        }
    } locks{edit}; // the grid's links of the test, whose playlists the test hands on
    editing::PlaylistState& playlists = locks.playlists;
};

} // namespace

TEST_F(PlaylistTest, OffByDefaultNothingIsMadeOrShown) {
    editing::PreparePlaylistFile(playlists, dir.path());
    EXPECT_TRUE(Files("playlist").empty());
    Assign(0, Tone("a.wav"));
    ui::PopupScript::choose(QString());
    Button(0)->simulateClick(2);
    // back() needs at least one menu, so the test stops here if none was shown.
    ASSERT_FALSE(ui::PopupScript::shown().empty());
    for (const QString& item : ui::PopupScript::shown().back())
        EXPECT_NE(item, "mnuPlaylist");
    EXPECT_FALSE(editing::IsLocked(playlists, sr::testing::TestSettings().PaletteIndex, 0));
}

TEST_F(PlaylistTest, ForcedOnItemsLockOnceAndBackupsRotate) {
    playlists.PlaylistsEnabled = true;
    // Items are entered in the order first met, over both playlists: the second and third Test>3
    // add nothing, and Test>4 comes last. In Te>st>5 the palette name itself holds a ">", and the
    // item is kept whole.
    WritePlaylists("[AB12CD]\r\nName=Morning\r\nList=Test>3:Test>3:Other>2:Te>st>5\r\n"
                   "[QW34ER]\r\nName=Evening\r\nList=Test>3:Test>4\r\n");
    editing::PreparePlaylistFile(playlists, dir.path());
    EXPECT_EQ(playlists.LockedFiles, (std::vector<std::string>{"Test>3", "Other>2", "Te>st>5", "Test>4"}));
    EXPECT_TRUE(editing::IsLocked(playlists, sr::testing::TestSettings().PaletteIndex, 3));
    EXPECT_FALSE(editing::IsLocked(playlists, sr::testing::TestSettings().PaletteIndex, 2))
        << "an item of another palette locks nothing here";
    EXPECT_FALSE(Files("playlist_pre").empty());
    // Each start with a changed file moves the generations on; five stay, the newest in backup 1.
    for (int start = 0; start < 7; ++start) {
        // Seven changed files for five backups: Gen6 ends in backup 1 and Gen2 in backup 5, while
        // Gen0 and Gen1 have dropped out.
        WritePlaylists("[AB12CD]\r\nName=Gen" + std::to_string(start) + "\r\nList=Test>1\r\n");
        editing::PreparePlaylistFile(playlists, dir.path());
    }
    EXPECT_EQ(
        Files("playlist_backup"),
        (std::vector<std::string>{"playlist_backup1.ini", "playlist_backup2.ini", "playlist_backup3.ini",
                                  "playlist_backup4.ini", "playlist_backup5.ini"}));
    QFile newest(QString::fromStdString(dir.file("playlist_backup1.ini")));
    ASSERT_TRUE(newest.open(QIODevice::ReadOnly));
    EXPECT_TRUE(newest.readAll().contains("Gen6"));
    // An unchanged file moves nothing.
    QFile oldest(QString::fromStdString(dir.file("playlist_backup5.ini")));
    ASSERT_TRUE(oldest.open(QIODevice::ReadOnly));
    const QByteArray before = oldest.readAll();
    editing::PreparePlaylistFile(playlists, dir.path());
    // The first read left the position at the end of the file.
    oldest.seek(0);
    EXPECT_EQ(oldest.readAll(), before);
}

TEST_F(PlaylistTest, NewIdsHaveTheirFormAndAreUnique) {
    const QRegularExpression form(QStringLiteral("^[A-Z][A-Z0-9]{5}$"));
    std::vector<std::string> taken;
    for (int i = 0; i < 300; ++i) {
        // The ids made so far are passed in, so that a new one can avoid them.
        const std::string id = editing::NewPlaylistId(taken);
        EXPECT_TRUE(form.match(QString::fromStdString(id)).hasMatch()) << id;
        taken.push_back(id);
    }
    // A set drops duplicates, so equal sizes mean no id came twice.
    EXPECT_EQ(std::set<std::string>(taken.begin(), taken.end()).size(), taken.size());
}

TEST_F(PlaylistTest, ALockedJingleRefusesCutAndDelete) {
    playlists.PlaylistsEnabled = true;
    WritePlaylists("[AB12CD]\r\nName=Morning\r\nList=Test>1\r\n");
    editing::PreparePlaylistFile(playlists, dir.path());
    const std::string file = Tone("keep.wav");
    Assign(1, file);
    editing::PLicon(playlists, edit.grid, sr::testing::TestSettings().PaletteIndex, 1);
    EXPECT_EQ(form->get<ui::Label>("lblPlaylist", 1)->Caption(), "K");
    EXPECT_TRUE(form->get<ui::PictureBox>("picPlaylist", 1)->Visible());
    // A waiting Yes would let a confirmation through, so the jingle has to stay because of the
    // lock and not because a question went unanswered.
    ui::MsgBoxScript::push(ui::vbYes);
    ClickWith(1, true, false); // Ctrl: cut
    ClickWith(1, false, true); // Alt: take off the button
    EXPECT_EQ(J(1).Path, file);
    // -1 means no button is the source of a cut.
    EXPECT_EQ(mainwindow::grid().edits.ClipSource, -1);
    EXPECT_TRUE(std::filesystem::exists(file));
}

// The playlist editor and selector with playlists switched on: a save writes the playlist (a new one
// under a fresh id, none with an empty name, none left without jingles) and turns an empty button into a
// playlist button whose key a palette save keeps and a palette load shows; the selector's picks prepare
// the editor for the action (the jingle appended, the locked jingle's lines selected, a new playlist).
#include "tests/editing/edit_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTimer>

#include "audio/slot_load.h"
#include "core/cimpulse.h"
#include "core/config/run_state.h"
#include "editing/playlist_editor.h"
#include "editing/playlist_selector.h"
#include "editing/playlists.h"
#include "platform/ui/check_box.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/text_box.h"
#include "tests/support/fresh_engine_state.h"

using namespace sr;
using namespace sr::testing;

namespace {

class PlaylistWindowTest : public EditFixture {
protected:
    void SetUp() override {
        EditFixture::SetUp();
        Editor().CurPlaylistID = "0";
        engineLinks.playlistMarker = [this](int slot, const std::string& id) {
            editing::PlaylistMarker(playlists, edit.grid, sr::testing::TestSettings().PaletteIndex, slot, id);
        };
        sr::testing::TestSettings().PaletteIndex = "Test";
        // The tests press the windows' buttons themselves: they hand them the settings as an opening does.
        Editor().settings = Selector().settings = &sr::testing::TestSettings();
        Editor().edit = Selector().edit = &edit;
        Editor().playlists = Selector().playlists = &playlists;
        editing::SetPlaylistsEnabled(playlists, edit.engine, true);
        for (int slot : {1, 2, 4}) {
            paths[slot] = Tone("jingle " + std::to_string(slot) + ".wav");
            Key(slot, "Path_", paths[slot], "Test");
        }
    }
    void TearDown() override {
        for (QWidget* w : {static_cast<QWidget*>(&Editor()), static_cast<QWidget*>(&Selector())})
            w->hide();
        editing::SetPlaylistsEnabled(playlists, edit.engine, false);
        EditFixture::TearDown();
    }
    void Key(int slot, const std::string& stem, const std::string& value, const std::string& palette) {
        cImpulse(sr::testing::runState().PaletteIniPath)
            .WriteValue(stem + std::to_string(slot), 0, palette, "", value);
    }
    void WritePlaylists(const std::string& text) {
        QFile f(QString::fromStdString(dir.file("playlist.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
        f.close();
        editing::PreparePlaylistFile(playlists, dir.path());
    }
    std::string Value(const std::string& section, const std::string& key) {
        return cImpulse(dir.file("playlist.ini")).ReadValue(key, 0, section, "<none>");
    }
    // The open palette's first buttons loaded again, with their markers.
    void LoadPalette() {
        for (int slot = 0; slot <= 5; ++slot) {
            audio::openNames(sr::testing::runState(), sr::testing::TestEngine(), std::int16_t(slot), "Test",
                             0);
            audio::openStreams(sr::testing::TestEngine(), std::int16_t(slot));
        }
    }
    editing::frmPlaylist& Editor() { return editing::PlaylistEditor(); }
    editing::frmPlaylistSelector& Selector() { return editing::PlaylistSelector(); }
    ui::ListBox* Lines() { return Editor().get<ui::ListBox>("lstPlaylist"); }
    ui::ListBox* Names() { return Selector().get<ui::ListBox>("lstPL"); }
    ui::TextBox* NameBox() { return Editor().get<ui::TextBox>("txtPL"); }
    std::vector<std::string> Texts(ui::ListBox* l) {
        std::vector<std::string> out;
        out.reserve(std::size_t(l->ListCount()));
        for (int i = 0; i < l->ListCount(); ++i)
            out.push_back(l->List(i).toStdString());
        return out;
    }
    std::vector<int> SelectedRows(ui::ListBox* l) {
        std::vector<int> out;
        for (int i = 0; i < l->ListCount(); ++i)
            if (l->Selected(i))
                out.push_back(i);
        return out;
    }
    std::string Marker(int slot) {
        auto* pic = form->get<ui::PictureBox>("picPlaylist", slot);
        if (!pic || !pic->Visible())
            return "";
        return form->get<ui::Label>("lblPlaylist", slot)->Caption().toStdString();
    }
    // Runs `then` inside the modal loop of `w` once it shows; the loop ends when `then` hides it.
    void WhenShown(QWidget& w, const std::function<void()>& then) {
        auto* t = new QTimer;
        QObject::connect(t, &QTimer::timeout, [t, &w, then] {
            if (!w.isVisible())
                return;
            t->stop();
            t->deleteLater();
            then();
        });
        t->start(10);
    }
    // Picks row `row` of the selector while it shows, then acts in the editor that opens over it.
    void PickInSelector(int row, const std::function<void()>& inEditor) {
        WhenShown(Selector(), [this, row, inEditor] {
            WhenShown(Editor(), inEditor);
            Names()->setListIndex(row);
        });
    }
    std::map<int, std::string> paths;
    struct Locks : EditGridLinks {
        using EditGridLinks::EditGridLinks;
        bool isLocked(int slot) override {
            return editing::IsLocked(playlists, sr::testing::TestSettings().PaletteIndex, slot);
        }
    } locks{edit}; // the grid's links of the test, whose playlists the test hands on
    editing::PlaylistState& playlists = locks.playlists;
};

} // namespace

TEST_F(PlaylistWindowTest, ANewPlaylistFromAnEmptyButtonIsWrittenAndTheButtonStandsForIt) {
    editing::PreparePlaylistFile(playlists, dir.path());
    WhenShown(Selector(), [this] {
        EXPECT_EQ(Names()->ListCount(), 0) << "no playlist yet";
        EXPECT_TRUE(Selector().get<ui::lvButtons_H>("btNew")->isEnabled());
        WhenShown(Editor(), [this] {
            EXPECT_EQ(Editor().get<ui::Label>("lblPID")->Caption(), "0");
            NameBox()->setText("Morning & «show»");
            Editor().AppendItem("Test", 2);
            Editor().AppendItem("Test", 1);
            Editor().btOK_Click();
        });
        Selector().btNew_Click();
    });
    editing::clPlaylist(edit, sr::testing::TestSettings(), playlists, 5);
    EXPECT_FALSE(Selector().isVisible());
    EXPECT_FALSE(Editor().isVisible());

    const std::vector<std::string> ids = editing::PlaylistIds(playlists);
    ASSERT_EQ(ids.size(), 1u);
    const std::string& id = ids.front();
    EXPECT_TRUE(QRegularExpression("^[A-Z][A-Z0-9]{5}$").match(QString::fromStdString(id)).hasMatch()) << id;
    EXPECT_EQ(Value(id, "Name"), "Morning & «show»");
    EXPECT_EQ(Value(id, "List"), "Test>2:Test>1");
    EXPECT_EQ(Value(id, "Automix"), "<none>") << "an unticked box leaves no Automix key";
    EXPECT_EQ(playlists.LockedFiles, (std::vector<std::string>{"Test>2", "Test>1"}));
    EXPECT_EQ(J(5).SlotType, 2);
    EXPECT_EQ(J(5).Playlist, id);
    EXPECT_EQ(Caption(5), "Morning & «show»");
    EXPECT_EQ(Marker(5), "P");
    EXPECT_EQ(paletteState->PaletteChanged, std::uint8_t(-1));

    // The palette keeps the playlist button; loading it again shows it, and the lock of its jingles.
    palette::SaveOpenPalette(*paletteState, sr::testing::TestSettings(), "Test");
    EXPECT_EQ(cImpulse(sr::testing::runState().PaletteIniPath).ReadValue("Playlist_5", 0, "Test", ""), id);
    LoadPalette();
    EXPECT_EQ(J(5).SlotType, 2);
    EXPECT_EQ(Caption(5), "Morning & «show»");
    EXPECT_TRUE(J(5).Path.empty()) << "a playlist button opens no stream";
    const std::map<int, std::string> markers{{0, ""}, {1, "K"}, {2, "K"}, {4, ""}, {5, "P"}};
    for (const auto& [slot, marker] : markers)
        EXPECT_EQ(Marker(slot), marker) << "slot " << slot;
}

TEST_F(PlaylistWindowTest, AnEmptyNameBlinksThreeTimesAndWritesNothing) {
    editing::PreparePlaylistFile(playlists, dir.path());
    Editor().ClearItems();
    Editor().AppendItem("Test", 1);
    Editor().SetName("");
    Editor().Show();
    Editor().btOK_Click();
    EXPECT_TRUE(Editor().isVisible()) << "the editor stays open";
    EXPECT_TRUE(Editor().TimerBlink->Enabled());
    const config::Settings& s = sr::testing::TestSettings();
    std::vector<std::int32_t> backs{NameBox()->BackColor()};
    for (int tick = 0; tick < 3; ++tick) {
        Editor().TimerBlink_Timer();
        backs.push_back(NameBox()->BackColor());
    }
    EXPECT_EQ(backs, (std::vector<std::int32_t>{s.PalColor, s.DispBackCol, s.PalColor, s.DispBackCol}));
    EXPECT_FALSE(Editor().TimerBlink->Enabled()) << "three swaps, then the timer stops";
    EXPECT_TRUE(editing::PlaylistIds(playlists).empty());

    // Enter in the name box saves; Enter elsewhere does nothing.
    NameBox()->setText("Evening");
    for (bool inNameBox : {false, true}) {
        Editor().NameBoxFocused = inNameBox;
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(Lines(), &enter);
        EXPECT_EQ(editing::PlaylistIds(playlists).size(), inNameBox ? 1u : 0u)
            << "name box focused: " << inNameBox;
    }
}

TEST_F(PlaylistWindowTest, RemovingEveryLineAndSavingDeletesThePlaylist) {
    WritePlaylists("[AB12CD]\r\nName=Morning\r\nList=Test>1:Test>2\r\nAutomix=1\r\n"
                   "[QW34ER]\r\nName=Evening\r\nList=Test>4\r\n");
    ASSERT_EQ(playlists.LockedFiles.size(), 3u);
    LoadPalette();
    // Opened from the selector for an empty button, the playlist loses all its lines.
    PickInSelector(0, [this] {
        EXPECT_EQ(Texts(Lines()), (std::vector<std::string>{"Test > jingle 1 (1)", "Test > jingle 2 (2)"}));
        EXPECT_EQ(Editor().get<ui::CheckBox>("ckAutoMix")->Value(), ui::vbChecked);
        EXPECT_EQ(Editor().get<ui::Label>("lblPID")->Caption(), "AB12CD");
        Lines()->setListIndex(0);
        for (int i = 0; i < Lines()->ListCount(); ++i)
            Lines()->setSelected(i, true);
        Editor().btRemove_Click();
        EXPECT_EQ(Lines()->ListCount(), 0);
        Editor().btOK_Click();
    });
    editing::clPlaylist(edit, sr::testing::TestSettings(), playlists, 0);
    EXPECT_EQ(editing::PlaylistIds(playlists), (std::vector<std::string>{"QW34ER"}));
    EXPECT_EQ(playlists.LockedFiles, (std::vector<std::string>{"Test>4"}));
    EXPECT_EQ(J(0).SlotType, 0) << "a save with no lines makes no playlist button";
    EXPECT_EQ(Marker(0), "");
}

TEST_F(PlaylistWindowTest, TheSelectorsPicksPrepareTheEditorForTheirAction) {
    WritePlaylists("[AB12CD]\r\nName=Morning\r\nList=Test>1:Test>2:Test>1\r\n"
                   "[QW34ER]\r\nName=Evening\r\nList=Test>4\r\n"
                   "[ZX56CV]\r\nName=Night\r\nList=Test>1\r\n");
    LoadPalette();
    ASSERT_EQ(Marker(1), "K");

    // "Jingle locked by" (here through the "K" marker): the playlists holding the jingle, each once; the
    // pick selects all its lines, and Remove selected takes them out.
    WhenShown(Selector(), [this] {
        EXPECT_EQ(Texts(Names()), (std::vector<std::string>{"Morning", "Night"}));
        EXPECT_FALSE(Selector().get<ui::lvButtons_H>("btNew")->isEnabled());
        WhenShown(Editor(), [this] {
            EXPECT_EQ(SelectedRows(Lines()), (std::vector<int>{0, 2}));
            Editor().btRemove_Click();
            Editor().btOK_Click();
        });
        Names()->setListIndex(0);
    });
    editing::lblPlaylist_DblClick(edit, sr::testing::TestSettings(), playlists, 1);
    EXPECT_EQ(Value("AB12CD", "List"), "Test>2");
    EXPECT_EQ(Marker(1), "K") << "Night still holds it";

    // Cancel clears the locked slot, so "Add to a playlist" appends the jingle, selected, at the end.
    WhenShown(Selector(), [this] { Selector().btCancel_Click(); });
    editing::clLockedBy(edit, sr::testing::TestSettings(), playlists, 1);
    EXPECT_EQ(editing::frmPlaylistSelector::Context(Selector().lblJIDLocked), 999);
    PickInSelector(1, [this] {
        EXPECT_EQ(Texts(Lines()), (std::vector<std::string>{"Test > jingle 4 (4)", "Test > jingle 2 (2)"}));
        EXPECT_EQ(SelectedRows(Lines()), (std::vector<int>{1}));
        Editor().btOK_Click();
    });
    editing::clPlaylist(edit, sr::testing::TestSettings(), playlists, 2);
    EXPECT_EQ(Value("QW34ER", "List"), "Test>4:Test>2");
    EXPECT_EQ(Marker(2), "K") << "the added jingle is locked at once";

    // New and Save and close add a playlist and leave the one opened last as it was.
    WhenShown(Selector(), [this] {
        WhenShown(Editor(), [this] {
            NameBox()->setText("Weekend");
            Editor().AppendItem("Test", 4);
            Editor().get<ui::CheckBox>("ckAutoMix")->setValue(ui::vbChecked);
            Editor().btOK_Click();
        });
        Selector().btNew_Click();
    });
    editing::clPlaylist(edit, sr::testing::TestSettings(), playlists, 0);
    const std::vector<std::string> ids = editing::PlaylistIds(playlists);
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_EQ(Value("QW34ER", "List"), "Test>4:Test>2");
    EXPECT_EQ(Value(ids.back(), "Name"), "Weekend");
    EXPECT_EQ(Value(ids.back(), "Automix"), "1");
}

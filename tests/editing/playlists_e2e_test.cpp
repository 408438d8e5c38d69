// The real player under Xvfb with playlists switched on in sr.ini: an empty button's menu opens the
// selector, New opens the editor, two jingles are added through the search window, and Save and close
// writes playlist.ini and turns the button into a button of the playlist; a jingle's "Add to a playlist"
// picks that playlist in the selector and the saved list ends with the jingle, now locked. With the
// switch off no playlist file is made and the empty button's menu starts with "Load a jingle".
#include "tests/support/e2e/e2e_harness.h"

#include <QSettings>
#include <QTemporaryDir>

using namespace sr::e2e;

namespace {

const char* const kPalette = "[Morning]\r\nPath_1=one.wav\r\nPath_2=two.wav\r\nPath_4=four.wav\r\n";

QString settings(bool playlists) {
    return QString("[Settings]\r\nPaletteIndex=Morning\r\nConfirmExit=0\r\nCheckUpdate=0\r\nAutoSave=0\r\n") +
           (playlists ? "PlaylistsEnabled=1\r\n" : "");
}

bool prepareFolder(const QString& folder, bool playlists) {
    if (!Player::prepare(folder) ||
        !writeFiles(folder, {{"palette.ini", kPalette}, {"sr.ini", settings(playlists).toUtf8()}}))
        return false;
    for (const char* name : {"one", "two", "four"})
        run("/usr/bin/sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", folder + "/" + name + ".wav",
                             "synth", "2", "sine", "440", "vol", "0.3"});
    return QFileInfo::exists(folder + "/four.wav");
}

// The player with the palette's buttons shown.
bool startWithPalette(Player& player, const QString& folder) {
    if (!player.start(folder))
        return false;
    return waitFor(30000, [&] {
        const QMap<QString, Control> c = player.controls();
        return c.contains("b_jingle(0)") && c.value("b_jingle(4)").name.startsWith("four");
    });
}

// Opens a button's context menu and runs its `downs`-th entry.
void menuEntry(Player& player, const QString& button, int downs) {
    ASSERT_TRUE(player.click("description", button, 3));
    ASSERT_TRUE(waitFor(10000, [&] { return player.otherWindow().has_value(); })) << "no menu opened";
    for (int i = 0; i < downs; ++i)
        player.key("Down");
    player.key("Return");
}

QString playlistFile(const QString& folder) {
    QFile f(folder + "/playlist.ini");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Adds the jingle `entry` ("caption (button)") of palette Morning through the search window.
void addThroughSearch(Player& player, const QString& entry, bool first) {
    ASSERT_TRUE(player.click("description", "btAdd", 1, "Edit a playlist"));
    ASSERT_TRUE(waitFor(15000, [&] { return player.showing("lstPalRes"); })) << "no search window";
    if (first) {
        // "O" on the on-screen keys finds every jingle of the palette.
        ASSERT_TRUE(player.click("name", "O", 1, "Search a jingle"));
        ASSERT_TRUE(waitFor(15000, [&] {
            return player.centre("item", "Morning", "Search a jingle").has_value();
        })) << "the search found no palette";
        ASSERT_TRUE(player.click("item", "Morning", 1, "Search a jingle"));
    }
    const bool listed =
        waitFor(15000, [&] { return player.centre("item", entry, "Search a jingle").has_value(); });
    if (!listed)
        saveScreenshot(player.display(), artefact("playlists_e2e_search_failed.png"));
    ASSERT_TRUE(listed) << "the palette's jingles were not listed: "
                        << player.children("lstJingRes").join('|').toStdString();
    ASSERT_TRUE(player.click("item", entry, 1, "Search a jingle"));
    ASSERT_TRUE(waitFor(15000, [&] { return !player.showing("lstPalRes"); })) << "the search stayed open";
}

} // namespace

TEST(PlaylistsEndToEnd, APlaylistIsCreatedSavedAndPickedWithTheSwitchOn) {
    if (!Player::available() || !tool("/usr/bin/sox") || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool, sox and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(prepareFolder(folder, true));
    Player player;
    ASSERT_TRUE(startWithPalette(player, folder)) << "the palette never showed: " << player.treeOutput();
    ASSERT_TRUE(waitFor(10000, [&] { return QFileInfo::exists(folder + "/playlist.ini"); }));

    // An empty button's first menu entry, "Create/Load a playlist", opens the selector: New.
    menuEntry(player, "b_jingle(0)", 1);
    ASSERT_TRUE(waitFor(15000, [&] { return player.showing("lblLegend"); })) << "no selector";
    stillScreen(player);
    EXPECT_TRUE(saveScreenshot(player.display(), artefact("playlists_e2e_selector_new.png")));
    ASSERT_TRUE(player.click("description", "btNew", 1, "Select a playlist"));
    ASSERT_TRUE(waitFor(15000, [&] { return player.showing("txtPL"); })) << "no editor";
    ASSERT_TRUE(player.click("description", "txtPL", 1, "Edit a playlist"));
    player.xdotool({"type", "--delay", "50", "Morning show"});
    ASSERT_TRUE(waitFor(10000, [&] { return player.text("txtPL") == "Morning show"; }))
        << player.text("txtPL").toStdString();

    addThroughSearch(player, "one (1)", true);
    addThroughSearch(player, "two (2)", false);
    ASSERT_TRUE(waitFor(10000, [&] { return player.children("lstPlaylist").size() == 2; }))
        << player.children("lstPlaylist").join('|').toStdString();
    EXPECT_EQ(player.children("lstPlaylist"), (QStringList{"Morning > one (1)", "Morning > two (2)"}));
    stillScreen(player);
    EXPECT_TRUE(saveScreenshot(player.display(), artefact("playlists_e2e_editor.png")));

    ASSERT_TRUE(player.click("description", "btOK", 1, "Edit a playlist"));
    ASSERT_TRUE(waitFor(15000, [&] { return playlistFile(folder).contains("List="); }))
        << "playlist.ini was not written";
    const QString written = playlistFile(folder);
    EXPECT_TRUE(written.contains("Name=Morning show")) << written.toStdString();
    EXPECT_TRUE(written.contains("List=Morning>1:Morning>2")) << written.toStdString();
    ASSERT_TRUE(waitFor(10000, [&] { return player.text("b_jingle(0)") == "Morning show"; }))
        << "the button does not stand for the playlist: " << player.text("b_jingle(0)").toStdString();
    EXPECT_TRUE(player.showing("picPlaylist(0)")) << "no playlist marker";

    // A jingle's "Add to a playlist" (after its nine mode, effects, colour and announcement entries):
    // the selector lists the playlist; the pick appends the jingle, and Save and close stores it last.
    menuEntry(player, "b_jingle(4)", 10);
    ASSERT_TRUE(waitFor(15000, [&] { return player.centre("item", "Morning show").has_value(); }))
        << "the selector does not list the playlist";
    stillScreen(player);
    EXPECT_TRUE(saveScreenshot(player.display(), artefact("playlists_e2e_selector.png")));
    ASSERT_TRUE(player.click("item", "Morning show"));
    ASSERT_TRUE(waitFor(15000, [&] { return player.children("lstPlaylist").size() == 3; }))
        << player.children("lstPlaylist").join('|').toStdString();
    EXPECT_EQ(player.selected("lstPlaylist"), QStringList{"Morning > four (4)"});
    stillScreen(player);
    EXPECT_TRUE(saveScreenshot(player.display(), artefact("playlists_e2e_editor_added.png")));
    ASSERT_TRUE(player.click("description", "btOK", 1, "Edit a playlist"));
    ASSERT_TRUE(waitFor(15000, [&] {
        return playlistFile(folder).contains("List=Morning>1:Morning>2:Morning>4");
    })) << playlistFile(folder).toStdString();
    ASSERT_TRUE(waitFor(10000, [&] { return player.showing("picPlaylist(4)"); }))
        << "the jingle is not locked";
    EXPECT_EQ(player.text("lblPlaylist(4)"), "K");
}

TEST(PlaylistsEndToEnd, WithTheSwitchOffNothingOfPlaylistsShows) {
    if (!Player::available() || !tool("/usr/bin/sox") || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool, sox and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(prepareFolder(folder, false));
    Player player;
    ASSERT_TRUE(startWithPalette(player, folder)) << "the palette never showed: " << player.treeOutput();
    // The empty button's first entry is "Load a jingle": its file dialog opens, no selector.
    menuEntry(player, "b_jingle(0)", 1);
    ASSERT_TRUE(waitFor(15000, [&] { return player.otherWindow().has_value(); })) << "no file dialog";
    EXPECT_TRUE(holds(1000, [&] { return !player.showing("lblLegend"); })) << "the playlist selector opened";
    player.key("Escape");
    EXPECT_FALSE(QFileInfo::exists(folder + "/playlist.ini"));
    for (const QString& f : QDir(folder).entryList({"playlist*"}))
        ADD_FAILURE() << "made " << f.toStdString();
    for (int slot : {0, 1, 2, 4})
        EXPECT_FALSE(player.showing(QString("picPlaylist(%1)").arg(slot)));
}

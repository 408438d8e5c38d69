// The real player under Xvfb with openbox, edited as a presenter would, read back from palette.ini: the
// Delete key clears the button clicked last, New with the autosave never writes over the palette open
// before it, a cut on one palette pasted on another keeps the target's own buttons, and unsaved changes
// are asked about at Exit (Cancel keeps the player open) and saved at a session end; an accented letter
// typed into the search shows folded and finds its matches.
#include <QTemporaryDir>

#include "tests/support/e2e/e2e_harness.h"
#include "tests/support/wav_file.h"

using namespace sr::e2e;

namespace {

// The keys of one section of an INI file, by name.
QMap<QString, QString> sectionKeys(const QString& path, const QString& section) {
    QMap<QString, QString> keys;
    bool in = false;
    for (const QString& line : fileText(path).split('\n')) {
        const QString t = line.trimmed();
        if (t.startsWith('[') && t.endsWith(']'))
            in = t.mid(1, t.size() - 2).compare(section, Qt::CaseInsensitive) == 0;
        else if (in && t.contains('='))
            keys.insert(t.section('=', 0, 0), t.section('=', 1));
    }
    return keys;
}

// The button paths of a section, by key ("Path_3" -> file).
QMap<QString, QString> paths(const QString& path, const QString& section) {
    QMap<QString, QString> out;
    const QMap<QString, QString> keys = sectionKeys(path, section);
    for (auto it = keys.begin(); it != keys.end(); ++it)
        if (it.key().startsWith("Path_"))
            out.insert(it.key(), it.value());
    return out;
}

// Short tones named after their jingles, in the program folder; an accent, "&" and "$" among the names.
const QStringList kNames{"alpha intro", "bravo",   "charlie", "delta",
                         "écho & co",   "foxtrot", "golf $1", "hotel"};

// A program folder with the palettes given (section -> file names of slots 0, 1, ...) and the settings.
bool makeFolder(const QString& folder, const QList<std::pair<QString, QStringList>>& palettes,
                const QString& settings) {
    if (!Player::prepare(folder))
        return false;
    QByteArray ini;
    for (const auto& [name, files] : palettes) {
        ini += "[" + name.toUtf8() + "]\r\n";
        for (int i = 0; i < files.size(); ++i) {
            sr::test::WriteToneWav((folder + "/" + files[i] + ".wav").toStdString(), 3, 440 + 40 * i, 0.3);
            ini += "Path_" + QByteArray::number(i) + "=" + files[i].toUtf8() + ".wav\r\n";
        }
    }
    return writeFiles(folder,
                      {{"palette.ini", ini},
                       {"sr.ini", "[Settings]\r\nCheckUpdate=0\r\nConfirmExit=0\r\n" + settings.toUtf8()}});
}

// Waits for a question's button of that caption and clicks it.
bool answer(Player& player, const QString& button) {
    if (!waitFor(15000, [&] { return player.centre("name", button).has_value(); }))
        return false;
    return player.click("name", button);
}

bool captionShows(Player& player, int slot, const QString& start) {
    return waitFor(15000, [&] { return player.text(QString("b_jingle(%1)").arg(slot)).startsWith(start); });
}

} // namespace

TEST(EditsEndToEnd, DeleteClearsTheButtonClickedLast) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path(), ini = folder + "/palette.ini";
    ASSERT_TRUE(makeFolder(folder, {{"Morning", kNames}}, "PaletteIndex=Morning\r\nAutoSave=1\r\n"));
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(captionShows(player, 7, "hotel"));

    for (int slot : {7, 4}) {
        ASSERT_TRUE(player.click("description", QString("b_jingle(%1)").arg(slot)));
        QThread::msleep(300);
        player.key("Delete");
        ASSERT_TRUE(answer(player, "Yes")) << "no question after Delete on slot " << slot;
        player.key("Escape");
        EXPECT_TRUE(
            waitFor(15000, [&] { return !paths(ini, "Morning").contains(QString("Path_%1").arg(slot)); }))
            << "slot " << slot << " was not removed";
    }
    const QMap<QString, QString> left = paths(ini, "Morning");
    EXPECT_EQ(left.keys(), (QStringList{"Path_0", "Path_1", "Path_2", "Path_3", "Path_5", "Path_6"}));
    EXPECT_EQ(left.value("Path_0"), "alpha intro.wav");
    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(20000));
}

TEST(EditsEndToEnd, NewWithTheAutosaveLeavesThePaletteOpenBeforeAndAsksForAName) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir, elsewhere;
    const QString folder = dir.path(), ini = folder + "/palette.ini";
    ASSERT_TRUE(
        makeFolder(folder, {{"Morning", kNames.mid(0, 7)}}, "PaletteIndex=Morning\r\nAutoSave=1\r\n"));
    const QString tone = elsewhere.path() + "/new ident.wav";
    sr::test::WriteToneWav(tone.toStdString(), 2, 523, 0.5);
    const QMap<QString, QString> morning = paths(ini, "Morning");
    ASSERT_EQ(morning.size(), 7);

    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(captionShows(player, 6, "golf"));
    ASSERT_TRUE(player.click("description", "btNew"));
    ASSERT_TRUE(answer(player, "Yes"));
    ASSERT_TRUE(waitFor(5000, [&] { return player.text("b_jingle(0)") == "Button 0"; }));
    ASSERT_TRUE(player.click("description", "ckAssign"));
    ASSERT_TRUE(waitFor(5000, [&] { return player.checked("ckAssign") == true; }))
        << "assign mode never came on";
    ASSERT_TRUE(player.click("description", "b_jingle(0)"));
    ASSERT_TRUE(answerFileDialog(player, "Choose the jingle for this button", tone));
    ASSERT_TRUE(captionShows(player, 0, "new ident"));

    // The autosave has no name to write under: it asks for one and leaves Morning alone.
    ASSERT_TRUE(waitFor(15000, [&] { return player.showing("txtSave"); })) << "no name asked for";
    EXPECT_EQ(paths(ini, "Morning"), morning);
    player.xdotool({"type", "Evening"});
    player.key("Return");
    EXPECT_TRUE(waitFor(10000, [&] { return paths(ini, "Evening").size() == 1; }));
    EXPECT_TRUE(paths(ini, "Evening").value("Path_0").endsWith("new ident.wav"));
    EXPECT_EQ(paths(ini, "Morning"), morning);
    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(20000));
    EXPECT_EQ(paths(ini, "Morning"), morning);
}

TEST(EditsEndToEnd, ACutPastedOnAnotherPaletteKeepsThatPalettesOwnButtons) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path(), ini = folder + "/palette.ini";
    ASSERT_TRUE(makeFolder(folder, {{"One", {"one first", "one second"}}, {"Two", {"two own"}}},
                           "PaletteIndex=One\r\nAutoSave=0\r\nLoopLstPal=0\r\n"));
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(captionShows(player, 1, "one second"));

    // Ctrl held from the cut to the paste, as the cut lives only while it is held.
    player.xdotool({"keydown", "ctrl"});
    QThread::msleep(300);
    ASSERT_TRUE(player.click("description", "b_jingle(0)"));
    QThread::msleep(300);
    player.key("Next");
    ASSERT_TRUE(waitFor(10000, [&] { return player.text("txtDisPal") == "Two"; }));
    ASSERT_TRUE(captionShows(player, 0, "two own"));
    ASSERT_TRUE(player.click("description", "b_jingle(1)"));
    QThread::msleep(300);
    player.xdotool({"keyup", "ctrl"});
    ASSERT_TRUE(captionShows(player, 1, "one first"));
    EXPECT_TRUE(player.text("b_jingle(0)").startsWith("two own"))
        << "the target's own button went: " << player.text("b_jingle(0)").toStdString();

    ASSERT_TRUE(player.click("description", "btSave"));
    ASSERT_TRUE(waitFor(5000, [&] { return player.showing("txtSave"); }));
    ASSERT_TRUE(player.click("description", "btSave"));
    EXPECT_TRUE(waitFor(10000, [&] { return paths(ini, "Two").size() == 2; })) << fileText(ini).toStdString();
    const QMap<QString, QString> two = paths(ini, "Two");
    EXPECT_EQ(two.value("Path_0"), "two own.wav");
    EXPECT_EQ(two.value("Path_1"), "one first.wav");
    // The cut takes the jingle off the palette it came from.
    EXPECT_EQ(paths(ini, "One").keys(), QStringList{"Path_1"});
    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(20000));
}

TEST(EditsEndToEnd, UnsavedChangesAreAskedAboutAtExitAndSavedAtASessionEnd) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path(), ini = folder + "/palette.ini";
    ASSERT_TRUE(
        makeFolder(folder, {{"Morning", kNames.mid(0, 3)}}, "PaletteIndex=Morning\r\nAutoSave=0\r\n"));
    auto removeSlot = [&](Player& player, int slot) {
        ASSERT_TRUE(player.click("description", QString("b_jingle(%1)").arg(slot)));
        QThread::msleep(300);
        player.key("Delete");
        ASSERT_TRUE(answer(player, "Yes"));
        player.key("Escape");
        // Emptied, the button is named by its number again, as at start.
        ASSERT_TRUE(waitFor(
            30000,
            [&] { return player.text(QString("b_jingle(%1)").arg(slot)) == QString("Button %1").arg(slot); }))
            << "caption: " << player.text(QString("b_jingle(%1)").arg(slot)).toStdString();
    };
    {
        Player player;
        ASSERT_TRUE(player.start(folder)) << "the main window never showed";
        ASSERT_TRUE(captionShows(player, 2, "charlie"));
        removeSlot(player, 2);
        EXPECT_TRUE(paths(ini, "Morning").contains("Path_2")) << "saved with the autosave off";

        // Cancel keeps the player open and the change unsaved; Yes saves it and ends.
        ASSERT_TRUE(player.click("description", "btExit"));
        ASSERT_TRUE(answer(player, "Cancel")) << "no question at Exit with unsaved changes";
        EXPECT_FALSE(player.app().waitForFinished(2000)) << "Cancel ended the player";
        EXPECT_TRUE(player.showing("btExit"));
        EXPECT_TRUE(paths(ini, "Morning").contains("Path_2"));
        ASSERT_TRUE(player.click("description", "btExit"));
        ASSERT_TRUE(answer(player, "Yes"));
        ASSERT_TRUE(player.app().waitForFinished(20000)) << "Yes did not end the player";
        EXPECT_EQ(paths(ini, "Morning").keys(), (QStringList{"Path_0", "Path_1"}));
    }
    {
        // A session end: nobody answers, the change is saved.
        Player player;
        ASSERT_TRUE(player.start(folder)) << "the main window never showed";
        ASSERT_TRUE(captionShows(player, 1, "bravo"));
        removeSlot(player, 1);
        player.app().terminate();
        ASSERT_TRUE(player.app().waitForFinished(20000)) << "SIGTERM did not end the player";
        EXPECT_EQ(paths(ini, "Morning").keys(), QStringList{"Path_0"});
    }
    {
        // No ends without saving.
        Player player;
        ASSERT_TRUE(player.start(folder)) << "the main window never showed";
        ASSERT_TRUE(captionShows(player, 0, "alpha"));
        removeSlot(player, 0);
        ASSERT_TRUE(player.click("description", "btExit"));
        ASSERT_TRUE(answer(player, "No"));
        ASSERT_TRUE(player.app().waitForFinished(20000)) << "No did not end the player";
        EXPECT_EQ(paths(ini, "Morning").keys(), QStringList{"Path_0"});
    }
}

TEST(EditsEndToEnd, AnAccentedLetterTypedInTheSearchIsFoldedAndFindsItsMatches) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(makeFolder(folder,
                           {{"Morning", {"Éclair"}}, {"Evening", {"drums", "eclair2"}}, {"Night", {"drums"}}},
                           "PaletteIndex=Night\r\n"));
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(captionShows(player, 0, "drums"));
    player.key("F3");
    ASSERT_TRUE(waitFor(10000, [&] { return player.showing("txtJSearch"); })) << "no search window";
    ASSERT_TRUE(player.click("description", "txtJSearch"));
    QThread::msleep(500);
    player.xdotool({"type", "--delay", "100", QString::fromUtf8("é")});
    EXPECT_TRUE(waitFor(10000, [&] { return player.text("txtJSearch") == "E"; }))
        << "the box shows \"" << player.text("txtJSearch").toStdString() << "\"";
    EXPECT_TRUE(waitFor(10000, [&] {
        return player.children("lstPalRes") == QStringList{"Evening", "Morning"};
    })) << player.children("lstPalRes").join(',').toStdString();
    player.xdotool({"type", "--delay", "100", "clair"});
    EXPECT_TRUE(waitFor(10000, [&] { return player.text("txtJSearch") == "ECLAIR"; }));
    EXPECT_TRUE(waitFor(10000, [&] {
        return player.children("lstPalRes") == QStringList{"Evening", "Morning"};
    }));
    saveScreenshot(player.display(), artefact("edits_e2e_search.png"));
    player.key("Escape");
    ASSERT_TRUE(waitFor(10000, [&] { return !player.showing("txtJSearch"); }));
    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(20000));
}

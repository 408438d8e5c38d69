// The real player under Xvfb with openbox, edited as a presenter would, read back from palette.ini: the
// Delete key clears the button clicked last, New with the autosave never writes over the palette open
// before it, a cut on one palette pasted on another keeps the target's own buttons, and unsaved changes
// are asked about at Exit (Cancel keeps the player open) and saved at a session end; an accented letter
// typed into the search shows folded and finds its matches. Nothing set up is lost: settings beside
// another section, trimmed preset files, a refused palette name (said why), an unnamed palette at Exit,
// a palette switch with unsaved edits, an edit followed by a late render period, cuts and pastes across
// palettes with Ctrl held, a renamed file that other buttons play, the red of a button that cannot be
// read as audio through a tool armed and put away.
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <csignal>
#include <functional>

#include "tests/support/e2e/e2e_harness.h"
#include "tests/support/wav_file.h"

using namespace sr::e2e;

namespace {

// The keys of one section of an INI file, by name.
QMap<QString, QString> sectionKeys(const QString& path, const QString& section) {
    // A section that is not there gives an empty map, and two sections of the same name are read
    // as one. A key written twice keeps its last value, because QMap::insert replaces, so doubled
    // lines can't be seen here; repeatedKeys looks for those.
    QMap<QString, QString> keys;
    bool in = false;
    for (const QString& line : fileText(path).split('\n')) {
        // Splitting at the line feed leaves the carriage return of a CRLF line in place. Without
        // the trim a header would not end in "]" and the values would carry a stray character into
        // the comparisons.
        const QString t = line.trimmed();
        // Each header sets the flag afresh, so the next section's header ends the one being read,
        // and lines above the first header are left out. Section names match in either case, keys
        // keep theirs. The value is all that follows the first "=", so "a=b=c" gives "b=c" under
        // "a".
        if (t.startsWith('[') && t.endsWith(']'))
            in = t.mid(1, t.size() - 2).compare(section, Qt::CaseInsensitive) == 0;
        else if (in && t.contains('='))
            keys.insert(t.section('=', 0, 0), t.section('=', 1));
    }
    return keys;
}

// The button paths of a section, by key ("Path_3" -> file).
QMap<QString, QString> paths(const QString& path, const QString& section) {
    // The map is ordered by key as text, so "Path_10" would come before "Path_2". The lists that
    // the tests compare with keys() stay in slot order because their slots have one digit.
    QMap<QString, QString> out;
    // The map is kept in a variable so that begin() and end() belong to the same object; calling
    // sectionKeys twice in the loop header would pair iterators of two maps.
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
    // The folder has to be prepared before any file goes into it; a failure there is passed on as
    // false, for the caller's ASSERT_TRUE to stop the test.
    if (!Player::prepare(folder))
        return false;
    // Both files are built with CRLF line ends. The sections are written in the order of the list,
    // which need not be the order in which PgDn and PgUp go through them.
    QByteArray ini;
    for (const auto& [name, files] : palettes) {
        ini += "[" + name.toUtf8() + "]\r\n";
        for (int i = 0; i < files.size(); ++i) {
            // The tone follows the slot: slot 0 gets 440, slot 2 gets 440 + 40 * 2 = 520. A name
            // used in several places is one file, written again each time, so the last slot that
            // names it decides its tone.
            sr::test::WriteToneWav((folder + "/" + files[i] + ".wav").toStdString(), 3, 440 + 40 * i, 0.3);
            // The path is the bare file name with no folder, which is why the tests look for
            // values such as "two own.wav".
            ini += "Path_" + QByteArray::number(i) + "=" + files[i].toUtf8() + ".wav\r\n";
        }
    }
    // The caller's settings are added below the two fixed keys under the same header, so they must
    // be whole "Key=value" lines, each with its CRLF. ConfirmExit=0 lets the tests treat a
    // question at Exit as one about unsaved changes.
    return writeFiles(folder,
                      {{"palette.ini", ini},
                       {"sr.ini", "[Settings]\r\nCheckUpdate=0\r\nConfirmExit=0\r\n" + settings.toUtf8()}});
}

// Waits for a question's button of that caption and clicks it.
bool answer(Player& player, const QString& button) {
    // The button is looked up by its caption and not by its program name, as a question's buttons
    // are known here by what they say. False means that no such button came up within 15 seconds,
    // which the tests report as a missing question.
    if (!waitFor(15000, [&] { return player.centre("name", button).has_value(); }))
        return false;
    return player.click("name", button);
}

// A tone outside the program folder, for the assign tool's file dialog.
QString outsideTone(const QTemporaryDir& elsewhere) {
    // The path is absolute and lies outside the program folder, so the tests compare the end of
    // the stored value and not the whole of it.
    QString tone = elsewhere.path() + "/new ident.wav";
    // The file goes when the caller's temporary folder goes, so that object has to stay alive as
    // long as the player may read the tone.
    sr::test::WriteToneWav(tone.toStdString(), 2, 523, 0.5);
    return tone;
}

// Waits until a button's caption begins with the given text, and so also until a palette has been
// loaded, which happens after the window shows. The beginning is enough: "golf" is met by "golf
// $1". An empty text would be met by any caption, so callers pass the start of a real name.
bool captionShows(Player& player, int slot, const QString& start) {
    return waitFor(15000, [&] { return player.text(QString("b_jingle(%1)").arg(slot)).startsWith(start); });
}

// A Ctrl+click has taken its cut: the display asks for the target.
bool cutTaken(Player& player) {
    // The tests wait for this prompt before they send PgDn or PgUp; a key sent earlier could
    // change the palette before the cut was taken.
    return waitFor(5000, [&] { return player.text("lblDispMessage") == "Click the target button"; });
}

// The pixels of a jingle button that are plainly red, in a look at the screen.
int redPixels(const Player& player, int slot) {
    // The button's place and the picture are fetched one after the other, so the window should be
    // at rest when this is called. If either is missing the result is -1, which tells a failed
    // look from a button without red, 0.
    const auto area = player.area("description", QString("b_jingle(%1)").arg(slot));
    const QImage shot = screenshot(player.display());
    if (!area || shot.isNull())
        return -1;
    // Cutting the button's area to the picture keeps pixel() within its bounds. QRect's right()
    // and bottom() are the last column and row inside, hence the "<=" in both loops; an empty
    // overlap runs neither and gives 0.
    const QRect r = area->intersected(shot.rect());
    int red = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            // Green and blue must be low as well as red high, so white text or an orange such as
            // (255, 165, 0) does not count, while (200, 40, 40) does. The comparison adds 1 or 0.
            const QRgb c = shot.pixel(x, y);
            red += qRed(c) > 160 && qGreen(c) < 90 && qBlue(c) < 90;
        }
    return red;
}

} // namespace

// Removes two jingles in turn and reads the result from palette.ini. With AutoSave=1 no Save is
// pressed, so the file itself shows which button Delete took. The second round proves that Delete
// follows the latest click and does not stay with the first button.
TEST(EditsEndToEnd, DeleteClearsTheButtonClickedLast) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    // The folder is declared before the player. Locals are destroyed in reverse order, so the
    // player object goes first and the folder is removed after it.
    QTemporaryDir dir;
    const QString folder = dir.path(), ini = folder + "/palette.ini";
    ASSERT_TRUE(makeFolder(folder, {{"Morning", kNames}}, "PaletteIndex=Morning\r\nAutoSave=1\r\n"));
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    // The last filled slot is the one waited for, so that the palette is up before the first
    // click.
    ASSERT_TRUE(captionShows(player, 7, "hotel"));

    for (int slot : {7, 4}) {
        // The click comes first in each round because it picks the button that Delete will act on.
        ASSERT_TRUE(player.clickHeard(folder, QString("b_jingle(%1)").arg(slot)));
        player.key("Delete");
        ASSERT_TRUE(answer(player, "Yes")) << "no question after Delete on slot " << slot;
        player.key("Escape");
        // The autosave writes at a time of its own, so the file is polled until the slot's key is
        // gone instead of being read once.
        EXPECT_TRUE(
            waitFor(15000, [&] { return !paths(ini, "Morning").contains(QString("Path_%1").arg(slot)); }))
            << "slot " << slot << " was not removed";
    }
    const QMap<QString, QString> left = paths(ini, "Morning");
    // Of the eight slots 4 and 7 are gone and the others keep their numbers: nothing moves up to
    // fill the gap at 4.
    EXPECT_EQ(left.keys(), (QStringList{"Path_0", "Path_1", "Path_2", "Path_3", "Path_5", "Path_6"}));
    EXPECT_EQ(left.value("Path_0"), "alpha intro.wav");
    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(20000));
}

// Starts a new palette while a saved one is open and gives it one jingle, so that the autosave has
// something to write but no name for it. Morning is compared with its first state three times:
// when the name is asked for, after the new palette is stored, and after Exit.
TEST(EditsEndToEnd, NewWithTheAutosaveLeavesThePaletteOpenBeforeAndAsksForAName) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir, elsewhere;
    const QString folder = dir.path(), ini = folder + "/palette.ini";
    ASSERT_TRUE(
        makeFolder(folder, {{"Morning", kNames.mid(0, 7)}}, "PaletteIndex=Morning\r\nAutoSave=1\r\n"));
    const QString tone = outsideTone(elsewhere);
    // Taken before the player starts, so it holds what the test itself wrote.
    const QMap<QString, QString> morning = paths(ini, "Morning");
    // Makes sure that the reference is not empty; two empty maps would compare equal and the later
    // checks would prove nothing.
    ASSERT_EQ(morning.size(), 7);

    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(captionShows(player, 6, "golf"));
    ASSERT_TRUE(player.click("description", "btNew"));
    ASSERT_TRUE(answer(player, "Yes"));
    // "Button 0" is the caption of an empty slot, so this waits until New has cleared the grid.
    ASSERT_TRUE(waitFor(5000, [&] { return player.text("b_jingle(0)") == "Button 0"; }));
    ASSERT_TRUE(player.click("description", "ckAssign"));
    // The click on the button must not come before the tool is on: it is the armed tool that makes
    // the click open the file dialog.
    ASSERT_TRUE(waitFor(5000, [&] { return player.checked("ckAssign") == true; }))
        << "assign mode never came on";
    ASSERT_TRUE(player.click("description", "b_jingle(0)"));
    ASSERT_TRUE(answerFileDialog(player, "Choose the jingle for this button", tone));
    ASSERT_TRUE(captionShows(player, 0, "new ident"));

    // The autosave has no name to write under: it asks for one and leaves Morning alone.
    ASSERT_TRUE(waitFor(15000, [&] { return player.showing("txtSave"); })) << "no name asked for";
    // Read while the name box is open, when the edit exists but has no section to go to.
    EXPECT_EQ(paths(ini, "Morning"), morning);
    // The text is typed without a click on the box, so the box has to hold the keyboard focus when
    // it opens.
    player.xdotool({"type", "Evening"});
    player.key("Return");
    // One path is expected: the new palette holds the assigned jingle and nothing carried over
    // from Morning's seven.
    EXPECT_TRUE(waitFor(10000, [&] { return paths(ini, "Evening").size() == 1; }));
    EXPECT_TRUE(paths(ini, "Evening").value("Path_0").endsWith("new ident.wav"));
    EXPECT_EQ(paths(ini, "Morning"), morning);
    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(20000));
    // Read once more after the end of the program, since closing is another moment at which the
    // files may be written.
    EXPECT_EQ(paths(ini, "Morning"), morning);
}

// Moves a jingle from slot 0 of One to the free slot 1 of Two, then checks both the grid and the
// file. Two has a button of its own at slot 0, the slot that the cut came from, so a paste that
// brought more than the one jingle along would overwrite it.
TEST(EditsEndToEnd, ACutPastedOnAnotherPaletteKeepsThatPalettesOwnButtons) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path(), ini = folder + "/palette.ini";
    // With AutoSave=0 the edit on Two is written by the Save further down. One has a second jingle
    // so that its section still has a key to find after the cut.
    ASSERT_TRUE(makeFolder(folder, {{"One", {"one first", "one second"}}, {"Two", {"two own"}}},
                           "PaletteIndex=One\r\nAutoSave=0\r\nLoopLstPal=0\r\n"));
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(captionShows(player, 1, "one second"));

    // Ctrl held from the cut to the paste, as the cut lives only while it is held.
    ASSERT_TRUE(player.holdKey("ctrl"));
    ASSERT_TRUE(player.click("description", "b_jingle(0)"));
    ASSERT_TRUE(cutTaken(player));
    // Next and Prior are X's names for the PgDn and PgUp keys.
    player.key("Next");
    // The palette's name and its first caption are both waited for, so the paste is not clicked
    // while One's buttons are still on the grid.
    ASSERT_TRUE(waitFor(10000, [&] { return player.text("txtDisPal") == "Two"; }));
    ASSERT_TRUE(captionShows(player, 0, "two own"));
    ASSERT_TRUE(player.click("description", "b_jingle(1)"));
    ASSERT_TRUE(captionShows(player, 1, "one first"));
    player.xdotool({"keyup", "ctrl"});
    EXPECT_TRUE(player.text("b_jingle(0)").startsWith("two own"))
        << "the target's own button went: " << player.text("b_jingle(0)").toStdString();

    // The first click on Save opens the name box and the second accepts the name already in it, so
    // the palette is stored under its own name, Two.
    ASSERT_TRUE(player.click("description", "btSave"));
    ASSERT_TRUE(waitFor(5000, [&] { return player.showing("txtSave"); }));
    ASSERT_TRUE(player.click("description", "btSave"));
    EXPECT_TRUE(waitFor(10000, [&] { return paths(ini, "Two").size() == 2; })) << fileText(ini).toStdString();
    // The pasted jingle is expected at the slot that was clicked, 1, and not at slot 0 from which
    // it was cut.
    const QMap<QString, QString> two = paths(ini, "Two");
    EXPECT_EQ(two.value("Path_0"), "two own.wav");
    EXPECT_EQ(two.value("Path_1"), "one first.wav");
    // The cut takes the jingle off the palette it came from.
    EXPECT_EQ(paths(ini, "One").keys(), QStringList{"Path_1"});
    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(20000));
}

// Runs the player three times on one folder, each run going on from the file the last one left:
// slots 0, 1, 2 become 0, 1 after Yes, then 0 after SIGTERM, and stay at 0 after No. The order of
// the blocks therefore matters, as each waits for a jingle that must still be there.
TEST(EditsEndToEnd, UnsavedChangesAreAskedAboutAtExitAndSavedAtASessionEnd) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path(), ini = folder + "/palette.ini";
    ASSERT_TRUE(
        makeFolder(folder, {{"Morning", kNames.mid(0, 3)}}, "PaletteIndex=Morning\r\nAutoSave=0\r\n"));
    // A failed ASSERT in this lambda leaves the lambda and not the test, which then goes on with
    // its next line. ASSERT needs a function that returns nothing, so success can't be reported as
    // a bool.
    auto removeSlot = [&](Player& player, int slot) {
        ASSERT_TRUE(player.clickHeard(folder, QString("b_jingle(%1)").arg(slot)));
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
        // Each block has its own player, gone at the closing brace, so the next start reads the
        // files afresh.
        Player player;
        ASSERT_TRUE(player.start(folder)) << "the main window never showed";
        ASSERT_TRUE(captionShows(player, 2, "charlie"));
        removeSlot(player, 2);
        EXPECT_TRUE(paths(ini, "Morning").contains("Path_2")) << "saved with the autosave off";

        // Cancel keeps the player open and the change unsaved; Yes saves it and ends.
        ASSERT_TRUE(player.click("description", "btExit"));
        // Cancel is answered first because the same run then has to show that the edit survived it
        // and that a second Exit asks again.
        ASSERT_TRUE(answer(player, "Cancel")) << "no question at Exit with unsaved changes";
        // False is the wanted result: waitForFinished gives up after two seconds with the program
        // still running.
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
        // QProcess::terminate sends SIGTERM on Linux. No question is answered after it, so a
        // player that put one up would run into the 20 second limit below.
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
        // The removal was seen on the grid but must not reach the file: slot 0 is still stored.
        EXPECT_EQ(paths(ini, "Morning").keys(), QStringList{"Path_0"});
    }
}

// Types into the search by keyboard and by the on-screen keys and follows the text in the box,
// which grows from E to ECLAIR to ECLAIRABC, together with the list of palettes found.
TEST(EditsEndToEnd, AnAccentedLetterTypedInTheSearchIsFoldedAndFindsItsMatches) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    // Night, the palette that is open, has no match, so the results must come from the other two.
    // Morning has no "e" in its own name and can be found only by its jingle, which is stored with
    // the accent, while Evening's is stored without one.
    ASSERT_TRUE(makeFolder(folder,
                           {{"Morning", {"Éclair"}}, {"Evening", {"drums", "eclair2"}}, {"Night", {"drums"}}},
                           "PaletteIndex=Night\r\n"));
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(captionShows(player, 0, "drums"));
    player.key("F3");
    ASSERT_TRUE(waitFor(10000, [&] { return player.showing("txtJSearch"); })) << "no search window";
    ASSERT_TRUE(player.click("description", "txtJSearch"));
    // xdotool types into whatever has the focus, so letters sent before the box has it would be
    // lost or act as keys of another window.
    ASSERT_TRUE(waitFor(10000, [&] { return player.focused() == "txtJSearch"; }))
        << "the box never had the focus";
    // The letter typed is small and accented, the one expected is a plain capital: both the accent
    // and the case are folded in the box itself.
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
    // The on-screen keys add at the end and leave the caret there for the next letter typed.
    for (const char* letter : {"A", "B"}) {
        // Read before the click, as the expected text is built on it: ECLAIR, then ECLAIRA, then
        // ECLAIRAB.
        const QString was = player.text("txtJSearch");
        ASSERT_TRUE(player.click("name", letter)) << "no on-screen key " << letter;
        EXPECT_TRUE(waitFor(10000, [&] { return player.text("txtJSearch") == was + letter; }))
            << "the box shows \"" << player.text("txtJSearch").toStdString() << "\"";
    }
    // Had the on-screen keys moved the caret away from the end, this letter would land inside the
    // text and the box would not read ECLAIRABC.
    player.xdotool({"type", "--delay", "100", "c"});
    EXPECT_TRUE(waitFor(10000, [&] { return player.text("txtJSearch") == "ECLAIRABC"; }))
        << "the box shows \"" << player.text("txtJSearch").toStdString() << "\"";
    saveScreenshot(player.display(), artefact("edits_e2e_search.png"));
    player.key("Escape");
    ASSERT_TRUE(waitFor(10000, [&] { return !player.showing("txtJSearch"); }));
    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(20000));
}

// The colour picker closed without a colour, by Esc or by a click outside it, changes nothing: Exit with
// the autosave off asks nothing and the palette file stays as it was.
TEST(EditsEndToEnd, TheColourPickerClosedWithoutAColourLeavesNothingToSave) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path(), ini = folder + "/palette.ini";
    ASSERT_TRUE(
        makeFolder(folder, {{"Morning", kNames.mid(0, 2)}}, "PaletteIndex=Morning\r\nAutoSave=0\r\n"));
    // The whole text is kept, not just the paths, so that a colour written to the file would show
    // up too.
    const QString saved = fileText(ini);
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(captionShows(player, 1, "bravo"));
    ASSERT_TRUE(player.press("tab", "Options", {}));
    // One round of arming the tool, opening the picker, closing it and checking that it has gone.
    // The step `close` starts the closing; `after` undoes what must last until the picker has
    // gone, and does nothing by default.
    const auto closeBy = [&](
                             const char* how, const std::function<void()>& close,
                             const std::function<void()>& after = [] {}) {
        // The press is tried again until it succeeds, for up to ten seconds, since the second
        // round starts just after the first picker closed.
        ASSERT_TRUE(waitFor(10000, [&] { return player.press("ckColorI"); })) << how;
        // The picker opens once the mouse button is up after a real click on the button.
        ASSERT_TRUE(waitFor(20000,
                            [&] {
                                // The picker is recognised by its "Red" control. While that shows
                                // the click is skipped; otherwise the button is clicked and given
                                // three seconds, and the pair is repeated until the 20 seconds are
                                // over.
                                return player.showing("name", "Red") ||
                                       (player.click("description", "b_jingle(1)") &&
                                        waitFor(3000, [&] { return player.showing("name", "Red"); }));
                            }))
            << "no picker before " << how;
        close();
        const bool closed = waitFor(10000, [&] { return !player.showing("name", "Red"); });
        // Runs before the ASSERT on purpose: a failing ASSERT leaves the lambda at once, and the
        // mouse button would stay down for the rest of the test.
        after();
        ASSERT_TRUE(closed) << how << " left it open";
    };
    closeBy("Esc", [&] { player.key("Escape"); });
    // The picker looks at the mouse button every 50 ms: it is held down until the picker has gone.
    closeBy(
        "a click outside",
        [&] {
            // The point is taken from the picker's own window, 40 pixels left of and above its
            // corner: a window at (300, 200) gives (260, 160). It is outside wherever the picker
            // opens, as long as the corner is at least 40 pixels from the screen's edges.
            const std::optional<QRect> picker = player.windowOf("name", "Red");
            ASSERT_TRUE(picker.has_value());
            // The button is pressed here and let go in the next lambda, after the wait for the
            // picker to go.
            player.xdotool({"mousemove", QString::number(picker->left() - 40),
                            QString::number(picker->top() - 40), "mousedown", "1"});
        },
        [&] {
            player.xdotool({"mouseup", "1"});
        });
    ASSERT_TRUE(player.click("description", "btExit"));
    // No question is answered here, so a player that took the closed picker for a change would
    // wait for one and run into the time limit.
    EXPECT_TRUE(player.app().waitForFinished(20000)) << "Exit asked about changes nobody made";
    EXPECT_EQ(fileText(ini), saved);
}

namespace {

// The names of the key lines of a settings file that occur more than once.
QStringList repeatedKeys(const QString& path) {
    // The file is read as one list without regard to sections, so the same key in two sections
    // counts as repeated. A key found three times is listed twice, as each later find adds it
    // again.
    QStringList seen, repeated;
    for (const QString& line : fileText(path).split('\n')) {
        const QString key = line.section('=', 0, 0).trimmed();
        // Headers and blank lines have no "=" and are passed over, as is a line with nothing
        // before it.
        if (!line.contains('=') || key.isEmpty())
            continue;
        // Keys that differ only in case count as the same key, so "Touch" and "touch" would be
        // reported.
        if (seen.contains(key, Qt::CaseInsensitive))
            repeated << key;
        seen << key;
    }
    return repeated;
}

// One whole run from start to Exit. When it returns after a clean run the process has ended, so
// the files can be read with nothing writing to them. It answers no question and so needs
// ConfirmExit=0 and no unsaved edits. A failed ASSERT ends this function and not the calling test.
void startAndExit(const QString& folder) {
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(player.click("description", "btExit"));
    ASSERT_TRUE(player.app().waitForFinished(20000)) << "Exit did not end the player";
}

// Opens the name box of the save button, types `name` over what it holds and presses Enter.
void typeName(Player& player, const QString& name) {
    // The box may be open already, after a refused name or when Exit asked for one. Save must not
    // be clicked then, since with the box open that click accepts the name in it.
    if (!player.showing("txtSave")) {
        ASSERT_TRUE(player.click("description", "btSave"));
        ASSERT_TRUE(waitFor(5000, [&] { return player.showing("txtSave"); })) << "no name box";
    }
    // Selects the old name, so that the first letter typed replaces it instead of adding to it.
    player.key("ctrl+a");
    player.xdotool({"type", "--delay", "50", name});
    player.key("Return");
}

// The jingle of an empty button chosen through the assign tool and its file dialog.
void assignFile(Player& player, int slot, const QString& file) {
    // The click switches the tool over, so it must be off when this is called; were it on, the
    // click would put it away and the wait below would fail.
    ASSERT_TRUE(player.click("description", "ckAssign"));
    ASSERT_TRUE(waitFor(5000, [&] { return player.checked("ckAssign") == true; }))
        << "assign mode never came on";
    ASSERT_TRUE(player.click("description", QString("b_jingle(%1)").arg(slot)));
    ASSERT_TRUE(answerFileDialog(player, "Choose the jingle for this button", file));
    // The caption expected is the file's name without folder and last suffix: "new ident.wav"
    // gives "new ident".
    ASSERT_TRUE(captionShows(player, slot, QFileInfo(file).completeBaseName()));
}

// Empties one slot through the Delete key and its question. It returns once the button reads
// "Button 2" or the like, so that an Exit or a palette switch sent next finds the edit already
// made.
void deleteSlot(Player& player, const QString& folder, int slot) {
    ASSERT_TRUE(player.clickHeard(folder, QString("b_jingle(%1)").arg(slot)));
    player.key("Delete");
    ASSERT_TRUE(answer(player, "Yes"));
    player.key("Escape");
    ASSERT_TRUE(waitFor(30000, [&] {
        return player.text(QString("b_jingle(%1)").arg(slot)) == QString("Button %1").arg(slot);
    }));
}

} // namespace

// A button whose file holds no audio says so in red, and still does after a tool was armed over the grid
// and put away again; no tool takes it meanwhile.
TEST(EditsEndToEnd, AButtonThatCannotBeReadAsAudioStaysRedAfterAToolWasArmedAndPutAway) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(makeFolder(folder, {{"Morning", kNames.mid(0, 2)}}, "PaletteIndex=Morning\r\n"));
    // Replaces the tone that makeFolder has just written for slot 1, so it has to come after
    // makeFolder and before the start. The name stays a .wav; only the contents are not audio.
    ASSERT_TRUE(writeFiles(folder, {{"bravo.wav", "This is a text, not a sound.\r\n"}}));
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(
        waitFor(15000, [&] { return player.text("b_jingle(1)").contains("Cannot be read as audio"); }))
        << "the button shows \"" << player.text("b_jingle(1)").toStdString() << "\"";
    ASSERT_TRUE(player.press("tab", "Options", {}));
    stillScreen(player);
    // The count taken before any tool is used is the measure for the later looks, so no fixed
    // number of red pixels has to be known for the font or the button size.
    const int before = redPixels(player, 1);
    ASSERT_GT(before, 20) << "the button is not written in red";
    // Slot 0 is a sound button and shows next to no red, so the count on slot 1 comes from its
    // message and not from the look of every button.
    EXPECT_LT(redPixels(player, 0), 5);
    ASSERT_TRUE(player.press("ckColorI"));
    stillScreen(player);
    // Half the first count is enough, as the armed tool may change how the button is drawn: of 300
    // red pixels more than 150 must remain.
    EXPECT_GT(redPixels(player, 1), before / 2) << "arming the colour tool took the red away";
    saveScreenshot(player.display(), artefact("edits_e2e_not_audio_armed.png"));
    // The same press that armed the tool puts it away again.
    ASSERT_TRUE(player.press("ckColorI"));
    stillScreen(player);
    // The grid's tick repaints idle buttons at its own pace: give it a few.
    EXPECT_TRUE(waitFor(5000, [&] { return redPixels(player, 1) > before / 2; }))
        << "putting the tool away took the red away: " << redPixels(player, 1) << " of " << before;
    saveScreenshot(player.display(), artefact("edits_e2e_not_audio_after.png"));
    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(20000));
}

// Two layouts of sr.ini are taken through two runs each: one with a foreign section after the
// settings, one with a key line above the header. The settings must come back with their values,
// under one header, and with no key doubled.
TEST(EditsEndToEnd, SettingsBesideAnotherSectionOrBelowAKeyLineSurviveTwoRuns) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    const QByteArray settings = "CheckUpdate=0\r\nPaletteIndex=Morning\r\nJinglesRows=4\r\nJinglesCols=4\r\n"
                                "DarkMode=1\r\nConfirmExit=0\r\n";
    // The notes are the keys expected under [Notes] after each run; the second layout has no such
    // section and so expects none.
    const struct {
        const char* name;
        QByteArray text;
        QMap<QString, QString> notes;
    } cases[] = {
        {"a second section", "[Settings]\r\n" + settings + "[Notes]\r\nnote=mine\r\n", {{"note", "mine"}}},
        {"a key above the header", "Touch=1\r\n[Settings]\r\n" + settings, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.path(), sr = folder + "/sr.ini";
        ASSERT_TRUE(makeFolder(folder, {{"Morning", kNames.mid(0, 2)}}, ""));
        // Takes the place of the sr.ini that makeFolder wrote. ConfirmExit=0 therefore has to be
        // in the text of the case itself, or Exit might wait for an answer.
        ASSERT_TRUE(writeFiles(folder, {{"sr.ini", c.text}}));
        // The second run loads what the first one saved, so a fault in the rewritten file shows up
        // even when the first run read the hand-made one well.
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            startAndExit(folder);
            const QString text = fileText(sr);
            EXPECT_EQ(text.count("[Settings]"), 1) << text.toStdString();
            // sectionKeys passes over lines above the first header, so the values below are found
            // only if they were saved under [Settings].
            const QMap<QString, QString> keys = sectionKeys(sr, "Settings");
            EXPECT_EQ(keys.value("JinglesRows"), "4") << text.toStdString();
            EXPECT_EQ(keys.value("JinglesCols"), "4");
            EXPECT_EQ(keys.value("DarkMode"), "1");
            EXPECT_EQ(keys.value("ConfirmExit"), "0");
            EXPECT_EQ(repeatedKeys(sr), QStringList()) << text.toStdString();
            EXPECT_EQ(sectionKeys(sr, "Notes"), c.notes);
            // Where there are notes, the section must also still stand at the end of the file with
            // its lines unchanged.
            if (!c.notes.isEmpty()) {
                EXPECT_TRUE(text.endsWith("[Notes]\r\nnote=mine\r\n")) << text.toStdString();
            }
        }
    }
}

TEST(EditsEndToEnd, PresetFilesTrimmedByTheUserStayAsTheyAre) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(makeFolder(folder, {{"Morning", kNames.mid(0, 1)}}, "PaletteIndex=Morning\r\n"));
    // Each file holds fewer entries than a user may start with: two display presets, one effect
    // preset and one meter preset. A program that filled in what it missed would change the text.
    const QMap<QString, QByteArray> trimmed{
        {"DISPpresets.ini",
         "[VFD]\r\nDateTimeColor=33023\r\nCountDownColor=16777088\r\nDispBackCol=0\r\n"
         "RemainColor=33023\r\nPalColor=16777088\r\n[LCD]\r\nDateTimeColor=4369\r\n"
         "CountDownColor=8224\r\nDispBackCol=47031\r\nRemainColor=8224\r\nPalColor=4369\r\n"},
        {"FXpresets.ini", "[Bass boost]\r\nFXP=7,3,1,0,0,0,0,0,0,0,0\r\n"},
        {"VUpresets.ini", "[Initial]\r\nVUGradient=1\r\nVUSolid=0\r\nVUPeak=1\r\nVUPeakDelay=100\r\n"
                          "MidLevel=70\r\nHiLevel=90\r\nBackColor=0\r\nLowColor=65280\r\nMidColor=65535\r\n"
                          "HiColor=255\r\n"},
    };
    // Written after makeFolder, so that these texts are the ones in the folder when the player
    // starts.
    ASSERT_TRUE(writeFiles(folder, trimmed));
    startAndExit(folder);
    // Compared as whole texts, so a changed order, an added key or a different line end fails as
    // well as a lost preset.
    for (auto it = trimmed.begin(); it != trimmed.end(); ++it)
        EXPECT_EQ(fileText(folder + "/" + it.key()).toUtf8(), it.value()) << it.key().toStdString();
}

// A palette's name is its section header in palette.ini, written between "[" and "]", so a bracket
// inside the name would blur where the header ends. The test wants a message, the box left open
// for another try, and nothing written.
TEST(EditsEndToEnd, APaletteNameWithABracketIsRefusedWithTheReason) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path(), ini = folder + "/palette.ini";
    ASSERT_TRUE(makeFolder(folder, {{"Morning", kNames.mid(0, 2)}}, "PaletteIndex=Morning\r\n"));
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(captionShows(player, 1, "bravo"));
    typeName(player, "Bad]Name");
    // The message has to be answered before the next name is typed, as it stands in front of the
    // box.
    ASSERT_TRUE(answer(player, "OK")) << "the name was refused without a word";
    EXPECT_TRUE(player.showing("txtSave")) << "the name box closed";
    EXPECT_FALSE(fileText(ini).contains("Bad")) << fileText(ini).toStdString();
    // typeName finds the box still open and types over the refused name without pressing Save.
    typeName(player, "Good Name");
    // Both jingles of Morning are expected under the new name, as the open palette is what gets
    // saved.
    EXPECT_TRUE(waitFor(10000, [&] { return paths(ini, "Good Name").size() == 2; }))
        << fileText(ini).toStdString();
    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(20000));
}

TEST(EditsEndToEnd, YesAtExitNamesTheUnnamedPaletteAndEnds) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir, elsewhere;
    const QString folder = dir.path(), ini = folder + "/palette.ini";
    ASSERT_TRUE(
        makeFolder(folder, {{"Morning", kNames.mid(0, 2)}}, "PaletteIndex=Morning\r\nAutoSave=0\r\n"));
    const QString tone = outsideTone(elsewhere);
    // Exit's Yes asks for the name; Exit pressed again while the box is open, with a name typed, saves
    // under it.
    for (const bool exitAgain : {false, true}) {
        SCOPED_TRACE(exitAgain);
        const QString name = exitAgain ? "Night" : "Evening";
        // Puts PaletteIndex back to Morning for each pass, so that the second does not depend on
        // which palette the first run saved as the last one open. palette.ini is not reset, hence
        // a different name in each pass.
        ASSERT_TRUE(writeFiles(folder, {{"sr.ini", "[Settings]\r\nCheckUpdate=0\r\nConfirmExit=0\r\n"
                                                   "PaletteIndex=Morning\r\nAutoSave=0\r\n"}}));
        Player player;
        ASSERT_TRUE(player.start(folder)) << "the main window never showed";
        ASSERT_TRUE(captionShows(player, 1, "bravo"));
        ASSERT_TRUE(player.click("description", "btNew"));
        ASSERT_TRUE(answer(player, "Yes"));
        ASSERT_TRUE(waitFor(5000, [&] { return player.text("b_jingle(0)") == "Button 0"; }));
        assignFile(player, 0, tone);
        ASSERT_TRUE(player.click("description", "btExit"));
        ASSERT_TRUE(answer(player, "Yes")) << "no question at Exit with unsaved changes";
        // Yes alone can't save, as the palette made by New has no name; the program has to stay
        // open until it gets one.
        ASSERT_TRUE(waitFor(10000, [&] { return player.showing("txtSave"); })) << "no name asked for";
        if (exitAgain) {
            // Typed without Enter, so the name is still only in the box when Exit is pressed the
            // second time.
            player.xdotool({"type", "--delay", "50", name});
            ASSERT_TRUE(player.click("description", "btExit"));
            ASSERT_TRUE(answer(player, "Yes"));
        } else {
            typeName(player, name);
        }
        // No further Exit is pressed after the name is given: the Exit that was put off has to go
        // on by itself.
        EXPECT_TRUE(player.app().waitForFinished(20000)) << "the player stayed open after the name";
        EXPECT_TRUE(paths(ini, name).value("Path_0").endsWith("new ident.wav"))
            << fileText(ini).toStdString();
        EXPECT_EQ(paths(ini, "Morning").size(), 2);
    }
}

// Makes the same edit meet each of the three answers in turn: Cancel stays with the edit, No
// leaves without it, Yes stores it and leaves. After No the test goes back to Morning and makes
// the edit again, as Yes needs something to save.
TEST(EditsEndToEnd, ASwitchOfPalettesWithUnsavedEditsAsks) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path(), ini = folder + "/palette.ini";
    // Morning gets alpha intro, bravo and charlie, News gets delta and the accented name. The
    // first captions differ, so they tell which palette is on the grid.
    ASSERT_TRUE(makeFolder(folder, {{"Morning", kNames.mid(0, 3)}, {"News", kNames.mid(3, 2)}},
                           "PaletteIndex=Morning\r\nAutoSave=0\r\nLoopLstPal=0\r\n"));
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(captionShows(player, 2, "charlie"));
    deleteSlot(player, folder, 2);

    // Cancel stays on the palette with the edit.
    player.key("Next");
    ASSERT_TRUE(answer(player, "Cancel")) << "no question at a switch with unsaved changes";
    // The text on the main window could be read behind an open question, so the question must have
    // gone before the checks mean anything.
    ASSERT_TRUE(waitFor(10000, [&] { return !player.centre("name", "Cancel"); })) << "the question stayed";
    // A switch would have loaded the palette by now.
    EXPECT_TRUE(holds(1500, [&] {
        return player.text("txtDisPal") == "Morning" && player.text("b_jingle(2)") == "Button 2";
    })) << player.text("txtDisPal").toStdString();
    // No drops the edit.
    player.key("Next");
    ASSERT_TRUE(answer(player, "No"));
    ASSERT_TRUE(captionShows(player, 0, "delta"));
    player.key("Prior");
    // The jingle is back because Morning was read again from the file, which never got the
    // removal.
    ASSERT_TRUE(captionShows(player, 2, "charlie")) << "the dropped edit stayed";
    EXPECT_EQ(paths(ini, "Morning").size(), 3);
    // Yes saves it before the switch.
    deleteSlot(player, folder, 2);
    player.key("Next");
    ASSERT_TRUE(answer(player, "Yes"));
    ASSERT_TRUE(captionShows(player, 0, "delta"));
    // Read without waiting: News is on the grid by now, and the save must come before the switch.
    EXPECT_EQ(paths(ini, "Morning").keys(), (QStringList{"Path_0", "Path_1"}));
    ASSERT_TRUE(player.click("description", "btExit"));
    // No question is answered here, since Yes left nothing unsaved.
    EXPECT_TRUE(player.app().waitForFinished(20000));
    EXPECT_EQ(paths(ini, "News").size(), 2);
}

TEST(EditsEndToEnd, ALateRenderPeriodAfterAnEditLeavesTheEditToSave) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path(), ini = folder + "/palette.ini";
    ASSERT_TRUE(
        makeFolder(folder, {{"Morning", kNames.mid(0, 3)}}, "PaletteIndex=Morning\r\nAutoSave=0\r\n"));
    Player player;
    // Set before the start, because a process gets its environment when it is started and later
    // changes do not reach it.
    player.setEnv("STINGRACK_AUDIO_LATE_ON_SIGUSR1", "1");
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(captionShows(player, 2, "charlie"));
    // The edit is made first and the signal sent after it, since the test is about an edit that is
    // already waiting to be saved.
    deleteSlot(player, folder, 2);
    ::kill(pid_t(player.app().processId()), SIGUSR1);
    // The log line shows that the late period has been dealt with. Pressing Exit earlier would
    // test only the plain case of an unsaved edit.
    ASSERT_TRUE(waitFor(10000, [&] {
        return fileText(folder + "/Error.log").contains("render period came late");
    })) << "no late period logged";
    ASSERT_TRUE(player.click("description", "btExit"));
    ASSERT_TRUE(answer(player, "Yes")) << "the unsaved edit was not asked about";
    ASSERT_TRUE(player.app().waitForFinished(20000));
    EXPECT_EQ(paths(ini, "Morning").keys(), (QStringList{"Path_0", "Path_1"}));
}

// Swaps jingles between two palettes without letting Ctrl go: hotel moves from Alpha 7 to Zed 5,
// then zulu from Zed 0 to Alpha 8. The end compares all the paths of both palettes with what the
// test put there.
TEST(EditsEndToEnd, CutsAndPastesAcrossPalettesWithCtrlHeldLeaveEveryJingleOnce) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path(), ini = folder + "/palette.ini";
    // Alpha fills slots 0 to 7 and Zed 0 to 4, so the pastes at Alpha 8 and Zed 5 go to the first
    // free button of each and replace nothing.
    const QStringList alpha = kNames, zed{"zulu", "yankee", "xray", "whiskey", "victor"};
    ASSERT_TRUE(makeFolder(folder, {{"Alpha", alpha}, {"Zed", zed}},
                           "PaletteIndex=Alpha\r\nAutoSave=0\r\nLoopLstPal=0\r\n"));
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(captionShows(player, 7, "hotel"));

    ASSERT_TRUE(player.holdKey("ctrl"));
    ASSERT_TRUE(player.click("description", "b_jingle(7)")); // cut
    ASSERT_TRUE(cutTaken(player));
    player.key("Next");
    ASSERT_TRUE(captionShows(player, 0, "zulu"));
    ASSERT_TRUE(player.click("description", "b_jingle(5)")); // paste
    ASSERT_TRUE(captionShows(player, 5, "hotel"));
    ASSERT_TRUE(player.click("description", "b_jingle(0)")); // cut
    // The second cut is taken while Zed's paste is still unsaved, so the palette is left with one
    // edit done and one half done.
    ASSERT_TRUE(cutTaken(player));
    player.key("Prior");
    // Leaving Zed with its paste unsaved asks; Yes keeps the paste and the removal it paid for.
    ASSERT_TRUE(answer(player, "Yes")) << "Zed's unsaved paste was not asked about";
    ASSERT_TRUE(captionShows(player, 0, "alpha intro"));
    ASSERT_TRUE(player.click("description", "b_jingle(8)")); // paste
    ASSERT_TRUE(captionShows(player, 8, "zulu"));
    // Ctrl is let go before Save so that the clicks that follow are plain ones.
    player.xdotool({"keyup", "ctrl"});
    ASSERT_TRUE(player.click("description", "btSave"));
    ASSERT_TRUE(waitFor(5000, [&] { return player.showing("txtSave"); }));
    ASSERT_TRUE(player.click("description", "btSave"));
    EXPECT_TRUE(waitFor(10000, [&] { return paths(ini, "Alpha").contains("Path_8"); }))
        << fileText(ini).toStdString();
    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(20000));

    const QMap<QString, QString> a = paths(ini, "Alpha"), z = paths(ini, "Zed");
    EXPECT_FALSE(a.contains("Path_7"));
    EXPECT_EQ(a.value("Path_8"), "zulu.wav");
    EXPECT_EQ(z.value("Path_5"), "hotel.wav");
    EXPECT_FALSE(z.contains("Path_0"));
    // Both lists keep doubles and are sorted because the jingles changed places. The 8 + 5 = 13
    // names must match exactly: a lost jingle would leave 12 and a copied one would make 14.
    QStringList all = a.values() + z.values();
    all.sort();
    QStringList expected;
    for (const QString& n : alpha + zed)
        expected << n + ".wav";
    expected.sort();
    EXPECT_EQ(all, expected) << fileText(ini).toStdString();
}

TEST(EditsEndToEnd, ARenamedFileIsFollowedByEveryButtonThatPlaysIt) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path(), ini = folder + "/palette.ini", hot = folder + "/HotJingles.ini";
    // One file, weather.wav, is used by slots 0 and 2 of the open palette, by slot 4 of a palette
    // that is not open and, through the next file, by a hot button.
    ASSERT_TRUE(makeFolder(
        folder, {{"News", {"weather", "bravo", "weather"}}, {"Morning", {"a", "b", "c", "d", "weather"}}},
        "PaletteIndex=News\r\nAutoSave=0\r\nLoopLstPal=0\r\n"));
    ASSERT_TRUE(writeFiles(folder, {{"HotJingles.ini", "[HotJingles]\r\nPath_0=weather.wav\r\n"}}));
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(captionShows(player, 0, "weather"));
    ASSERT_TRUE(player.holdKey("shift"));
    ASSERT_TRUE(player.click("description", "b_jingle(0)"));
    // Shift is let go before anything is typed, or it would change the letters and the keys sent
    // to the rename window.
    player.xdotool({"keyup", "shift"});
    ASSERT_TRUE(waitFor(10000, [&] { return player.showing("txtFilename"); })) << "no rename window";
    player.key("ctrl+a");
    // The name is typed without a suffix; the file is expected to keep its .wav.
    player.xdotool({"type", "--delay", "50", "Weather Jingle"});
    player.key("Return");
    ASSERT_TRUE(waitFor(10000, [&] { return QFileInfo::exists(folder + "/Weather Jingle.wav"); }));
    EXPECT_FALSE(QFileInfo::exists(folder + "/weather.wav"));
    // AutoSave is 0 and Save is not pressed, so the rename itself has to write the new paths.
    // Otherwise the file would name a sound that no longer exists.
    EXPECT_TRUE(waitFor(10000, [&] { return paths(ini, "News").value("Path_0") == "Weather Jingle.wav"; }))
        << fileText(ini).toStdString();
    EXPECT_TRUE(waitFor(10000, [&] { return paths(ini, "Morning").value("Path_4") == "Weather Jingle.wav"; }))
        << fileText(ini).toStdString();
    EXPECT_TRUE(waitFor(10000, [&] {
        return paths(hot, "HotJingles").value("Path_0") == "Weather Jingle.wav";
    })) << fileText(hot).toStdString();
    // The palette's other button of the file and the hot button show its new name at once.
    EXPECT_TRUE(captionShows(player, 2, "Weather Jingle")) << player.text("b_jingle(2)").toStdString();
    // The first hot jingle, Path_0 of HotJingles.ini, is looked for on button 96.
    EXPECT_TRUE(captionShows(player, 96, "Weather Jingle")) << player.text("b_jingle(96)").toStdString();
    // Morning's button plays the file under its new name.
    // The keys reach the main window again once the rename window has gone, with no click on it.
    ASSERT_TRUE(waitFor(10000, [&] { return !player.showing("txtFilename"); }));
    player.key("Prior"); // the list is sorted: Morning comes first
    ASSERT_TRUE(captionShows(player, 4, "Weather Jingle")) << player.text("b_jingle(4)").toStdString();
    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(20000));
    // Checked again after the end, so that an old path still held in memory and written at the
    // close would be noticed.
    EXPECT_EQ(paths(ini, "Morning").value("Path_4"), "Weather Jingle.wav");
    EXPECT_EQ(paths(hot, "HotJingles").value("Path_0"), "Weather Jingle.wav");
}

// Run on the player's display by CopyAllCopiesTheTickedCaptions: prints the clipboard's text between marks.
TEST(ClipboardReader, DISABLED_PrintsTheClipboard) {
    // The DISABLED_ prefix keeps this out of an ordinary run of the tests; clipboardOf starts it
    // by name with the flag that lets disabled tests run. QGuiApplication keeps using argc and
    // argv, so they are named variables declared before it and outlive it.
    int argc = 1;
    char name[] = "clipboard";
    char* argv[] = {name, nullptr};
    const QGuiApplication app(argc, argv);
    // The marks set the clipboard's text apart from the lines that gtest prints around it. The
    // text may itself have several lines.
    std::cout << "<<clip>>" << QGuiApplication::clipboard()->text().toStdString() << "<</clip>>" << std::endl;
}

namespace {
// The clipboard's text on the player's display, as another program reads it.
QString clipboardOf(const Player& player) {
    // The player's environment is used so that the reader connects to the same display, whose
    // clipboard is the one in question.
    QProcessEnvironment env = player.env();
    // Makes Qt use the X display even if the environment names another platform plugin, which
    // would have a clipboard of its own.
    env.insert("QT_QPA_PLATFORM", "xcb");
    // Starts this same test program a second time, found through the running process's own link,
    // to run just the reader above.
    const QString out =
        run(QFileInfo("/proc/self/exe").canonicalFilePath(),
            {"--gtest_filter=ClipboardReader.DISABLED_PrintsTheClipboard", "--gtest_also_run_disabled_tests"},
            env);
    // The opening mark is 8 characters long: in "<<clip>>abc<</clip>>" the marks are at 0 and 11,
    // so 11 - 0 - 8 = 3 characters are taken from position 8. Without both marks the result is an
    // empty string, the same as for an empty clipboard, and the caller tries again.
    const qsizetype from = out.indexOf("<<clip>>"), to = out.indexOf("<</clip>>");
    return from >= 0 && to > from ? out.mid(from + 8, to - from - 8) : QString();
}
} // namespace

TEST(EditsEndToEnd, CtrlAThenCCopiesTheCaptionsOfTheTickedButtons) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(makeFolder(folder, {{"Morning", {"alpha", "bravo"}}}, "PaletteIndex=Morning\r\n"));
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(captionShows(player, 1, "bravo"));
    player.xdotool({"keydown", "ctrl"});
    // The tick boxes show that Ctrl has been noticed; the letters sent next count as Ctrl+A and
    // Ctrl+C only after that.
    ASSERT_TRUE(waitFor(5000, [&] { return player.showing("ckJingSel(1)"); })) << "no selection boxes";
    // A and C with Ctrl still held: "ctrl+a" would let Ctrl go, and the boxes with it.
    player.key("a");
    player.key("c");
    QString clip;
    // The text is assigned inside the condition so that the one that ended the wait is the one
    // checked below. Each try starts a whole program, so there are fewer tries than in a wait on
    // the window.
    EXPECT_TRUE(waitFor(10000, [&] { return !(clip = clipboardOf(player)).isEmpty(); }))
        << "the clipboard is empty";
    // Let go before the ASSERT on the lines, which could leave the test with Ctrl still down.
    player.xdotool({"keyup", "ctrl"});
    // Two captions and the heading of the hot jingles make three parts. The heading comes last
    // with no line end after it, or there would be an empty fourth part.
    const QStringList lines = clip.split("\r\n");
    ASSERT_EQ(lines.size(), 3) << clip.toStdString();
    EXPECT_TRUE(lines[0].startsWith("alpha")) << clip.toStdString();
    EXPECT_TRUE(lines[1].startsWith("bravo")) << clip.toStdString();
    EXPECT_EQ(lines[2], "=============== HOT JINGLES ===============");
    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(20000));
}

// A paste with the modifier keys held puts the source's tick box on the target only beside the other boxes;
// once the keys are let go no box is left drawn on a button, whether the boxes showed (Ctrl alone, a cut)
// or not (Shift, then Ctrl: a copy, with Ctrl let go first).
TEST(EditsEndToEnd, NoTickBoxStaysOnAPastedButtonOnceTheKeysGoUp) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(
        makeFolder(folder, {{"Morning", kNames.mid(0, 3)}}, "PaletteIndex=Morning\r\nAutoSave=0\r\n"));
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(captionShows(player, 2, "charlie"));
    // The first case copies slot 0 to 5 with Shift and then Ctrl, the second moves slot 1 to 6
    // with Ctrl alone. The two use different slots, so the second does not touch what the first
    // pasted.
    const struct {
        QStringList keys, hints; // pressed in turn, each held until its hint shows
        int from, to;
        const char* caption;
    } cases[] = {{{"shift", "ctrl"}, {"rename it", "copy it"}, 0, 5, "alpha"},
                 {{"ctrl"}, {"move it"}, 1, 6, "bravo"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.join('+').toStdString());
        for (int k = 0; k < c.keys.size(); ++k) {
            player.xdotool({"keydown", c.keys[k]});
            // The hint changes with each key, "rename it" for Shift and then "copy it" for Shift
            // with Ctrl, so it proves that this very combination was seen before the click.
            ASSERT_TRUE(waitFor(5000, [&] { return player.text("lblDispMessage").endsWith(c.hints[k]); }))
                << "the keys held were not seen: " << player.text("lblDispMessage").toStdString();
        }
        ASSERT_TRUE(player.click("description", QString("b_jingle(%1)").arg(c.from)));
        // The prompt for a target means that the source was taken; a second click before it could
        // be read as another first one.
        ASSERT_TRUE(waitFor(5000, [&] { return player.text("lblDispMessage").contains("target"); }))
            << player.text("lblDispMessage").toStdString();
        ASSERT_TRUE(player.click("description", QString("b_jingle(%1)").arg(c.to)));
        ASSERT_TRUE(captionShows(player, c.to, c.caption));
        // Let go last key first, each step seen, as a hand lifts them.
        for (qsizetype k = c.keys.size() - 1; k >= 0; --k) {
            player.xdotool({"keyup", c.keys[k]});
            // After the last key no hint is waited for. In the first case Ctrl goes up at k = 1
            // and the hint must fall back to "rename it", the one for Shift alone, before Shift
            // follows.
            if (k > 0) {
                ASSERT_TRUE(
                    waitFor(5000, [&] { return player.text("lblDispMessage").endsWith(c.hints[k - 1]); }));
            }
        }
        EXPECT_TRUE(waitFor(5000, [&] { return !player.showing(QString("ckJingSel(%1)").arg(c.to)); }))
            << "a tick box stayed on the pasted button";
    }
    stillScreen(player);
    saveScreenshot(player.display(), artefact("edits_e2e_paste_boxes.png"));
    // Looks at the first eight buttons once more after both cases, which takes in the sources 0
    // and 1, the targets 5 and 6 and the untouched ones between.
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_FALSE(player.showing(QString("ckJingSel(%1)").arg(slot))) << slot;
    ASSERT_TRUE(player.click("description", "btExit"));
    // The pastes are unsaved with AutoSave=0, so Exit asks; No ends the program without storing
    // them.
    ASSERT_TRUE(answer(player, "No"));
    EXPECT_TRUE(player.app().waitForFinished(20000));
}

// However the rename window closes (Esc, Cancel, Enter on a new name), PgDn and PgUp then reach the main
// window with no click on it.
TEST(EditsEndToEnd, TheRenameWindowGivesTheKeysBackToTheMainWindow) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(makeFolder(folder, {{"Morning", {"alpha", "bravo"}}, {"News", {"charlie"}}},
                           "PaletteIndex=Morning\r\nAutoSave=0\r\nLoopLstPal=0\r\n"));
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(captionShows(player, 1, "bravo"));
    // The order is free to change the name: Esc and Cancel leave "bravo", Enter makes it "bravo
    // two" and the button "bravo three". Each still begins with "bravo", which the caption check
    // at the end of a round relies on.
    const struct {
        const char* how;
        std::function<void()> close;
    } cases[] = {
        {"Esc", [&] { player.key("Escape"); }},
        {"Cancel", [&] { player.click("description", "btCancel"); }},
        {"Enter",
         [&] {
             player.key("ctrl+a");
             player.xdotool({"type", "--delay", "50", "bravo two"});
             player.key("Return");
         }},
        {"Rename",
         [&] {
             player.key("ctrl+a");
             player.xdotool({"type", "--delay", "50", "bravo three"});
             player.click("description", "btOK");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        player.xdotool({"keydown", "shift"});
        // Shift must have been noticed before the click, or the button would be pressed as usual
        // and no rename window would open.
        ASSERT_TRUE(
            waitFor(5000, [&] { return player.text("lblDispMessage").startsWith("Click a jingle"); }));
        ASSERT_TRUE(player.click("description", "b_jingle(1)"));
        player.xdotool({"keyup", "shift"});
        ASSERT_TRUE(waitFor(10000, [&] { return player.showing("txtFilename"); })) << "no rename window";
        c.close();
        // The keys are sent only when the window has gone, since before that they would go to its
        // text box.
        ASSERT_TRUE(waitFor(10000, [&] { return !player.showing("txtFilename"); })) << "the window stayed";
        player.key("Next");
        EXPECT_TRUE(waitFor(10000, [&] { return player.text("txtDisPal") == "News"; }))
            << "PgDn did not reach the main window";
        player.key("Prior");
        // An ASSERT, unlike the check on News before it, because the next round needs Morning on
        // the grid to find its button.
        ASSERT_TRUE(waitFor(10000, [&] { return player.text("txtDisPal") == "Morning"; }))
            << "PgUp did not reach the main window";
        ASSERT_TRUE(captionShows(player, 1, "bravo"));
    }
    ASSERT_TRUE(player.click("description", "btExit"));
    // AutoSave is 0 and no question is answered, so the renames must not count as unsaved edits.
    EXPECT_TRUE(player.app().waitForFinished(20000));
}

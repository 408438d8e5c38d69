// The smaller windows run by the keyboard alone: each opens by a key, Tab reaches its buttons one named,
// shown control at a time, and Space or Return on the focused one acts as a click; each asks the window
// manager for a size the user cannot change.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/support/e2e/e2e_harness.h"

using namespace sr::e2e;

namespace {

// Morning holds a tone on button 0 and a beep on button 1; Evening a beep on button 3.
class KeyboardWindowsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Player::available() || !tool("/usr/bin/openbox"))
            GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
        folder = dir.path();
        ASSERT_TRUE(Player::prepare(folder));
        ASSERT_TRUE(writeFiles(folder, {{"palette.ini", "[Morning]\r\nPath_0=tone.wav\r\nPath_1=beep.wav\r\n"
                                                        "[Evening]\r\nPath_3=beep.wav\r\n"},
                                        {"sr.ini", "[Settings]\r\nPaletteIndex=Morning\r\nConfirmExit=0\r\n"
                                                   "CheckUpdate=0\r\nAutoSave=0\r\n"}}));
        writeTone(folder + "/tone.wav", 3, 440, 0.5);
        writeTone(folder + "/beep.wav", 2, 1000, 0.25);
        player.setScreen("1600x1000x24");
        ASSERT_TRUE(player.start(folder)) << "the main window never showed";
        ASSERT_TRUE(waitFor(20000, [&] { return player.text("b_jingle(0)").startsWith("tone"); }))
            << "button 0 never showed its jingle";
    }
    void TearDown() override {
        if (player.app().state() == QProcess::Running && player.press("btExit")) {
            EXPECT_TRUE(player.app().waitForFinished(30000)) << "Exit did not close the program";
        }
    }

    // Tab to the grid's first button, the Menu key for its context menu, Down to `item` and Return.
    void runMenuItem(const QString& item) {
        activate(player, "^Stingrack$");
        ASSERT_EQ(focusStep(player), "b_jingle(0)");
        player.key("Menu");
        ASSERT_TRUE(waitFor(15000, [&] { return player.showing("name", item); })) << "no menu";
        auto current = [&] { return player.states("name", item).contains("focused"); };
        for (int i = 0; i < 30 && !current(); ++i)
            player.key("Down");
        ASSERT_TRUE(current()) << "Down never reached " << item.toStdString();
        player.key("Return");
    }

    // Tab to `control` in the window shown; every step on a named control that shows.
    void tabToNamed(const QString& control) {
        QStringList faults;
        const QStringList walked = tabTo(player, control, &faults);
        ASSERT_TRUE(walked.contains(control)) << "Tab went through " << walked.join(' ').toStdString();
        EXPECT_TRUE(faults.isEmpty())
            << faults.join(", ").toStdString() << " in " << walked.join(' ').toStdString();
    }

    // Exit, answering Yes when asked whether to save the palette.
    void exitSaving() {
        ASSERT_TRUE(player.press("btExit"));
        ASSERT_TRUE(waitFor(15000, [&] { return player.press("name", "Yes", {}); })) << "no question at Exit";
        ASSERT_TRUE(player.app().waitForFinished(30000));
    }

    QTemporaryDir dir;
    QString folder;
    Player player;
};

} // namespace

TEST_F(KeyboardWindowsEndToEnd, TheRenameWindowsButtonsAreReachedAndPressed) {
    runMenuItem("Rename");
    ASSERT_TRUE(waitFor(10000, [&] { return player.showing("txtFilename"); })) << "no rename window";
    EXPECT_EQ(fixedToolWindowFaults(player, "Rename"), QStringList());
    ASSERT_TRUE(waitFor(10000, [&] { return player.focused() == "txtFilename"; }))
        << player.focused().toStdString();
    player.key("ctrl+a");
    player.xdotool({"type", "--delay", "50", "morning tone"});
    ASSERT_TRUE(waitFor(5000, [&] { return player.text("txtFilename") == "morning tone"; }));
    tabToNamed("btOK");
    stillScreen(player);
    saveScreenshot(player.display(), artefact("keyboard_rename_focused.png"));
    // Space on Rename, not Return in the box: only the button acts on it.
    player.key("space");
    ASSERT_TRUE(waitFor(10000, [&] { return QFileInfo::exists(folder + "/morning tone.wav"); }))
        << "Space on Rename renamed nothing";
    EXPECT_TRUE(waitFor(10000, [&] { return !player.showing("txtFilename"); }));
}

TEST_F(KeyboardWindowsEndToEnd, TheColourPickersColoursArePickedByTab) {
    runMenuItem("Colorize");
    ASSERT_TRUE(waitFor(10000, [&] { return player.showing("Color(0)"); })) << "no colour picker";
    const std::optional<WindowRequest> picker = windowRequest(player, "Pick a color");
    ASSERT_TRUE(picker.has_value());
    EXPECT_TRUE(picker->tool && picker->fixedSize && !picker->minMaxBoxes);
    activate(player, "Pick a color");
    tabToNamed("Color(1)");
    stillScreen(player);
    saveScreenshot(player.display(), artefact("keyboard_colour_focused.png"));
    player.key("Return");
    ASSERT_TRUE(waitFor(10000, [&] { return !player.showing("Color(0)"); })) << "Return picked nothing";

    exitSaving();
    if (HasFatalFailure())
        return;
    const QString palette = fileText(folder + "/palette.ini");
    EXPECT_EQ(savedValue(folder + "/palette.ini", "BTNCol_0"), "FF99CC") << palette.toStdString();
}

// The cells lie five to a row: the arrows walk them and stop at the edge, and Return picks the one reached.
TEST_F(KeyboardWindowsEndToEnd, TheColourPickersArrowsWalkItsCells) {
    runMenuItem("Colorize");
    ASSERT_TRUE(waitFor(10000, [&] { return player.showing("Color(0)"); })) << "no colour picker";
    activate(player, "Pick a color");
    ASSERT_TRUE(waitFor(5000, [&] { return player.focused() == "Color(0)"; }))
        << player.focused().toStdString();
    const struct {
        const char* key;
        const char* reached;
    } steps[] = {{"Right", "Color(1)"}, {"Down", "Color(6)"}, {"Left", "Color(5)"}, {"Left", "Color(5)"},
                 {"Up", "Color(0)"},    {"Up", "Color(0)"},   {"Down", "Color(5)"}, {"Right", "Color(6)"}};
    for (const auto& step : steps) {
        player.key(step.key);
        EXPECT_TRUE(waitFor(5000, [&] { return player.focused() == step.reached; }))
            << step.key << " reached " << player.focused().toStdString() << ", not " << step.reached;
    }
    stillScreen(player);
    saveScreenshot(player.display(), artefact("keyboard_colour_arrows.png"));
    player.key("Return");
    ASSERT_TRUE(waitFor(10000, [&] { return !player.showing("Color(0)"); })) << "Return picked nothing";

    exitSaving();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(savedValue(folder + "/palette.ini", "BTNCol_0"), "00FFFF")
        << fileText(folder + "/palette.ini").toStdString();
}

TEST_F(KeyboardWindowsEndToEnd, TheSearchWindowsKeysAreReachedAndPressed) {
    activate(player, "^Stingrack$");
    player.key("F3");
    ASSERT_TRUE(waitFor(10000, [&] { return player.showing("txtJSearch"); })) << "F3 showed no search";
    EXPECT_EQ(fixedToolWindowFaults(player, "Search a jingle"), QStringList());
    tabToNamed("btKbEsc");
    stillScreen(player);
    saveScreenshot(player.display(), artefact("keyboard_search_focused.png"));
    player.key("Return");
    EXPECT_TRUE(waitFor(10000, [&] { return !player.showing("txtJSearch"); })) << "Return on ESC";
}

TEST_F(KeyboardWindowsEndToEnd, TheShortcutListsButtonsAreReachedAndPressed) {
    activate(player, "^Stingrack$");
    player.key("F1");
    ASSERT_TRUE(waitFor(10000, [&] { return player.showing("btOK"); })) << "F1 showed no key list";
    EXPECT_EQ(fixedToolWindowFaults(player, "List of keyboard shortcuts"), QStringList());
    activate(player, "List of keyboard shortcuts");
    tabToNamed("btOK");
    stillScreen(player);
    saveScreenshot(player.display(), artefact("keyboard_shortcuts_focused.png"));
    player.key("space");
    EXPECT_TRUE(waitFor(10000, [&] { return !player.showing("btOK"); })) << "Space on Close";
}

TEST_F(KeyboardWindowsEndToEnd, TheSettingsWindowKeepsItsSize) {
    activate(player, "^Stingrack$");
    player.key("F2");
    ASSERT_TRUE(waitFor(15000, [&] { return player.showing("TabSt"); })) << "F2 showed no settings";
    EXPECT_EQ(fixedToolWindowFaults(player, "Configuration settings"), QStringList());
}

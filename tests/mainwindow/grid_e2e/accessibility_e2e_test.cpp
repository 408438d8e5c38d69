// The player as a screen reader finds it: in the main window and its dialogs every shown control that the
// program names has a role, every button, toggle, check box, option button and tab a name and a press
// action; a jingle pressed through its action plays; dialogs close with Esc.
#include "tests/support/e2e/e2e_harness.h"

#include <QTemporaryDir>

using namespace sr::e2e;

namespace {

// Fails with the faults the audit found in the window holding `control`.
void expectAccessible(const Player& player, const char* window, const QString& control) {
    QStringList faults;
    // A window that is still laying itself out can be read half built: read again before failing.
    waitFor(10000, [&] {
        faults = player.inaccessible(control);
        return faults.isEmpty();
    });
    EXPECT_TRUE(faults.isEmpty()) << window << ":\n" << faults.join('\n').toStdString();
}

// Gives the keyboard to the shown window whose title holds `title` (as a click on it would).
void activate(Player& player, const QString& title) {
    const QString id = run("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", title}, player.env())
                           .trimmed()
                           .section('\n', 0, 0);
    if (!id.isEmpty() && !id.contains("Error"))
        player.xdotool({"windowactivate", "--sync", id});
}

} // namespace

// The player started on a palette with one jingle, at 1600x1000.
class AccessibilityEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Player::available() || !tool("/usr/bin/sox") || !tool("/usr/bin/openbox"))
            GTEST_SKIP() << "Xvfb, openbox, xdotool, sox and the accessibility bus are needed";
        folder = dir.path();
        ASSERT_TRUE(Player::prepare(folder));
        ASSERT_TRUE(writeFiles(folder, {{"palette.ini", "[Morning]\r\nPath_0=tone.wav\r\n"},
                                        {"sr.ini", "[Settings]\r\nPaletteIndex=Morning\r\nConfirmExit=0\r\n"
                                                   "CheckUpdate=0\r\nDisplayJingleSearch=1\r\n"}}));
        run("/usr/bin/sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", folder + "/tone.wav", "synth", "3",
                             "sine", "440", "vol", "0.5"});
        player.setScreen("1600x1000x24");
        ASSERT_TRUE(player.start(folder)) << "the main window never showed";
        ASSERT_TRUE(waitFor(20000, [&] { return player.text("b_jingle(0)").startsWith("tone"); }))
            << "button 0 never showed its jingle";
    }
    void TearDown() override {
        if (player.app().state() != QProcess::Running || !player.press("btExit"))
            return;
        EXPECT_TRUE(player.app().waitForFinished(30000)) << "Exit through the bus did not close the program";
    }

    QTemporaryDir dir;
    QString folder;
    Player player;
};

TEST_F(AccessibilityEndToEnd, TheMainWindowOnEachTabAndAJinglePressedThroughItsAction) {
    // The main window on each of its tabs, the tabs chosen through their own press.
    for (int tab : {1, 2, 3, 0}) {
        const QString name = QString("ckTab(%1)").arg(tab);
        ASSERT_TRUE(player.press(name)) << name.toStdString() << " has no press";
        ASSERT_TRUE(waitFor(10000, [&] { return player.showing(QString("fraTab(%1)").arg(tab)); }))
            << name.toStdString() << " did not show its tab";
        expectAccessible(player, qPrintable("the main window, tab " + QString::number(tab)), "btExit");
    }

    // A jingle pressed through its action is heard.
    ASSERT_TRUE(player.press("b_jingle(0)"));
    EXPECT_TRUE(waitFor(20000, [&] { return capturedSound(folder).soundingMs >= 500; }))
        << "the jingle pressed through the accessibility bus was not heard";
    ASSERT_TRUE(player.press("btStop"));
}

TEST_F(AccessibilityEndToEnd, TheSettingsDialogTheAudioDevicesWindowAndTheBackupChooser) {
    // The settings dialog, each of its tabs chosen through the tab's press.
    const QString settings = "Configuration settings";
    auto settingsShown = [&] { return player.centre("description", "btOK", settings).has_value(); };
    player.key("F2");
    const bool opened = waitFor(15000, settingsShown);
    saveScreenshot(player.display(), artefact("accessibility_f2.png"));
    ASSERT_TRUE(opened)
        << "no settings dialog: "
        << run("/usr/bin/xdotool", {"getactivewindow", "getwindowname"}, player.env()).toStdString();
    for (const char* tab : {"Display & MIDI ", "Audio", "Interface", "Support"}) {
        ASSERT_TRUE(waitFor(10000, [&] { return player.press("tab", tab, settings); }))
            << "the settings tab " << tab << " has no press";
        expectAccessible(player, tab, "TabSt");
    }
    saveScreenshot(player.display(), artefact("accessibility_settings.png"));

    // The audio-devices window, closed with Esc.
    ASSERT_TRUE(player.press("btDevices"));
    ASSERT_TRUE(waitFor(15000, [&] { return player.showing("ckInputEnable"); })) << "no audio-devices window";
    expectAccessible(player, "the audio-devices window", "ckInputEnable");
    player.key("Escape");
    EXPECT_TRUE(waitFor(10000, [&] { return !player.showing("ckInputEnable"); })) << "Esc left it open";
    ASSERT_TRUE(waitFor(15000, settingsShown)) << "the settings did not come back";

    // The backup chooser, closed with Esc.
    ASSERT_TRUE(waitFor(10000, [&] { return player.press("tab", "Support", settings); }));
    ASSERT_TRUE(player.press("btExport"));
    ASSERT_TRUE(answerFileDialog(player, "Save As", folder + "/backup.zip")) << "no file dialog";
    auto chooserShown = [&] {
        return player.centre("description", "ckAccFile", "Select items to backup").has_value();
    };
    const bool chooser = waitFor(20000, chooserShown);
    saveScreenshot(player.display(), artefact("accessibility_backup.png"));
    ASSERT_TRUE(chooser) << "no backup chooser";
    expectAccessible(player, "the backup chooser", "ckAccFile");
    player.key("Escape");
    EXPECT_TRUE(waitFor(10000, [&] { return !chooserShown(); })) << "Esc left the chooser open";

    // The settings dialog closes with Esc as well.
    ASSERT_TRUE(waitFor(15000, settingsShown));
    activate(player, settings);
    player.key("Escape");
    EXPECT_TRUE(waitFor(10000, [&] { return !settingsShown(); })) << "Esc left the settings open";
}

TEST_F(AccessibilityEndToEnd, TheSearchWindowAndTheEffectsEditor) {
    // The search window.
    ASSERT_TRUE(player.press("btSearch"));
    ASSERT_TRUE(waitFor(15000, [&] { return player.showing("btKbEsc"); })) << "no search window";
    expectAccessible(player, "the search window", "btKbEsc");
    ASSERT_TRUE(player.press("btKbEsc"));
    EXPECT_TRUE(waitFor(10000, [&] { return !player.showing("btKbEsc"); }));

    // The effects editor: its tool armed by key, then the jingle pressed through the bus; Esc closes it.
    activate(player, "^Stingrack$");
    player.key("f");
    ASSERT_TRUE(waitFor(20000, [&] {
        return player.showing("SlideVolCh") ||
               (player.press("b_jingle(0)") && waitFor(3000, [&] { return player.showing("SlideVolCh"); }));
    })) << "no effects editor";
    expectAccessible(player, "the effects editor", "SlideVolCh");
    player.key("Escape");
    EXPECT_TRUE(waitFor(10000, [&] { return !player.showing("SlideVolCh"); })) << "Esc left the editor open";
}

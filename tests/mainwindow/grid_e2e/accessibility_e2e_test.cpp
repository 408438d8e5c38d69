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

// Fails with what a screen reader could not make sense of in the windows shown now.
void expectNamed(const Player& player, const char* where) {
    QStringList faults;
    waitFor(10000, [&] {
        faults = player.namingFaults();
        return faults.isEmpty();
    });
    EXPECT_TRUE(faults.isEmpty()) << where << ":\n" << faults.join('\n').toStdString();
}

// The 1 kHz level and the sounding length of the captured output after the first `from` ms of it.
struct Heard {
    double level = 0;
    int soundingMs = 0;
};
Heard heardAfter(const QString& folder, int fromMs) {
    Heard h;
    const QString file = capturedFile(folder);
    if (file.isEmpty())
        return h;
    const std::vector<double> tone = toneBlocks(file, 50, 1000);
    for (std::size_t i = std::size_t(fromMs / 50); i < tone.size(); ++i) {
        h.level = std::max(h.level, tone[i]);
        h.soundingMs += tone[i] >= 0.02 ? 50 : 0;
    }
    return h;
}

// How many ms of output the capture holds.
int capturedMs(const QString& folder) {
    const QString file = capturedFile(folder);
    return file.isEmpty() ? 0 : int(blockPeaks(file, 50).size()) * 50;
}

// Opens the effects editor on the first jingle: its tool armed by key, then the jingle pressed through the
// bus (again while the editor has not shown).
bool openEffectsEditor(Player& player) {
    activate(player, "^Stingrack$");
    player.key("f");
    return waitFor(20000, [&] {
        return player.showing("SlidePos") ||
               (player.press("b_jingle(0)") && waitFor(3000, [&] { return player.showing("SlidePos"); }));
    });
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
        ASSERT_TRUE(
            writeFiles(folder, {{"palette.ini", "[Morning]\r\nPath_0=tone.wav\r\nPath_1=beep.wav\r\n"},
                                {"sr.ini", "[Settings]\r\nPaletteIndex=Morning\r\nConfirmExit=0\r\n"
                                           "CheckUpdate=0\r\nDisplayJingleSearch=1\r\n"}}));
        run("/usr/bin/sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", folder + "/tone.wav", "synth", "3",
                             "sine", "440", "vol", "0.5"});
        run("/usr/bin/sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", folder + "/beep.wav", "synth", "8",
                             "sine", "1000", "vol", "0.25"});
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
        expectNamed(player, tab);
    }
    saveScreenshot(player.display(), artefact("accessibility_settings.png"));

    // The audio-devices window, closed with Esc.
    ASSERT_TRUE(waitFor(10000, [&] { return player.press("tab", "Audio", settings); }));
    ASSERT_TRUE(player.press("btDevices"));
    ASSERT_TRUE(waitFor(15000, [&] { return player.showing("ckInputEnable"); })) << "no audio-devices window";
    expectAccessible(player, "the audio-devices window", "ckInputEnable");
    expectNamed(player, "the audio-devices window");
    const QStringList mixer = fixedToolWindowFaults(player, "Audio devices");
    EXPECT_TRUE(mixer.isEmpty()) << "the audio-devices window: " << mixer.join(", ").toStdString();
    player.key("Escape");
    EXPECT_TRUE(waitFor(10000, [&] { return !player.showing("ckInputEnable"); })) << "Esc left it open";
    ASSERT_TRUE(waitFor(15000, settingsShown)) << "the settings did not come back";

    // The backup chooser (its button on the Audio tab), closed with Esc.
    ASSERT_TRUE(waitFor(10000, [&] { return player.press("tab", "Audio", settings); }));
    ASSERT_TRUE(player.press("btExport"));
    ASSERT_TRUE(answerFileDialog(player, "Save As", folder + "/backup.zip")) << "no file dialog";
    auto chooserShown = [&] {
        return player.centre("description", "ckAccFile", "Select items to backup").has_value();
    };
    const bool chooser = waitFor(20000, chooserShown);
    saveScreenshot(player.display(), artefact("accessibility_backup.png"));
    // Which side kept it: the program never showing the window (a message or an error in its place), or
    // the bus not reading it by its title.
    if (!chooser) {
        QStringList shown;
        for (const QString& id :
             run("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "."}, player.env())
                 .split('\n', Qt::SkipEmptyParts))
            shown << run("/usr/bin/xdotool", {"getwindowname", id}, player.env()).trimmed();
        FAIL() << "no backup chooser; on the screen: "
               << (windowRequest(player, "Select items to backup") ? "shown" : "none")
               << ", its box on the bus in any window: " << player.showing("ckAccFile")
               << "; windows shown: " << shown.join(" | ").toStdString()
               << "; Error.log: " << fileText(folder + "/Error.log").toStdString();
    }
    expectAccessible(player, "the backup chooser", "ckAccFile");
    expectNamed(player, "the backup chooser");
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
    // With a result listed.
    ASSERT_TRUE(waitFor(10000, [&] { return player.setText("description", "txtJSearch", "be"); }));
    ASSERT_TRUE(waitFor(10000, [&] {
        return player.centre("item", "Morning", "Search a jingle").has_value();
    })) << "no result listed";
    expectNamed(player, "the search window");
    ASSERT_TRUE(player.press("btKbEsc"));
    EXPECT_TRUE(waitFor(10000, [&] { return !player.showing("btKbEsc"); }));

    // The effects editor: its tool armed by key, then the jingle pressed through the bus; Esc closes it.
    ASSERT_TRUE(openEffectsEditor(player)) << "no effects editor";
    expectAccessible(player, "the effects editor", "SlidePos");
    const QStringList editor = fixedToolWindowFaults(player, "Effects");
    EXPECT_TRUE(editor.isEmpty()) << "the effects editor: " << editor.join(", ").toStdString();
    player.key("Escape");
    EXPECT_TRUE(waitFor(10000, [&] { return !player.showing("SlidePos"); })) << "Esc left the editor open";
}

// The colour picker names its colours: the cell named "Red", pressed through the bus, colours the button red
// in the saved palette.
TEST_F(AccessibilityEndToEnd, TheColourPickerNamesItsColours) {
    ASSERT_TRUE(player.press("tab", "Options", {}));
    ASSERT_TRUE(waitFor(10000, [&] { return player.press("ckColorI"); }));
    ASSERT_TRUE(waitFor(20000, [&] {
        return player.showing("name", "Red") ||
               (player.press("b_jingle(0)") && waitFor(3000, [&] { return player.showing("name", "Red"); }));
    })) << "no colour named Red in the picker";
    expectNamed(player, "the colour picker");
    ASSERT_TRUE(player.press("name", "Red", {}));
    ASSERT_TRUE(waitFor(10000, [&] { return !player.showing("name", "Red"); })) << "the picker stayed open";
    ASSERT_TRUE(player.press("btExit"));
    waitFor(15000,
            [&] { return player.app().state() != QProcess::Running || player.press("name", "Yes", {}); });
    ASSERT_TRUE(player.app().waitForFinished(30000));
    EXPECT_EQ(savedValue(folder + "/palette.ini", "BTNCol_0"), "FF0000")
        << fileText(folder + "/palette.ini").toStdString();
}

// A show run as a screen reader runs it, through the bus alone: every control of every window shown on the
// way is named by what it shows or does; the jingle is fired by its name and its remaining time read; the
// announcement time is typed into the boxes named Minute and Second; the source status is read; the
// effects editor's 1 kHz band and tempo are set by their names, and the next play is heard louder at 1 kHz
// and shorter.
TEST_F(AccessibilityEndToEnd, AShowThroughTheBusAloneReadsAndSetsControlsByTheirNames) {
    for (const char* tab : {"Time announce", "Play stream", "Options", "Palettes"}) {
        ASSERT_TRUE(player.press("tab", tab, {})) << tab;
        ASSERT_TRUE(waitFor(10000, [&] { return player.showing("tab", tab); }));
        expectNamed(player, tab);
    }

    // Fired by its name, it plays and its remaining time counts down.
    const QString idle = player.textBy("namepart", "Remaining time");
    ASSERT_TRUE(idle.startsWith("Remaining time ")) << idle.toStdString();
    ASSERT_TRUE(player.press("namepart", "beep", {}));
    EXPECT_TRUE(waitFor(20000, [&] { return capturedSound(folder).soundingMs >= 300; })) << "not heard";
    QString first, later;
    EXPECT_TRUE(waitFor(10000,
                        [&] {
                            first = first.isEmpty() || first == idle
                                        ? player.textBy("namepart", "Remaining time")
                                        : first;
                            later = player.textBy("namepart", "Remaining time");
                            return first != idle && later != first && later != idle;
                        }))
        << "the remaining time read " << idle.toStdString() << ", " << first.toStdString() << ", "
        << later.toStdString();
    ASSERT_TRUE(player.press("name", "STOP ALL", {}));
    ASSERT_TRUE(waitFor(15000, [&] { return capturedSound(folder).silentTailMs >= 500; })) << "STOP ALL";
    const Heard plain = heardAfter(folder, 0);

    // The announcement time, typed into the boxes by their names.
    ASSERT_TRUE(player.press("tab", "Time announce", {}));
    ASSERT_TRUE(waitFor(10000, [&] { return player.setText("name", "Minute", "15"); }));
    ASSERT_TRUE(player.setText("name", "Second", "30"));
    EXPECT_EQ(player.content("name", "Minute"), "15");
    EXPECT_EQ(player.content("name", "Second"), "30");

    // The source status reads as a text of its own.
    ASSERT_TRUE(player.press("tab", "Play stream", {}));
    EXPECT_TRUE(waitFor(10000, [&] { return !player.content("name", "Source status").isEmpty(); }));

    // The effects editor, its tool chosen by name.
    ASSERT_TRUE(player.press("tab", "Options", {}));
    ASSERT_TRUE(waitFor(10000, [&] { return player.press("name", "Effects", {}); }));
    ASSERT_TRUE(waitFor(20000, [&] {
        return player.showing("name", "Playback position") ||
               (player.press("namepart", "beep", {}) &&
                waitFor(3000, [&] { return player.showing("name", "Playback position"); }));
    })) << "no effects editor";
    for (const char* tab : {"Volume and positions", "Effects"}) {
        ASSERT_TRUE(waitFor(10000, [&] { return player.press("tab", tab, {}); })) << tab;
        expectNamed(player, tab);
    }
    ASSERT_TRUE(waitFor(10000, [&] { return player.setValue("name", "1 kHz", 5); }));
    ASSERT_TRUE(player.setValue("name", "Tempo", 10));
    player.key("Escape");
    ASSERT_TRUE(waitFor(10000, [&] { return !player.showing("name", "Playback position"); }));
    // The status icon says what it shows.
    EXPECT_TRUE(waitFor(10000, [&] { return player.text("lblErr") == "The palette has changes to save"; }))
        << player.text("lblErr").toStdString();

    // Played again: louder at 1 kHz and a tenth shorter.
    const int before = capturedMs(folder);
    ASSERT_TRUE(player.press("namepart", "beep", {}));
    ASSERT_TRUE(waitFor(20000, [&] {
        const Heard h = heardAfter(folder, before);
        return h.soundingMs >= 1000 && capturedSound(folder).silentTailMs >= 500;
    })) << "the jingle did not play through again";
    const Heard shaped = heardAfter(folder, before);
    EXPECT_GT(shaped.level, plain.level * 1.4) << "the 1 kHz band set through the bus was not heard";
    // 8 s at 110 % tempo: 7.27 s.
    EXPECT_LT(shaped.soundingMs, 7490) << "the tempo set through the bus was not heard";
    EXPECT_GT(shaped.soundingMs, 7030);

    // The time typed in is what the exit stores, and the effects are saved with the palette.
    ASSERT_TRUE(player.press("btExit"));
    ASSERT_TRUE(waitFor(15000, [&] { return player.press("name", "Yes", {}); })) << "no question at Exit";
    ASSERT_TRUE(player.app().waitForFinished(30000));
    EXPECT_NE(savedValue(folder + "/palette.ini", "FXV_1"), "")
        << fileText(folder + "/palette.ini").toStdString();
    EXPECT_EQ(savedValue(folder + "/sr.ini", "TimeAnnMin"), "15");
    EXPECT_EQ(savedValue(folder + "/sr.ini", "TimeAnnSec"), "30");
}

// A show by keyboard alone: Tab reaches the grid, the arrows move among its buttons, Return fires the one
// with the focus (heard) and Esc stops it; Tab goes on to the hot buttons and the shown tab's controls; the
// key table still acts: Space replays the jingle played last, F6 and F5 switch the tabs.
TEST_F(AccessibilityEndToEnd, AShowByKeyboardAlone) {
    activate(player, "^Stingrack$");
    auto focusMovesTo = [&](const char* key, const QString& control) {
        player.key(key);
        return waitFor(5000, [&] { return player.focused() == control; });
    };
    ASSERT_TRUE(focusMovesTo("Tab", "b_jingle(0)"))
        << "Tab gave the focus to " << player.focused().toStdString();
    ASSERT_TRUE(focusMovesTo("Right", "b_jingle(1)")) << player.focused().toStdString();
    player.key("Return");
    EXPECT_TRUE(waitFor(15000, [&] { return capturedSound(folder).soundingMs >= 500; }))
        << "Return on the focused button played nothing";
    player.key("Escape");
    EXPECT_TRUE(waitFor(15000, [&] { return capturedSound(folder).silentTailMs >= 600; }))
        << "Esc stopped nothing";
    EXPECT_EQ(player.focused(), "b_jingle(1)") << "the keys moved the focus away";
    EXPECT_TRUE(focusMovesTo("Left", "b_jingle(0)")) << player.focused().toStdString();
    EXPECT_TRUE(focusMovesTo("Down", "b_jingle(5)")) << player.focused().toStdString();
    EXPECT_TRUE(focusMovesTo("Tab", "b_jingle(96)")) << player.focused().toStdString();
    // On into the shown tab's controls, its palette list last, then round to the grid.
    EXPECT_TRUE(focusMovesTo("Tab", "ckAssign")) << player.focused().toStdString();
    EXPECT_TRUE(focusMovesTo("shift+Tab", "b_jingle(96)")) << player.focused().toStdString();
    EXPECT_TRUE(focusMovesTo("shift+Tab", "b_jingle(0)")) << player.focused().toStdString();
    EXPECT_TRUE(focusMovesTo("shift+Tab", "lstPal")) << player.focused().toStdString();
    EXPECT_TRUE(focusMovesTo("shift+Tab", "btNew")) << player.focused().toStdString();
    EXPECT_TRUE(focusMovesTo("Tab", "lstPal")) << player.focused().toStdString();
    EXPECT_TRUE(focusMovesTo("Tab", "b_jingle(0)")) << player.focused().toStdString();

    // The key table is untouched.
    player.key("F6");
    EXPECT_TRUE(waitFor(10000, [&] { return player.showing("fraTab(1)"); })) << "F6 showed no announce tab";
    // The announcement tab: its time boxes first, then its toggles (the delay box is off until it is armed).
    for (const char* stop : {"b_jingle(96)", "DTMinute", "DTSecond", "ckTmAnn", "ckTmAnnAM", "b_tmAnJin"})
        EXPECT_TRUE(focusMovesTo("Tab", stop)) << stop << ": " << player.focused().toStdString();
    player.key("F5");
    EXPECT_TRUE(waitFor(10000, [&] { return player.showing("fraTab(0)"); })) << "F5 showed no palette tab";
    expectKeysAlive(player, folder, "the keyboard show");
}

// A French start reads French names: the tabs' controls, the time boxes and the effects editor's sliders
// are named from the French texts, with no program name or unnamed control on the way.
TEST(AccessibilityFrench, AFrenchStartReadsFrenchNames) {
    if (!Player::available() || !tool("/usr/bin/sox") || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool, sox and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    ASSERT_TRUE(writeFiles(folder, {{"palette.ini", "[Matin]\r\nPath_0=tone.wav\r\n"},
                                    {"sr.ini", "[Settings]\r\nPaletteIndex=Matin\r\nConfirmExit=0\r\n"
                                               "CheckUpdate=0\r\n"}}));
    run("/usr/bin/sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", folder + "/tone.wav", "synth", "3",
                         "sine", "440", "vol", "0.5"});
    Player player;
    for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        player.setEnv(name, "fr_FR.UTF-8");
    player.setScreen("1600x1000x24");
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(waitFor(20000, [&] { return player.text("b_jingle(0)").startsWith("tone"); }));

    for (const char* tab : {"Annonce horaire", "Source externe", "Options", "Palettes"}) {
        ASSERT_TRUE(player.press("tab", tab, {})) << tab;
        expectNamed(player, tab);
        if (QString(tab) == "Annonce horaire") {
            EXPECT_TRUE(waitFor(10000, [&] { return player.setText("name", "Seconde", "20"); }))
                << "no box named Seconde";
            EXPECT_EQ(player.content("name", "Seconde"), "20");
        }
        if (QString(tab) == "Source externe") {
            EXPECT_TRUE(
                waitFor(10000, [&] { return !player.content("description", "txtConDisp").isEmpty(); }));
        }
    }
    ASSERT_TRUE(player.press("tab", "Options", {}));
    ASSERT_TRUE(waitFor(10000, [&] { return player.press("name", "Effets", {}); }));
    ASSERT_TRUE(waitFor(20000, [&] {
        return player.showing("SlidePos") ||
               (player.press("b_jingle(0)") && waitFor(3000, [&] { return player.showing("SlidePos"); }));
    })) << "no effects editor";
    for (const char* tab : {"Volume et positions", "Effets"}) {
        ASSERT_TRUE(waitFor(10000, [&] { return player.press("tab", tab, {}); })) << tab;
        expectNamed(player, tab);
    }
    EXPECT_TRUE(waitFor(10000, [&] { return player.setValue("name", "Réverbération", 100); }))
        << "no slider named Réverbération";
    EXPECT_TRUE(player.setValue("name", "Réverbération", 0));
    player.key("Escape");
    EXPECT_TRUE(waitFor(10000, [&] { return !player.showing("SlidePos"); }));
    ASSERT_TRUE(player.press("btExit"));
    // The edit may be asked about: not kept.
    waitFor(10000,
            [&] { return player.app().state() != QProcess::Running || player.press("name", "Non", {}); });
    EXPECT_TRUE(player.app().waitForFinished(30000));
}

// The effects editor by the keyboard alone: on each page, Tab and Shift+Tab from the tab row go round the
// controls that page shows, its Close among them, every step on a named control that shows, and come back
// to the tab row without passing to a control of the page not shown.
TEST_F(AccessibilityEndToEnd, TabInTheEffectsEditorGoesRoundThePageShown) {
    ASSERT_TRUE(openEffectsEditor(player)) << "no effects editor";
    struct Page {
        const char* tab;
        const char* close;
        const char* own; // a control only that page holds
    };
    for (const Page& page :
         {Page{"Volume and positions", "btOKBis", "SlideVolCh"}, Page{"Effects", "btOK", "sldEQ(3)"}}) {
        ASSERT_TRUE(waitFor(10000, [&] { return player.press("tab", page.tab, {}); })) << page.tab;
        activate(player, "Effects");
        QStringList faults;
        const QStringList toRow = tabTo(player, "TabFX", &faults);
        ASSERT_TRUE(toRow.contains("TabFX") && faults.isEmpty())
            << page.tab << ": Tab went through " << toRow.join(' ').toStdString();
        for (const char* keys : {"Tab", "shift+Tab"}) {
            // Up to the first step onto no named control the editor shows (only a shown one is read as
            // focused): from a control the bus leaves off, the walk would go on blind.
            QStringList round;
            QString last = "TabFX";
            while (round.size() < 40 && (round.isEmpty() || last != "TabFX") && !last.isEmpty() &&
                   !last.startsWith('?')) {
                player.key(keys);
                std::optional<std::pair<QString, QRect>> now;
                waitFor(3000, [&] {
                    now = player.focusedControl("Effects");
                    return now && now->first != last;
                });
                last = now && now->first != last ? now->first : QString();
                round << last;
            }
            EXPECT_TRUE(round.contains("TabFX") && round.contains(page.close) && round.contains(page.own))
                << page.tab << ", " << keys << " went through " << round.join(' ').toStdString();
        }
    }
    player.key("Escape");
    EXPECT_TRUE(waitFor(10000, [&] { return !player.showing("SlidePos"); })) << "Esc left the editor open";
}

// Every control the keyboard reaches by Tab shows that it has the focus: the grid, the hot jingles and the
// palette list of the main window, the buttons, boxes, sliders and tab row of the settings window and the
// sliders and buttons of the effects editor.
TEST_F(AccessibilityEndToEnd, EachControlTabReachesShowsAMark) {
    QStringList unmarked;
    auto walk = [&](const QString& where, const QString& window, int stops) {
        for (const QString& c : unmarkedFocusStops(player, window, stops))
            unmarked << where + ": " + c;
    };
    activate(player, "^Stingrack$");
    walk("the main window", "Stingrack", 6);

    const QString settings = "Configuration settings";
    player.key("F2");
    ASSERT_TRUE(waitFor(15000, [&] { return player.centre("description", "btOK", settings).has_value(); }));
    for (const char* tab : {"Display & MIDI ", "Audio"}) {
        ASSERT_TRUE(waitFor(10000, [&] { return player.press("tab", tab, settings); })) << tab;
        walk(QString("the settings' ") + tab, settings, 60);
    }
    activate(player, settings);
    player.key("Escape");
    ASSERT_TRUE(waitFor(10000, [&] { return !player.centre("description", "btOK", settings).has_value(); }));

    ASSERT_TRUE(openEffectsEditor(player)) << "no effects editor";
    for (const char* tab : {"Volume and positions", "Effects"}) {
        ASSERT_TRUE(waitFor(10000, [&] { return player.press("tab", tab, {}); })) << tab;
        activate(player, "Effects");
        walk(QString("the effects editor's ") + tab, "Effects", 30);
    }
    EXPECT_TRUE(unmarked.isEmpty()) << "no focus mark on:\n" << unmarked.join('\n').toStdString();
    player.key("Escape");
}

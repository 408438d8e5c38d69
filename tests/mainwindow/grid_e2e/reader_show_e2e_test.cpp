// What a screen reader reads while a show runs: a playing jingle's button says that it plays and how long
// it has left, the toggles say whether they are on, the button's context menu is on the bus with items that
// act, the search window is run by its keys and its Play key, and the minimal view publishes only what it
// shows.
#include "tests/support/e2e/e2e_harness.h"

#include <QTemporaryDir>

using namespace sr::e2e;

namespace {

bool has(const QStringList& states, const char* state) {
    return states.contains(QString::fromLatin1(state));
}

} // namespace

// Two palettes, Morning (a 3 s tone on button 0, 20 s of it on button 1) and Evening (a 4 s beep on
// button 3), Morning open.
class ReaderShowEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Player::available() || !tool("/usr/bin/sox") || !tool("/usr/bin/openbox"))
            GTEST_SKIP() << "Xvfb, openbox, xdotool, sox and the accessibility bus are needed";
        folder = dir.path();
        ASSERT_TRUE(Player::prepare(folder));
        ASSERT_TRUE(writeFiles(folder, {{"palette.ini", "[Morning]\r\nPath_0=tone.wav\r\nPath_1=long.wav\r\n"
                                                        "[Evening]\r\nPath_3=beep.wav\r\n"},
                                        {"sr.ini", "[Settings]\r\nPaletteIndex=Morning\r\nConfirmExit=0\r\n"
                                                   "CheckUpdate=0\r\nDisplayJingleSearch=1\r\n"}}));
        writeTone(folder + "/tone.wav", 3, 440, 0.5);
        writeTone(folder + "/beep.wav", 4, 1000, 0.25);
        writeTone(folder + "/long.wav", 20, 440, 0.5);
        player.setScreen("1600x1000x24");
        ASSERT_TRUE(player.start(folder)) << "the main window never showed";
        ASSERT_TRUE(waitFor(20000, [&] { return player.text("b_jingle(1)").startsWith("long"); }))
            << "button 1 never showed its jingle";
    }
    void TearDown() override {
        // Ended through the bus as well; a test that ended it itself leaves nothing to do.
        if (player.app().state() == QProcess::Running && player.press("btExit")) {
            EXPECT_TRUE(player.app().waitForFinished(30000)) << "Exit did not close the program";
        }
    }

    // Whether the search window lists `entry` in the list `list` (lstPalRes or lstJingRes).
    bool lists(const char* list, const QString& entry) const {
        return player.showing(list) && player.children(list).contains(entry);
    }

    QTemporaryDir dir;
    QString folder;
    Player player;
};

TEST_F(ReaderShowEndToEnd, APlayingJingleAndTheTogglesPublishTheirState) {
    // Idle: not pressed, nothing left.
    EXPECT_FALSE(has(player.states("description", "b_jingle(1)"), "pressed"));
    EXPECT_EQ(player.value("description", "b_jingle(1)"), 0.0) << "an idle button has time left";

    // Playing: pressed, with the seconds left counting down from at most its 20 s.
    ASSERT_TRUE(player.press("b_jingle(1)"));
    ASSERT_TRUE(waitFor(15000, [&] { return has(player.states("description", "b_jingle(1)"), "pressed"); }))
        << "the playing button is not published as pressed";
    EXPECT_TRUE(waitFor(15000, [&] { return capturedSound(folder).soundingMs >= 300; })) << "not heard";
    double first = 0, later = 0;
    EXPECT_TRUE(waitFor(10000,
                        [&] {
                            const double now = player.value("description", "b_jingle(1)").value_or(-1);
                            if (first <= 0)
                                first = now;
                            later = now;
                            return first > 0 && first <= 20.05 && later > 0 && later < first;
                        }))
        << "the time left read " << first << " then " << later;

    // Stopped: idle again.
    ASSERT_TRUE(player.press("btStop"));
    EXPECT_TRUE(waitFor(15000, [&] { return !has(player.states("description", "b_jingle(1)"), "pressed"); }))
        << "the button still reads as playing after STOP ALL";
    EXPECT_EQ(player.value("description", "b_jingle(1)"), 0.0);

    // Auto repeat and touch play: each on switches the other off.
    auto checked = [&](const char* toggle) { return has(player.states("description", toggle), "checked"); };
    struct Step {
        const char* press;
        bool autoRepeat, touch;
    };
    for (const Step& s : {Step{"ckAutoRep", true, false}, Step{"ckTouch", false, true},
                          Step{"ckAutoRep", true, false}, Step{"ckAutoRep", false, false}}) {
        ASSERT_TRUE(player.press(s.press)) << s.press;
        EXPECT_TRUE(waitFor(10000, [&] { return checked("ckAutoRep") == s.autoRepeat; }))
            << "after " << s.press << " Auto repeat reads " << (s.autoRepeat ? "off" : "on");
        EXPECT_TRUE(waitFor(10000, [&] { return checked("ckTouch") == s.touch; }))
            << "after " << s.press << " Touch play reads " << (s.touch ? "off" : "on");
    }

    // Auto mix goes round off, on, No overlap: each mode said by its name and its state.
    struct Mode {
        const char* name;
        bool on;
    };
    for (const Mode& m : {Mode{"Auto mix", true}, Mode{"No overlap", true}, Mode{"Auto mix", false}}) {
        ASSERT_TRUE(player.press("ckAutoMix"));
        EXPECT_TRUE(waitFor(
            10000, [&] { return player.text("ckAutoMix") == m.name && checked("ckAutoMix") == m.on; }))
            << "Auto mix reads " << player.text("ckAutoMix").toStdString() << ", "
            << player.states("description", "ckAutoMix").join(' ').toStdString() << "; wanted " << m.name
            << (m.on ? " on" : " off");
    }
}

TEST_F(ReaderShowEndToEnd, TheButtonsContextMenuIsOnTheBusAndItsItemsAct) {
    ASSERT_TRUE(player.click("description", "b_jingle(0)", 3));
    ASSERT_TRUE(waitFor(15000, [&] { return player.showing("name", "Colorize"); }))
        << "the open context menu is not on the bus";
    // Its items are named by what they do.
    QStringList faults;
    waitFor(10000, [&] {
        faults = player.namingFaults();
        return faults.isEmpty();
    });
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();

    // An item run through its action does what a click on it does: Colorize opens the colour picker.
    ASSERT_TRUE(player.press("name", "Colorize", {}));
    auto pickerShown = [&] { return player.centre("description", "Color(0)", "Pick a color").has_value(); };
    EXPECT_TRUE(waitFor(15000, pickerShown)) << "Colorize run over the bus opened no colour picker";
    EXPECT_FALSE(player.showing("name", "Colorize")) << "the menu stayed open";
    // Under load, an alt+F4 sent as the picker had just got the focus once closed nothing, with the picker
    // active and its first cell focused, and the next one closed it: pressed again, as a presenter would.
    // Only while the picker is the active window: an alt+F4 on the main window would end the program.
    bool closed = false;
    for (int press = 0; press < 2 && !closed && activate(player, "Pick a color"); ++press) {
        player.key("alt+F4");
        closed = waitFor(10000, [&] { return !pickerShown(); });
    }
    EXPECT_TRUE(closed) << "the picker never had the keyboard, or alt+F4 did not close it";
    // The picker leaves the palette asked about at Exit: not kept.
    ASSERT_TRUE(player.press("btExit"));
    waitFor(10000,
            [&] { return player.app().state() != QProcess::Running || player.press("name", "No", {}); });
}

// By keyboard alone: the Menu key opens the focused button's menu with its first item current, so Down and
// Return pick the second one (Auto repeat) for that button only.
TEST_F(ReaderShowEndToEnd, TheMenuKeyOpensTheFocusedButtonsMenu) {
    // "Sequential Mode" is the menu's own: the toggles beside the grid share the play-mode names.
    auto menuShown = [&] { return player.showing("name", "Sequential Mode"); };
    activate(player, "^Stingrack$");
    player.key("Tab");
    ASSERT_TRUE(waitFor(5000, [&] { return player.focused() == "b_jingle(0)"; }))
        << player.focused().toStdString();
    player.key("Right");
    ASSERT_TRUE(waitFor(5000, [&] { return player.focused() == "b_jingle(1)"; }))
        << player.focused().toStdString();
    player.key("Menu");
    ASSERT_TRUE(waitFor(15000, menuShown)) << "the Menu key opened no menu";
    player.key("Down");
    player.key("Return");
    ASSERT_TRUE(waitFor(10000, [&] { return !menuShown(); })) << "Return left the menu open";
    player.key("Menu");
    ASSERT_TRUE(waitFor(15000, menuShown)) << "no menu the second time";
    player.key("Escape");
    ASSERT_TRUE(waitFor(10000, [&] { return !menuShown(); })) << "Esc left the menu open";
    EXPECT_EQ(player.focused(), "b_jingle(1)") << "the menu took the focus away";

    ASSERT_TRUE(player.press("btExit"));
    ASSERT_TRUE(waitFor(15000, [&] { return player.press("name", "Yes", {}); })) << "no question at Exit";
    ASSERT_TRUE(player.app().waitForFinished(30000));
    const QString palette = fileText(folder + "/palette.ini");
    EXPECT_EQ(savedValue(folder + "/palette.ini", "PlayMod_1"), "1") << palette.toStdString();
    EXPECT_NE(savedValue(folder + "/palette.ini", "PlayMod_0"), "1") << palette.toStdString();
}

// Esc closes the colour picker, reached by keys alone, as a click outside it does: no colour is given.
TEST_F(ReaderShowEndToEnd, EscClosesTheColourPickerWithoutAColour) {
    auto pickerShown = [&] { return player.centre("description", "Color(0)", "Pick a color").has_value(); };
    activate(player, "^Stingrack$");
    player.key("Tab");
    ASSERT_TRUE(waitFor(5000, [&] { return player.focused() == "b_jingle(0)"; }))
        << player.focused().toStdString();
    player.key("Menu");
    ASSERT_TRUE(waitFor(15000, [&] { return player.showing("name", "Colorize"); })) << "no menu";
    for (int i = 0; i < 7; ++i) // from Play / Stop down to Colorize
        player.key("Down");
    player.key("Return");
    ASSERT_TRUE(waitFor(15000, pickerShown)) << "Colorize opened no colour picker";
    ASSERT_TRUE(activate(player, "Pick a color")) << "the picker never had the keyboard";
    player.key("Escape");
    EXPECT_TRUE(waitFor(10000, [&] { return !pickerShown(); })) << "Esc left the picker open";

    // Nothing changed, so Exit asks nothing.
    ASSERT_TRUE(player.press("btExit"));
    ASSERT_TRUE(player.app().waitForFinished(30000)) << "Exit asked about changes nobody made";
    EXPECT_EQ(savedValue(folder + "/palette.ini", "BTNCol_0"), "")
        << fileText(folder + "/palette.ini").toStdString();
}

// The search run by its keys alone, then through the bus: Right goes into the chosen palette's jingles,
// Down picks one without opening it, Return opens it as a click does; the Play key does the same.
TEST_F(ReaderShowEndToEnd, TheSearchWindowByItsKeysAndByItsPlayKey) {
    auto searchShown = [&] { return player.showing("btKbGo"); };

    // Through the bus: the text set, Play lists the palette's jingles, Play again opens it.
    ASSERT_TRUE(player.press("btSearch"));
    ASSERT_TRUE(waitFor(15000, searchShown)) << "no search window";
    ASSERT_TRUE(waitFor(10000, [&] { return player.setText("description", "txtJSearch", "BEEP"); }));
    ASSERT_TRUE(waitFor(10000, [&] { return lists("lstPalRes", "Evening"); })) << "no palette found";
    ASSERT_TRUE(player.press("name", "Play", {}));
    ASSERT_TRUE(waitFor(10000, [&] { return lists("lstJingRes", "beep"); }))
        << "Play did not list the palette's jingles";
    ASSERT_TRUE(player.press("name", "Play", {}));
    EXPECT_TRUE(waitFor(15000, [&] { return !searchShown(); })) << "the second Play did not open the palette";
    EXPECT_TRUE(waitFor(15000, [&] { return player.text("b_jingle(3)").startsWith("beep"); }))
        << "Play did not open Evening";

    // By keys: F3 opens the window as it was left, Left goes back to the text, F3 there empties it.
    activate(player, "^Stingrack$");
    player.key("F3");
    ASSERT_TRUE(waitFor(15000, searchShown)) << "F3 opened no search window";
    activate(player, "Search a jingle");
    player.key("Left");
    ASSERT_TRUE(waitFor(10000, [&] { return player.showing("txtJSearch"); })) << "Left did not go back";
    player.key("F3");
    ASSERT_TRUE(waitFor(10000, [&] { return player.content("description", "txtJSearch").isEmpty(); }));
    player.xdotool({"type", "--delay", "50", "tone"});
    ASSERT_TRUE(waitFor(10000, [&] { return lists("lstPalRes", "Morning"); })) << "typing found nothing";
    player.key("Right");
    ASSERT_TRUE(waitFor(10000, [&] { return lists("lstJingRes", "tone"); }))
        << "Right did not list the palette's jingles";
    player.key("Down");
    EXPECT_TRUE(waitFor(10000, [&] { return player.selected("lstJingRes") == QStringList{"tone"}; }))
        << "Down picked " << player.selected("lstJingRes").join(',').toStdString();
    EXPECT_TRUE(searchShown()) << "Down opened the jingle instead of picking it";
    player.key("Return");
    EXPECT_TRUE(waitFor(15000, [&] { return !searchShown(); })) << "Return did not open the jingle";
    EXPECT_TRUE(waitFor(15000, [&] { return player.text("b_jingle(0)").startsWith("tone"); }))
        << "Return did not open Morning";
}

// In the minimal view the display is a strip: its lines laid out below it are not published as shown.
TEST_F(ReaderShowEndToEnd, TheMinimalViewPublishesOnlyWhatItShows) {
    activate(player, "^Stingrack$");
    player.key("F9");
    std::optional<QRect> display;
    ASSERT_TRUE(waitFor(15000, [&] {
        display = player.area("description", "picDispBack");
        return display && player.showing("lblClock(0)");
    })) << "F9 gave no minimal view";
    for (const char* line : {"lblDate", "lblTime", "lblMIDIIcon", "lblMIDIDevice"}) {
        const std::optional<QRect> at = player.area("description", line);
        EXPECT_TRUE(!at || display->contains(*at))
            << line << " is published as shown at " << at->y() << "-" << at->bottom() << " below the display "
            << display->y() << "-" << display->bottom();
    }
    QStringList faults;
    waitFor(10000, [&] {
        faults = player.namingFaults();
        return faults.isEmpty();
    });
    EXPECT_TRUE(faults.isEmpty()) << "the minimal view:\n" << faults.join('\n').toStdString();
}

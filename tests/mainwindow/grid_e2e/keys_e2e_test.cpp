// The real player under Xvfb, driven by the keyboard and the palette buttons: PgDn and PgUp step
// the palette list and open the palette shown, the arrow keys never move the list away from it,
// Space replays the jingle played last, Ctrl+click cuts instead of playing, and Save, save as,
// rename, new and delete reach palette.ini. Controls are found by their program names.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <string>
#include <sys/stat.h>

#include "tests/support/e2e/e2e_harness.h"

namespace {

using sr::e2e::Player;

// The file's identity and time: an atomic rewrite gives it a new one even when the bytes stay.
std::pair<ino_t, long> stamp(const QString& path) {
    struct stat st {};
    ::stat(path.toLocal8Bit().constData(), &st);
    return {st.st_ino, long(st.st_mtim.tv_sec) * 1000000000L + st.st_mtim.tv_nsec};
}

// Section names of an INI file in file order.
QStringList sections(const QString& path) {
    QStringList out;
    for (const QString& line : sr::e2e::fileText(path).split('\n')) {
        const QString t = line.trimmed();
        if (t.startsWith('[') && t.endsWith(']'))
            out << t.mid(1, t.size() - 2);
    }
    return out;
}

TEST(KeysEndToEnd, PaletteKeysSpaceCtrlClickAndThePaletteCommands) {
    if (!Player::available() || !sr::e2e::tool("/usr/bin/sox"))
        GTEST_SKIP() << "Xvfb, xdotool, dbus-daemon, at-spi2-core, python3-gi and sox are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    // Each palette's jingle has a level of its own, so the output tells which palette was loaded.
    for (const auto& [name, level] : {std::pair{"zulu", "0.1"}, {"alpha", "0.5"}, {"mike", "0.25"}})
        sr::e2e::run("/usr/bin/sox",
                     {"-n", "-r", "44100", "-c", "2", "-b", "16", folder + "/" + name + ".wav", "synth", "10",
                      "sine", "440", "vol", level});
    const QString ini = folder + "/palette.ini";
    {
        QFile p(ini);
        ASSERT_TRUE(p.open(QIODevice::WriteOnly));
        p.write("[Zulu]\r\nPath_0=zulu.wav\r\n[alpha]\r\nPath_0=alpha.wav\r\n[Mike]\r\nPath_0=mike.wav\r\n"
                "Path_1=mike.wav\r\n");
        QFile s(folder + "/sr.ini");
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        s.write("[Settings]\r\nPaletteIndex=alpha\r\nConfirmExit=0\r\nCheckUpdate=0\r\nLoopLstPal=0\r\n");
    }

    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(sr::e2e::waitFor(5000, [&] { return player.selected("lstPal") == QStringList{"alpha"}; }));

    // PgDn and PgUp step through the list in its sorted order and open the palette shown.
    player.key("Next");
    EXPECT_TRUE(sr::e2e::waitFor(3000, [&] { return player.selected("lstPal") == QStringList{"Mike"}; }));
    EXPECT_EQ(player.text("txtDisPal"), "Mike");
    player.key("Prior");
    EXPECT_TRUE(sr::e2e::waitFor(3000, [&] { return player.selected("lstPal") == QStringList{"alpha"}; }));
    player.key("Next");
    EXPECT_TRUE(sr::e2e::waitFor(3000, [&] { return player.selected("lstPal") == QStringList{"Mike"}; }));
    // The loader fills the buttons a moment after the last step.
    EXPECT_TRUE(sr::e2e::waitFor(5000, [&] { return player.text("b_jingle(0)").startsWith("mike"); }))
        << "Mike's buttons never filled: " << player.text("b_jingle(0)").toStdString();

    // A pick focuses the list; the arrow keys then never move it away from the palette loaded.
    ASSERT_TRUE(player.click("item", "Mike")); // the list's entry, not the display's palette name
    ASSERT_TRUE(sr::e2e::waitFor(10000, [&] { return player.focused() == "lstPal"; }))
        << "the list never had the focus: " << player.focused().toStdString();
    for (const char* k : {"Down", "Down", "Up", "Home", "End"})
        player.key(k);
    EXPECT_TRUE(sr::e2e::holds(1000, [&] { return player.selected("lstPal") == QStringList{"Mike"}; }));
    EXPECT_EQ(player.text("txtDisPal"), "Mike");

    // Play button 0, Esc stops it, Space plays it again, Esc.
    const auto heard = [&](int fromMs) {
        return sr::e2e::waitFor(15000, [&] {
            const sr::e2e::Sound now = sr::e2e::capturedSound(folder);
            return now.soundingMs >= fromMs + 300 && now.silentTailMs == 0;
        });
    };
    const auto stopped = [&] {
        return sr::e2e::waitFor(15000, [&] { return sr::e2e::capturedSound(folder).silentTailMs >= 600; });
    };
    ASSERT_TRUE(player.click("description", "b_jingle(0)"));
    EXPECT_TRUE(heard(0)) << "the press played nothing";
    player.key("Escape");
    EXPECT_TRUE(stopped()) << "Esc stopped nothing";
    player.key("space");
    EXPECT_TRUE(heard(sr::e2e::capturedSound(folder).soundingMs)) << "Space played nothing";
    player.key("Escape");
    EXPECT_TRUE(stopped()) << "Esc stopped nothing after Space";

    // Ctrl held: the poll shows the move hint; a click cuts (the caption goes to the clipboard) and
    // plays nothing.
    player.xdotool({"keydown", "ctrl"});
    EXPECT_TRUE(sr::e2e::waitFor(5000, [&] { return player.showing("lblDispMessage"); }));
    EXPECT_FALSE(player.text("lblDispMessage").isEmpty());
    EXPECT_TRUE(player.showing("ckJingSel(0)")) << "the selection boxes show on the buttons with a jingle";
    EXPECT_TRUE(sr::e2e::saveScreenshot(player.display(),
                                        QString::fromLatin1(SR_BIN_DIR) + "/../tests/keys_e2e_ctrl.png"));
    player.click("description", "b_jingle(1)");
    EXPECT_TRUE(sr::e2e::waitFor(5000, [&] {
        return player.text("lblDispMessage") == "Click the target button";
    })) << "the click took no cut";
    player.xdotool({"keyup", "ctrl"});
    EXPECT_TRUE(sr::e2e::waitFor(5000, [&] { return !player.showing("lblDispMessage"); }));

    // Save: the first press opens the name box with the open palette's name, the second writes it.
    const auto before = stamp(ini);
    ASSERT_TRUE(player.click("description", "btSave"));
    ASSERT_TRUE(sr::e2e::waitFor(3000, [&] { return player.showing("txtSave"); }));
    EXPECT_EQ(player.text("txtSave"), "Mike");
    ASSERT_TRUE(player.click("description", "btSave"));
    EXPECT_TRUE(sr::e2e::waitFor(3000, [&] { return stamp(ini) != before; })) << "Save rewrote nothing";
    EXPECT_EQ(sections(ini).count("Mike"), 1);
    EXPECT_FALSE(player.showing("txtSave"));

    // Save as "Neu" by typing into the box and Enter.
    ASSERT_TRUE(player.click("description", "btSave"));
    ASSERT_TRUE(sr::e2e::waitFor(3000, [&] { return player.showing("txtSave"); }));
    player.xdotool({"key", "BackSpace", "BackSpace", "BackSpace", "BackSpace"});
    player.xdotool({"type", "Neu"});
    player.key("Return");
    EXPECT_TRUE(sr::e2e::waitFor(3000, [&] { return sections(ini).contains("Neu"); }));
    EXPECT_TRUE(sr::e2e::waitFor(3000, [&] { return player.selected("lstPal") == QStringList{"Neu"}; }));
    EXPECT_TRUE(sections(ini).contains("Mike")) << "save as keeps the original";

    // Rename (the right button) "Neu" to "Nord".
    ASSERT_TRUE(player.click("description", "btSave", 3));
    ASSERT_TRUE(sr::e2e::waitFor(3000, [&] { return player.showing("txtSave"); }));
    player.xdotool({"key", "BackSpace", "BackSpace", "BackSpace"});
    player.xdotool({"type", "Nord"});
    player.key("Return");
    EXPECT_TRUE(sr::e2e::waitFor(3000, [&] { return sections(ini).contains("Nord"); }));
    EXPECT_FALSE(sections(ini).contains("Neu"));

    // New: answered Yes, the buttons empty and nothing is selected; saved as "Frisch".
    ASSERT_TRUE(player.click("description", "btNew"));
    ASSERT_TRUE(sr::e2e::waitFor(3000, [&] { return player.centre("name", "Yes").has_value(); }));
    player.click("name", "Yes");
    EXPECT_TRUE(sr::e2e::waitFor(3000, [&] { return player.selected("lstPal").isEmpty(); }));
    ASSERT_TRUE(player.click("description", "btSave"));
    ASSERT_TRUE(sr::e2e::waitFor(3000, [&] { return player.showing("txtSave"); }));
    EXPECT_EQ(player.text("txtSave"), "");
    player.xdotool({"type", "Frisch"});
    player.key("Return");
    EXPECT_TRUE(sr::e2e::waitFor(3000, [&] { return sections(ini).contains("Frisch"); }));

    // Delete the selected "Frisch": answered Yes, it leaves the file and the palette before it opens.
    EXPECT_TRUE(sr::e2e::waitFor(3000, [&] { return player.selected("lstPal") == QStringList{"Frisch"}; }));
    ASSERT_TRUE(player.click("description", "btDelPal"));
    ASSERT_TRUE(sr::e2e::waitFor(3000, [&] { return player.centre("name", "Yes").has_value(); }));
    player.click("name", "Yes");
    EXPECT_TRUE(sr::e2e::waitFor(3000, [&] { return !sections(ini).contains("Frisch"); }));
    EXPECT_TRUE(sr::e2e::waitFor(3000, [&] { return player.selected("lstPal") == QStringList{"alpha"}; }));

    const QString shot = QString::fromLatin1(SR_BIN_DIR) + "/../tests/keys_e2e_window.png";
    EXPECT_TRUE(sr::e2e::saveScreenshot(player.display(), shot));
    ASSERT_TRUE(player.click("description", "btExit"));
    const bool ended = player.app().waitForFinished(20000);
    ASSERT_TRUE(ended) << "Exit did not close the program";
    player.stop();
    EXPECT_EQ(sections(ini), (QStringList{"Zulu", "alpha", "Mike", "Nord"}));

    // The output: Mike's jingle twice (the press and Space), nothing from the Ctrl+click, and never
    // the jingle of a palette stepped over.
    const QStringList wavs = QDir(folder + "/cap").entryList({"*.wav"}, QDir::Files);
    ASSERT_FALSE(wavs.isEmpty());
    const std::vector<double> stretches =
        sr::e2e::soundingStretches(sr::e2e::blockPeaks(folder + "/cap/" + wavs.front(), 50));
    ASSERT_EQ(stretches.size(), 2u);
    for (double peak : stretches)
        EXPECT_NEAR(peak, 0.25, 0.02);
}

} // namespace

TEST(KeysEndToEnd, AShortShowByKeyboardNeverLeavesAKeyDead) {
    if (!Player::available() || !sr::e2e::tool("/usr/bin/sox") || !sr::e2e::tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool, dbus-daemon, at-spi2-core, python3-gi and sox are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    for (const char* name : {"opener", "bed"})
        sr::e2e::run("/usr/bin/sox",
                     {"-n", "-r", "44100", "-c", "2", "-b", "16", folder + "/" + name + ".wav", "synth", "30",
                      "sine", "440", "vol", "0.4"});
    ASSERT_TRUE(sr::e2e::writeFiles(
        folder, {{"palette.ini", "[Früh]\r\nPath_0=opener.wav\r\n[Spät]\r\nPath_0=bed.wav\r\n"},
                 {"sr.ini",
                  "[Settings]\r\nPaletteIndex=Früh\r\nConfirmExit=0\r\nCheckUpdate=0\r\nLoopLstPal=1\r\n"}}));
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(sr::e2e::waitFor(15000, [&] { return player.text("b_jingle(0)").startsWith("opener"); }));
    // The one click of the show: the first jingle, so that Space has one to replay.
    ASSERT_TRUE(player.click("description", "b_jingle(0)"));
    ASSERT_TRUE(sr::e2e::waitFor(15000, [&] { return sr::e2e::capturedSound(folder).soundingMs >= 300; }));
    player.key("Escape");
    ASSERT_TRUE(sr::e2e::waitFor(15000, [&] { return sr::e2e::capturedSound(folder).silentTailMs >= 600; }));

    // Each step's keys, and what shows once it has acted.
    QImage screenBefore; // the screen before each step
    const auto moved = [&] { return sr::e2e::screenshot(player.display()) != screenBefore; };
    const auto other = [&] { return player.otherWindow().has_value(); };
    const auto none = [&] { return !player.otherWindow().has_value(); };
    const auto shown = [&](const char* name) { return [&player, name] { return player.showing(name); }; };
    const auto gone = [&](const char* name) { return [&player, name] { return !player.showing(name); }; };
    struct Step {
        std::string name;
        QString key; // a key, or "click:" and the program name of a control to click
        std::function<bool()> done;
    };
    const std::vector<Step> show{
        {"F6", "F6", shown("DTMinute")},
        {"F7", "F7", shown("cmbStream")},
        {"F8", "F8", shown("btSettings")},
        {"F5", "F5", shown("lstPal")},
        {"a click on the Play stream tab", "click:ckTab(2)", shown("cmbStream")},
        {"a click on the Time announce tab", "click:ckTab(1)", shown("DTMinute")},
        {"a click on the Options tab", "click:ckTab(3)", shown("btSettings")},
        {"a click on the Palettes tab", "click:ckTab(0)", shown("lstPal")},

        {"PgDn", "Next", [&] { return player.text("txtDisPal") == QString::fromUtf8("Spät"); }},
        {"PgUp", "Prior", [&] { return player.text("txtDisPal") == QString::fromUtf8("Früh"); }},
        {"F9", "F9", gone("ckTab(1)")}, // minimal view: no tabs
        {"F9 twice", "F9", moved},      // minimal view at the top
        {"F9 thrice", "F9", shown("ckTab(1)")},
        {"F11 (maximised)", "F11", moved},
        {"F11 (full screen)", "F11", moved},
        {"F11 (normal)", "F11", moved},
        {"F2", "F2", other},
        {"F2 and back", "F2", none},
        {"F1", "F1", other},
        {"F1 and back", "Escape", none}, // the manual is in the browser, or a box says it is missing
    };
    for (const Step& s : show) {
        screenBefore = sr::e2e::stillScreen(player);
        if (s.key.startsWith("click:"))
            EXPECT_TRUE(player.click("description", s.key.mid(6))) << s.name << ": no such control";
        else
            player.key(s.key);
        EXPECT_TRUE(sr::e2e::waitFor(15000, s.done)) << s.name << " did not act";
        sr::e2e::stillScreen(player); // the window manager's answers to a mode change
        if (!player.otherWindow())
            sr::e2e::expectKeysAlive(player, folder, s.name);
    }
    // With the address box focused to type an address, Esc still stops all and F5 still changes the tab.
    player.key("F7");
    ASSERT_TRUE(sr::e2e::waitFor(15000, shown("cmbStream")));
    const int before = sr::e2e::capturedSound(folder).soundingMs;
    player.key("space");
    ASSERT_TRUE(sr::e2e::waitFor(15000, [&] {
        const sr::e2e::Sound s = sr::e2e::capturedSound(folder);
        return s.soundingMs >= before + 300 && s.silentTailMs == 0;
    }));
    ASSERT_TRUE(player.click("description", "cmbStream"));
    ASSERT_TRUE(sr::e2e::waitFor(10000, [&] { return player.focused() == "cmbStream"; }))
        << "the address box never had the focus: " << player.focused().toStdString();
    player.key("Escape");
    EXPECT_TRUE(sr::e2e::waitFor(15000, [&] { return sr::e2e::capturedSound(folder).silentTailMs >= 600; }))
        << "Esc stopped nothing from the stream address box";
    player.key("F5");
    EXPECT_TRUE(sr::e2e::waitFor(15000, shown("lstPal"))) << "F5 did not act from the stream address box";
    sr::e2e::stillScreen(player);
    sr::e2e::expectKeysAlive(player, folder, "F5 from the stream address box");
    EXPECT_TRUE(sr::e2e::saveScreenshot(player.display(),
                                        QString::fromLatin1(SR_BIN_DIR) + "/../tests/keys_e2e_show.png"));
    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(20000));
}

// A modifier's hint stands over the date only while the key is held: neither the way back from minimal
// view nor a change of the interface language leaves an old one standing.
TEST(KeysEndToEnd, AModifiersHintNeverStaysOverTheDate) {
    if (!Player::available() || !sr::e2e::tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool, dbus-daemon, at-spi2-core and python3-gi are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    ASSERT_TRUE(sr::e2e::writeFiles(
        folder, {{"palette.ini", "[Früh]\r\n"},
                 {"sr.ini", "[Settings]\r\nPaletteIndex=Früh\r\nConfirmExit=0\r\nCheckUpdate=0\r\n"}}));
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    auto tap = [&](const char* modifier) {
        player.xdotool({"keydown", modifier});
        EXPECT_TRUE(sr::e2e::waitFor(5000, [&] { return player.showing("lblDispMessage"); }))
            << modifier << " showed no hint";
        player.xdotool({"keyup", modifier});
        EXPECT_TRUE(sr::e2e::waitFor(5000, [&] { return !player.showing("lblDispMessage"); }))
            << "the hint stayed after " << modifier << " was released";
    };
    auto noHint = [&](const std::string& after) {
        EXPECT_TRUE(sr::e2e::holds(1000, [&] { return !player.showing("lblDispMessage"); }))
            << "after " << after << " the hint \"" << player.text("lblDispMessage").toStdString()
            << "\" stands over the date";
        EXPECT_TRUE(player.showing("lblDate")) << "after " << after;
    };

    tap("ctrl");
    player.key("F9");
    ASSERT_TRUE(sr::e2e::waitFor(10000, [&] { return !player.showing("ckTab(1)"); })) << "no minimal view";
    const QImage minimal = sr::e2e::stillScreen(player);
    player.key("F9"); // minimal view at the top
    ASSERT_TRUE(sr::e2e::waitFor(10000, [&] { return sr::e2e::screenshot(player.display()) != minimal; }))
        << "the minimal view never moved to the top";
    sr::e2e::stillScreen(player);
    player.key("F9");
    ASSERT_TRUE(sr::e2e::waitFor(10000, [&] { return player.showing("ckTab(1)"); })) << "no normal view";
    noHint("minimal view and back");

    tap("shift");
    player.key("F2");
    ASSERT_TRUE(sr::e2e::waitFor(10000, [&] { return player.showing("btOK"); })) << "no settings dialog";
    ASSERT_TRUE(player.click("name", "Interface"));
    ASSERT_TRUE(sr::e2e::waitFor(5000, [&] { return player.showing("cmbLang"); }));
    const auto windows = [&] {
        return sr::e2e::run("/usr/bin/xdotool",
                            {"search", "--onlyvisible", "--pid", QString::number(player.app().processId())},
                            player.env())
            .split('\n', Qt::SkipEmptyParts)
            .size();
    };
    const qsizetype shownBefore = windows();
    ASSERT_TRUE(player.click("description", "cmbLang"));
    ASSERT_TRUE(sr::e2e::waitFor(10000, [&] { return windows() > shownBefore; })) << "the list never opened";
    player.key("Down");
    player.key("Return");
    EXPECT_TRUE(sr::e2e::waitFor(10000, [&] { return player.text("btExit") == "Quitter"; }))
        << "the language did not change: " << player.text("btExit").toStdString();
    player.key("F2");
    ASSERT_TRUE(sr::e2e::waitFor(10000, [&] { return !player.showing("btOK"); })) << "the dialog stayed";
    noHint("a change of language");
    EXPECT_TRUE(sr::e2e::saveScreenshot(player.display(),
                                        QString::fromLatin1(SR_BIN_DIR) + "/../tests/keys_e2e_hint.png"));
    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(20000));
}

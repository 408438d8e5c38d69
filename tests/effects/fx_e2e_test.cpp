// The effects editor in the real player under Xvfb: opened on a loaded button through its context menu,
// its volume slider found by program name and moved with the keyboard, closed, and the jingle then heard
// louder in the captured output; the change reaches the saved palette.
#include <QTemporaryDir>
#include <csignal>

#include "tests/support/e2e/e2e_harness.h"

using namespace sr::e2e;

namespace {

QString capture(const QString& folder) {
    const QStringList wavs = QDir(folder + "/cap").entryList({"*.wav"}, QDir::Files);
    return wavs.isEmpty() ? QString() : folder + "/cap/" + wavs.front();
}

// Opens the editor on button 0 through the context menu's effects item: the seventh row (a menu is no
// part of the accessibility tree, and it opens under the pointer without the keyboard).
void openFromTheMenu(Player& player) {
    ASSERT_TRUE(player.click("description", "b_jingle(0)", 3));
    std::optional<QRect> menu;
    ASSERT_TRUE(waitFor(5000, [&] { return (menu = player.otherWindow()).has_value(); })) << "no menu";
    stillScreen(player);
    saveScreenshot(player.display(), artefact("effects_editor_e2e_menu.png"));
    const int row = (menu->height() - 10) / 15; // 15 items and a separator line
    player.xdotool({"mousemove", QString::number(menu->x() + 60),
                    QString::number(menu->y() + 5 + row * 6 + row / 2), "click", "1"});
    ASSERT_TRUE(waitFor(10000, [&] { return player.showing("SlidePos"); })) << "the editor never opened";
}

} // namespace

TEST(EffectsEditorEndToEnd, TheContextMenuOpensTheEditorAndItsVolumeIsHeard) {
    if (!Player::available() || !tool("/usr/bin/sox") || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool, sox and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    writeFiles(folder, {{"palette.ini", "[Morning]\r\nPath_0=tone.wav\r\nVolm_0=50\r\nPlayMod_0=3\r\n"},
                        {"sr.ini", "[Settings]\r\nPaletteIndex=Morning\r\nActiveFXTab=1\r\nAutoSave="
                                   "1\r\nConfirmExit=0\r\nCheckUpdate=0\r\n"}});
    run("/usr/bin/sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", folder + "/tone.wav", "synth", "2",
                         "sine", "440", "vol", "0.5"});
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    QMap<QString, Control> c;
    ASSERT_TRUE(waitFor(20000, [&] {
        c = player.controls();
        return c.contains("b_jingle(0)") && c["b_jingle(0)"].name.startsWith("tone");
    })) << player.treeOutput();

    openFromTheMenu(player);
    ASSERT_TRUE(waitFor(5000, [&] { return player.text("lblVolVal") == "50 %"; }))
        << player.text("lblVolVal").toStdString();
    stillScreen(player);
    EXPECT_TRUE(saveScreenshot(player.display(), artefact("effects_editor_e2e.png")));

    // The volume slider by its program name: focused by a click, then End.
    ASSERT_TRUE(player.click("description", "SlideVolCh"));
    player.key("End");
    ASSERT_TRUE(waitFor(5000, [&] { return player.text("lblVolVal") == "100 %"; }))
        << player.text("lblVolVal").toStdString();
    // The effects tab, then its own Close (which stores that tab).
    ASSERT_TRUE(player.click("name", "Effects")) << "no effects tab";
    ASSERT_TRUE(waitFor(5000, [&] { return player.showing("sldEQ(3)"); })) << "the effects tab never showed";
    stillScreen(player);
    EXPECT_TRUE(saveScreenshot(player.display(), artefact("effects_editor_e2e_tab0.png")));
    ASSERT_TRUE(player.click("description", "btOK"));
    ASSERT_TRUE(waitFor(5000, [&] { return !player.showing("SlidePos"); })) << "the editor stayed open";

    // Saved with the palette (automatic saving waits for the editor to close).
    ASSERT_TRUE(waitFor(10000, [&] {
        QFile f(folder + "/palette.ini");
        return f.open(QIODevice::ReadOnly) && !f.readAll().contains("Volm_0=50");
    })) << "the palette kept the old volume";

    // The jingle played from its button is heard at full level now (a 0.5 tone; at 50 % it was 0.25).
    ASSERT_TRUE(player.click("description", "b_jingle(0)"));
    // The two-second tone played through.
    EXPECT_TRUE(waitFor(20000,
                        [&] {
                            const Sound s = capturedSound(folder);
                            return s.soundingMs >= 1800 && s.silentTailMs >= 300;
                        }))
        << "the press played " << capturedSound(folder).soundingMs << " ms";
    saveScreenshot(player.display(), artefact("effects_editor_e2e_after.png"));
    ASSERT_TRUE(player.click("description", "btExit"));
    ASSERT_TRUE(player.app().waitForFinished(20000)) << "Exit did not close the program";
    QFile sr(folder + "/sr.ini");
    ASSERT_TRUE(sr.open(QIODevice::ReadOnly));
    EXPECT_TRUE(sr.readAll().contains("ActiveFXTab=0"));
    const std::vector<double> heard = soundingStretches(blockPeaks(capture(folder), 10));
    ASSERT_EQ(heard.size(), 1u) << "the editor's opening and closing played nothing; the press played once";
    EXPECT_NEAR(heard.front(), 0.5, 0.03);
}

// The reverb preset the program ships, as choosing it in the editor sets a button: a short tone rings on
// after its dry sound ends, for a time near the preset's second, in the running player's output.
TEST(EffectsEditorEndToEnd, TheShippedReverbPresetRingsInThePlayersOutput) {
    if (!Player::available() || !tool("/usr/bin/sox") || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool, sox and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    const QByteArray settings = "[Settings]\r\nPaletteIndex=Morning\r\nConfirmExit=0\r\nCheckUpdate=0\r\n";
    writeFiles(folder, {{"sr.ini", settings}});
    {
        // A first start writes the shipped presets.
        Player first;
        ASSERT_TRUE(first.start(folder)) << "the main window never showed";
        ASSERT_TRUE(first.click("description", "btExit"));
        ASSERT_TRUE(first.app().waitForFinished(20000));
    }
    QString preset;
    bool inReverb = false;
    for (const QString& line : fileText(folder + "/FXpresets.ini").split('\n')) {
        const QString l = line.trimmed();
        if (l.startsWith('['))
            inReverb = l == "[Reverb 1 sec]";
        else if (inReverb && l.startsWith("FXP="))
            preset = l.mid(4);
    }
    ASSERT_FALSE(preset.isEmpty()) << fileText(folder + "/FXpresets.ini").toStdString();

    QDir(folder + "/cap").removeRecursively();
    writeFiles(folder, {{"palette.ini", "[Morning]\r\nPath_0=tone.wav\r\nFXV_0=" + preset.toUtf8() + "\r\n"},
                        {"sr.ini", settings}});
    run("/usr/bin/sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", folder + "/tone.wav", "synth", "0.5",
                         "sine", "440", "vol", "0.5"});
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(waitFor(20000, [&] { return player.text("b_jingle(0)").startsWith("tone"); }));
    ASSERT_TRUE(player.click("description", "b_jingle(0)"));
    ASSERT_TRUE(waitFor(30000, [&] {
        const Sound s = capturedSound(folder);
        return s.soundingMs > 0 && s.silentTailMs >= 3000;
    })) << "the tone never sounded and ended";
    ASSERT_TRUE(player.click("description", "btExit"));
    ASSERT_TRUE(player.app().waitForFinished(20000));

    // 10 ms blocks: the dry tone starts at the first block at its level; the tail lasts while the output
    // stays above 60 dB under the tone's level.
    const std::vector<double> peaks = blockPeaks(capture(folder), 10);
    const auto start = std::find_if(peaks.begin(), peaks.end(), [](double p) { return p >= 0.1; });
    ASSERT_NE(start, peaks.end());
    const auto last = std::find_if(peaks.rbegin(), peaks.rend(), [](double p) { return p >= 0.0005; }).base();
    const double tail = double(last - start) / 100 - 0.5;
    EXPECT_GE(tail, 0.3) << "the reverb's tail after the dry tone, in seconds";
    EXPECT_LE(tail, 1.6) << "the reverb's tail after the dry tone, in seconds";
}

// An equaliser slider's handle dragged to the top of its track boosts its band, as on every mixer: the
// label says +10 dB and a tone at the band's centre plays 10 dB louder from its button.
TEST(EffectsEditorEndToEnd, AnEqualiserSliderAtTheTopBoostsItsBand) {
    if (!Player::available() || !tool("/usr/bin/sox") || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool, sox and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    writeFiles(folder, {{"palette.ini", "[Morning]\r\nPath_0=tone.wav\r\n"},
                        {"sr.ini", "[Settings]\r\nPaletteIndex=Morning\r\nActiveFXTab=0\r\nConfirmExit=0\r\n"
                                   "CheckUpdate=0\r\n"}});
    // Band 3 is centred on 1 kHz (the default bands): a 1 kHz tone at 0.1.
    run("/usr/bin/sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", folder + "/tone.wav", "synth", "2",
                         "sine", "1000", "vol", "0.1"});
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(waitFor(20000, [&] { return player.text("b_jingle(0)").startsWith("tone"); }));
    openFromTheMenu(player);
    ASSERT_TRUE(waitFor(5000, [&] { return player.showing("sldEQ(3)"); })) << "the effects tab never showed";
    ASSERT_EQ(player.text("lblEQ(3)"), "1 kHz");
    const QRect eq = player.controlsWith({"sldEQ(3)"}).value("sldEQ(3)").screen;
    ASSERT_GT(eq.height(), 40);
    // The handle stands in the middle at 0 dB: dragged from there to the top of the track.
    const QPoint from = eq.center();
    player.xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1"});
    for (int y = from.y(); y >= eq.top() - 10; y -= 8)
        player.xdotool({"mousemove", QString::number(from.x()), QString::number(y)});
    player.xdotool({"mouseup", "1"});
    EXPECT_TRUE(waitFor(5000, [&] { return player.text("lblEQV(3)") == "+10 dB"; }))
        << "the top of the track reads " << player.text("lblEQV(3)").toStdString();
    saveScreenshot(player.display(), artefact("effects_editor_e2e_eq_top.png"));
    ASSERT_TRUE(player.click("description", "btOK"));
    ASSERT_TRUE(waitFor(5000, [&] { return !player.showing("SlidePos"); })) << "the editor stayed open";
    ASSERT_TRUE(player.click("description", "b_jingle(0)"));
    ASSERT_TRUE(waitFor(30000, [&] {
        const Sound s = capturedSound(folder);
        return s.soundingMs >= 1500 && s.silentTailMs >= 500;
    })) << "the tone never played";
    ::kill(pid_t(player.app().processId()), SIGTERM); // ends it as Exit does
    ASSERT_TRUE(player.app().waitForFinished(20000));
    std::vector<double> level = toneBlocks(capture(folder), 100, 1000);
    std::sort(level.begin(), level.end());
    ASSERT_FALSE(level.empty());
    // 0.1 boosted by 10 dB is 0.316 (cut by 10 dB it would be 0.032).
    EXPECT_NEAR(20 * std::log10(level.back() / 0.1), 10.0, 1.0);
}

// An equaliser band moved and then reset in the editor leaves the button as it was: nothing waits to be
// saved, so a palette switch asks nothing. An edit made before the editor opened still waits afterwards
// and is asked about at Exit.
TEST(EffectsEditorEndToEnd, AResetToTheOpeningValuesLeavesOnlyTheEditsMadeBefore) {
    if (!Player::available() || !tool("/usr/bin/sox") || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool, sox and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path(), ini = folder + "/palette.ini";
    ASSERT_TRUE(Player::prepare(folder));
    const QByteArray palettes =
        "[Morning]\r\nPath_0=tone.wav\r\nPath_1=tone.wav\r\n[News]\r\nPath_0=tone.wav\r\n";
    writeFiles(folder, {{"palette.ini", palettes},
                        {"sr.ini", "[Settings]\r\nPaletteIndex=Morning\r\nActiveFXTab=0\r\nAutoSave=0\r\n"
                                   "LoopLstPal=0\r\nConfirmExit=0\r\nCheckUpdate=0\r\n"}});
    run("/usr/bin/sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", folder + "/tone.wav", "synth", "2",
                         "sine", "440", "vol", "0.5"});
    Player player;
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    const auto moveAndReset = [&] {
        ASSERT_TRUE(waitFor(20000, [&] { return player.text("b_jingle(0)").startsWith("tone"); }));
        openFromTheMenu(player);
        ASSERT_TRUE(waitFor(5000, [&] { return player.showing("sldEQ(3)"); })) << "no effects tab";
        const QString opening = player.text("lblEQV(3)");
        ASSERT_TRUE(waitFor(10000, [&] { return player.setValue("name", "1 kHz", 5); }));
        ASSERT_TRUE(waitFor(5000, [&] { return player.text("lblEQV(3)") != opening; }));
        ASSERT_TRUE(player.click("description", "btReset"));
        ASSERT_TRUE(waitFor(5000, [&] { return player.text("lblEQV(3)") == opening; }));
        ASSERT_TRUE(player.click("description", "btOK"));
        ASSERT_TRUE(waitFor(5000, [&] { return !player.showing("SlidePos"); })) << "the editor stayed open";
    };

    moveAndReset();
    player.key("Next");
    EXPECT_TRUE(waitFor(10000, [&] { return player.text("txtDisPal") == "News"; }))
        << "the switch was held back: " << (player.showing("name", "Cancel") ? "a question" : "nothing");
    if (player.showing("name", "Cancel")) {
        ASSERT_TRUE(player.click("name", "No"));
    }
    player.key("Prior");
    ASSERT_TRUE(waitFor(10000, [&] { return player.text("txtDisPal") == "Morning"; }));

    // Button 1 cleared first: that stays to be saved through the reset.
    ASSERT_TRUE(waitFor(20000, [&] { return player.text("b_jingle(1)").startsWith("tone"); }));
    ASSERT_TRUE(player.click("description", "b_jingle(1)"));
    ASSERT_TRUE(waitFor(15000, [&] { return capturedSound(folder).soundingMs > 0; }))
        << "the press was not heard";
    player.key("Delete");
    ASSERT_TRUE(waitFor(15000, [&] { return player.click("name", "Yes"); }));
    ASSERT_TRUE(waitFor(15000, [&] { return player.text("b_jingle(1)") == "Button 1"; }));
    moveAndReset();
    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(waitFor(15000, [&] { return player.click("name", "No"); }))
        << "the cleared button was not asked about";
    ASSERT_TRUE(player.app().waitForFinished(20000));
    EXPECT_EQ(fileText(ini).toUtf8(), palettes);
}

// The main window's keys after a MIDI learn dialog closes, in the real player with a real MIDI peer
// (jackd's dummy driver and a python3-mido controller, as in the MIDI end-to-end tests): a jingle started
// before the dialog opened is stopped by Esc once the dialog has closed with Cancel and with OK, and Space,
// PgDn/PgUp, F9 and F2 act as before, all without a click on the main window.
#include <QTemporaryDir>
#include <functional>

#include "tests/support/e2e/jack_controller.h"

using namespace sr::e2e;

TEST(LearnCloseEndToEnd, EscStopsTheJingleAndTheKeysActAfterTheLearnDialogsCancelAndOk) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    Peer peer;
    if (const QString why = peer.start(folder); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    for (const char* name : {"opener", "bed"})
        run("/usr/bin/sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", folder + "/" + name + ".wav",
                             "synth", "60", "sine", "440", "vol", "0.4"});
    ASSERT_TRUE(writeFiles(
        folder,
        {{"palette.ini", "[Früh]\r\nPath_0=opener.wav\r\n[Spät]\r\nPath_0=bed.wav\r\n"},
         {"sr.ini", "[Settings]\r\nPaletteIndex=Früh\r\nConfirmExit=0\r\nCheckUpdate=0\r\nLoopLstPal=1\r\n"
                    "MIDIEnabled=1\r\nMIDIDevice=srpad:ctl\r\nMIDIOutFixedEnabled=1\r\n"
                    "MIDIOutFixedDevice=srleds:leds\r\n"}}));
    Player player;
    peer.attach(player);
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(waitFor(30000, [&] { return player.text("b_jingle(0)").startsWith("opener"); }));
    // The device timer looks for the ports every 2 s; the learn menu is offered only with the input open.
    ASSERT_TRUE(waitFor(30000, [&] { return peer.joined(); })) << "the player never joined the controller";
    // The one click of the test: the jingle that Space replays.
    ASSERT_TRUE(player.click("description", "b_jingle(0)"));
    ASSERT_TRUE(waitFor(15000, [&] { return capturedSound(folder).soundingMs >= 300; }));
    player.key("Escape");
    ASSERT_TRUE(waitFor(15000, [&] { return capturedSound(folder).silentTailMs >= 600; }));

    const QString dialog = "MIDI control - Next palette";
    const auto shown = [&](const char* name) { return [&player, name] { return player.showing(name); }; };
    const auto gone = [&](const char* name) { return [&player, name] { return !player.showing(name); }; };
    struct Step {
        const char* name;
        const char* key;
        std::function<bool()> done;
    };
    const std::vector<Step> keys{
        {"PgDn", "Next", [&] { return player.text("txtDisPal") == QString::fromUtf8("Spät"); }},
        {"PgUp", "Prior", [&] { return player.text("txtDisPal") == QString::fromUtf8("Früh"); }},
        {"F9", "F9", gone("ckTab(1)")},
        {"F9 twice", "F9", [] { return true; }},
        {"F9 thrice", "F9", shown("ckTab(1)")},
        {"F2", "F2", [&] { return player.otherWindow().has_value(); }},
        {"F2 and back", "F2", [&] { return !player.otherWindow().has_value(); }},
    };

    for (const char* close : {"btCancel", "btOK"}) {
        const std::string after = std::string("the learn dialog's ") + close;
        // A jingle on air while the dialog is open.
        player.key("space");
        ASSERT_TRUE(waitFor(15000, [&] { return capturedSound(folder).silentTailMs == 0; }))
            << "Space played nothing before the dialog opened";
        ASSERT_TRUE(openLearnDialog(player, "btDn", 60000)) << "the learn dialog never opened";
        ASSERT_TRUE(player.click("description", close, 1, dialog));
        ASSERT_TRUE(waitFor(15000, [&] { return !player.showing("description", "lblBtnDownCode"); }))
            << close << " left the dialog open";
        EXPECT_TRUE(waitFor(15000, [&] { return capturedSound(folder).silentTailMs == 0; }))
            << "the jingle stopped while the dialog was open";
        player.key("Escape");
        EXPECT_TRUE(waitFor(15000, [&] { return capturedSound(folder).silentTailMs >= 600; }))
            << "Esc did not stop the playing jingle after " << after;
        for (const Step& s : keys) {
            player.key(s.key);
            EXPECT_TRUE(waitFor(15000, s.done)) << s.name << " did not act after " << after;
            if (!player.otherWindow())
                expectKeysAlive(player, folder, s.name + (" after " + after));
        }
    }
    saveScreenshot(player.display(), artefact("learn_close_e2e.png"));
    ASSERT_TRUE(player.press("btExit"));
    EXPECT_TRUE(player.app().waitForFinished(30000));
}

// The real player with a real MIDI peer: jackd's dummy driver and a python3-mido controller whose pad port
// drives the player and whose LED port is the player's fixed output. A mouse press on a jingle sends the
// slot's note there; the controller's STOP ALL stops the jingle and lights STOP ALL.

#include "tests/support/e2e/jack_controller.h"

using namespace sr::e2e;

class MidiEndToEnd : public ControllerTest {};

TEST_F(MidiEndToEnd, AMousePressLightsTheFixedPortAndTheControllersStopAllStopsTheJingle) {
    const QString folder = this->folder();

    ASSERT_TRUE(writeFolder("[Morning]\r\nPath_0=long.wav\r\n", "StopAll=9015,801500\r\n",
                            "PaletteIndex=Morning\r\n"));
    tone("long.wav", 60, 440);

    Player player;
    peer.attach(player);
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(waitFor(30000, [&] { return player.text("b_jingle(0)").startsWith("long"); }))
        << "button 0 never showed its jingle";
    // The device timer looks for the ports every 2 s.
    ASSERT_TRUE(waitFor(30000, [&] { return peer.joined(); })) << "the player never joined the controller";
    // The display's device line names both ports.
    EXPECT_TRUE(waitFor(10000,
                        [&] {
                            const QString line = player.text("lblMIDIDevice");
                            return line.contains("srpad:ctl") && line.contains("srleds:leds");
                        }))
        << "device line: " << player.text("lblMIDIDevice").toStdString();
    saveScreenshot(player.display(), artefact("midi_e2e_device_line.png"));

    // A mouse press: the slot's note on the fixed port (channel 1, note 0, velocity 127).
    ASSERT_TRUE(player.click("description", "b_jingle(0)"));
    EXPECT_TRUE(waitFor(20000, [&] { return peer.received().contains("90007F"); }))
        << "fixed port got: " << peer.received().join(' ').toStdString();
    // A second of the jingle in the rendered output (a loaded machine renders slower than the clock runs).
    ASSERT_TRUE(waitFor(30000, [&] { return capturedSound(folder).soundingMs >= 1000; }))
        << "the jingle never sounded";

    // STOP ALL from the controller; sent again should the JACK cycle drop it on a loaded machine.
    const bool stopped = waitFor(30000, [&] {
        peer.send({"90157F", "801500"});
        return waitFor(1000, [&] { return peer.received().contains("907F7F"); });
    });
    EXPECT_TRUE(stopped) << "STOP ALL never lit on the fixed port: "
                         << peer.received().join(' ').toStdString();
    // Two seconds of rendered silence before Exit, which would stop the jingle too.
    EXPECT_TRUE(waitFor(60000, [&] {
        const Sound s = capturedSound(folder);
        return s.soundingMs >= 1000 && s.silentTailMs >= 2000;
    })) << "the jingle went on after STOP ALL";

    ASSERT_TRUE(player.click("description", "btExit"));
    ASSERT_TRUE(player.app().waitForFinished(30000)) << "Exit did not close the program";
    ASSERT_FALSE(QDir(folder + "/cap").entryList({"*.wav"}, QDir::Files).isEmpty());
    const Sound s = capturedSound(folder);
    EXPECT_EQ(s.stretches, 1);
    EXPECT_GE(s.soundingMs, 1000) << "the jingle never sounded";
    EXPECT_LT(s.soundingMs, 30000) << "the jingle played on";
    EXPECT_GE(s.silentTailMs, 2000) << "the jingle sounded until Exit: STOP ALL did not stop it";
}

// Without a controller chosen and without naming a MIDI system, the settings' input choice lists the JACK
// server's controller on its first opening, and choosing it opens it.
TEST_F(MidiEndToEnd, TheInputChoiceListsAJackControllerWithoutAChoiceOfMidiSystem) {
    const QString folder = this->folder();
    ASSERT_TRUE(
        writeFiles(folder, {{"palette.ini", "[Morning]\r\n"},
                            {"sr.ini", "[Settings]\r\nConfirmExit=0\r\nCheckUpdate=0\r\nMIDIEnabled=1\r\n"
                                       "PaletteIndex=Morning\r\n"}}));
    Player player;
    peer.attachServerOnly(player);
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    player.key("F2");
    ASSERT_TRUE(waitFor(15000, [&] { return player.showing("description", "TabSt"); }))
        << "F2 did not open the settings dialog";
    player.click("name", "Display & MIDI");
    ASSERT_TRUE(waitFor(15000, [&] { return player.showing("cmbInDevsGUI"); }));
    ASSERT_TRUE(player.click("description", "cmbInDevsGUI"));
    // The list drops down; Down and Enter step through it, the ALSA sequencer's ports (if any) first.
    bool listed = false;
    for (int step = 0; step < 12 && !listed; ++step) {
        player.key("Down");
        player.key("Return");
        listed = waitFor(2000, [&] { return player.text("cmbInDevsGUI") == "srpad:ctl"; });
    }
    EXPECT_TRUE(listed) << "the input choice never offered srpad:ctl; it shows '"
                        << player.text("cmbInDevsGUI").toStdString() << "'";
    saveScreenshot(player.display(), artefact("midi_e2e_input_choice.png"));
    EXPECT_TRUE(waitFor(30000, [&] {
        const QStringList lines = run("/usr/bin/jack_lsp", {"-c"}, player.env()).split('\n');
        const qsizetype i = lines.indexOf("srpad:ctl");
        return i >= 0 && i + 1 < lines.size() && lines[i + 1].startsWith("   ");
    })) << "choosing the controller did not open it";
    ASSERT_TRUE(player.click("description", "btOK"));
    ASSERT_TRUE(waitFor(20000, [&] { return !player.showing("cmbInDevsGUI"); }));
    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(30000));
}

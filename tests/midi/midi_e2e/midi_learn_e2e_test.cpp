// MIDI learning in the real player with a real MIDI peer (jackd's dummy driver, a python3-mido controller):
// a right press on the next-palette button offers "MIDI control", its dialog captures the controller's
// press and release while nothing else acts on them, OK writes MIDI.ini (moving the pair from STOP ALL,
// which the message box names twice), and the next press of that key steps to the next palette.
#include <QTemporaryDir>

#include "tests/midi/midi_e2e/jack_controller.h"

using namespace sr::e2e;

namespace {

QByteArray midiIni(const QString& folder) {
    QFile f(folder + "/MIDI.ini");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(MidiLearnEndToEnd, ARightPressLearnsTheNextPaletteKeyAndTheKeyThenStepsThePalette) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    Peer peer;
    if (const QString why = peer.start(folder); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(Player::prepare(folder));

    ASSERT_TRUE(writeFiles(
        folder,
        {{"palette.ini", "[Alpha]\r\nPath_0=alpha.wav\r\n[Beta]\r\nPath_0=beta.wav\r\n"},
         {"MIDI.ini", "[srpad:ctl]\r\nStopAll=903C,803C00\r\n"},
         {"sr.ini", "[Settings]\r\nPaletteIndex=Alpha\r\nConfirmExit=0\r\nCheckUpdate=0\r\nMIDIEnabled=1\r\n"
                    "MIDIDevice=srpad:ctl\r\nMIDIOutFixedEnabled=1\r\nMIDIOutFixedDevice=srleds:leds\r\n"}}));
    for (const char* name : {"alpha.wav", "beta.wav"})
        run("/usr/bin/sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", folder + "/" + name, "synth", "5",
                             "sine", "440", "vol", "0.5"});

    Player player;
    peer.attach(player);
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(waitFor(30000, [&] { return player.text("b_jingle(0)").startsWith("alpha"); }))
        << "button 0 never showed its jingle";
    // The device timer looks for the ports every 2 s; the menu is offered only with the input open.
    ASSERT_TRUE(waitFor(30000, [&] { return peer.joined(); })) << "the player never joined the controller";

    // The right press opens the one-item menu; its item opens the button dialog for "Next palette".
    const QString dialog = "MIDI control - Next palette";
    ASSERT_TRUE(waitFor(30000, [&] {
        if (player.showing("description", "lblBtnDownCode"))
            return true;
        if (!player.otherWindow()) {
            player.click("description", "btDn", 3);
            waitFor(5000, [&] { return player.otherWindow().has_value(); });
        }
        if (const std::optional<QRect> menu = player.otherWindow())
            player.xdotool({"mousemove", QString::number(menu->center().x()),
                            QString::number(menu->center().y()), "click", "1"});
        return waitFor(5000, [&] { return player.showing("description", "lblBtnDownCode"); });
    })) << "the learn dialog never opened";
    EXPECT_EQ(player.text("lblBtnDownCode"), "- - - - - -");

    // The key's press and release; sent again after a Clear should a JACK cycle drop one of them.
    const bool captured = waitFor(60000, [&] {
        if (player.text("lblBtnUpCode") == "803C00")
            return true;
        player.click("description", "btClear", 1, dialog);
        peer.send({"903C7F", "803C00"});
        return waitFor(5000, [&] { return player.text("lblBtnUpCode") == "803C00"; });
    });
    ASSERT_TRUE(captured) << "the dialog never showed the release: "
                          << player.text("lblBtnUpCode").toStdString()
                          << "; its monitor: " << player.children("lstMidiInDump").join(' ').toStdString()
                          << "; joined " << peer.joined() << "; leds "
                          << peer.received().join(' ').toStdString();
    EXPECT_EQ(player.text("lblBtnDownCode"), "903C");
    // Learning: the STOP ALL binding did not act (no STOP ALL note on the fixed port), no palette change.
    EXPECT_FALSE(peer.received().contains("907F7F")) << peer.received().join(' ').toStdString();
    EXPECT_TRUE(player.text("b_jingle(0)").startsWith("alpha"));
    QThread::msleep(300);
    EXPECT_TRUE(saveScreenshot(player.display(), artefact("midi_learn_button_dialog.png")));

    // OK moves the pair from STOP ALL to the button and says so, naming STOP ALL twice.
    ASSERT_TRUE(player.click("description", "btOK", 1, dialog));
    ASSERT_TRUE(waitFor(20000, [&] { return midiIni(folder).contains("PaletteDown=903C,803C00"); }))
        << midiIni(folder).toStdString();
    EXPECT_FALSE(midiIni(folder).contains("StopAll=")) << midiIni(folder).toStdString();
    const QString moved =
        "This MIDI message was assigned to 'STOP ALL'.\n'STOP ALL' is no longer controlled by MIDI.";
    ASSERT_TRUE(waitFor(20000, [&] { return player.showing("name", moved); })) << "no reassignment message";
    ASSERT_TRUE(player.click("name", "OK"));
    ASSERT_TRUE(waitFor(20000, [&] { return !player.showing("name", moved); }));
    EXPECT_FALSE(player.showing("description", "lblBtnDownCode")) << "the dialog stayed open";

    // Learning is over: the key steps to the next palette (sent again should a JACK cycle drop it).
    const bool stepped = waitFor(60000, [&] {
        if (player.text("b_jingle(0)").startsWith("beta"))
            return true;
        peer.send({"903C7F", "803C00"});
        return waitFor(5000, [&] { return player.text("b_jingle(0)").startsWith("beta"); });
    });
    EXPECT_TRUE(stepped) << "the learned key did not step the palette: "
                         << player.text("b_jingle(0)").toStdString();

    ASSERT_TRUE(player.click("description", "btExit"));
    ASSERT_TRUE(player.app().waitForFinished(30000)) << "Exit did not close the program";
    EXPECT_TRUE(midiIni(folder).contains("PaletteDown=903C,803C00")) << midiIni(folder).toStdString();
}

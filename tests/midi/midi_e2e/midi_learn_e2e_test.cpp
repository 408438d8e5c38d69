// MIDI learning in the real player with a real MIDI peer (jackd's dummy driver, a python3-mido controller):
// a right press on the next-palette button offers "MIDI control", its dialog captures the controller's
// press and release while nothing else acts on them, OK writes MIDI.ini (moving the pair from STOP ALL,
// which the message box names twice), and the next press of that key steps to the next palette.

#include "tests/support/e2e/jack_controller.h"

using namespace sr::e2e;

class MidiLearnEndToEnd : public ControllerTest {};

namespace {

QByteArray midiIni(const QString& folder) {
    QFile f(folder + "/MIDI.ini");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The right press on the next-palette button opens the one-item menu; its item opens the button dialog.
bool openNextPaletteDialog(Player& player) {
    return openLearnDialog(player, "btDn");
}

// The key's press and release into the open dialog; sent again after a Clear should a JACK cycle drop
// one of them.
bool capture(Player& player, Peer& peer, const QString& dialog) {
    return waitFor(60000, [&] {
        if (player.text("lblBtnUpCode") == "803C00")
            return true;
        player.click("description", "btClear", 1, dialog);
        peer.send({"903C7F", "803C00"});
        return waitFor(5000, [&] { return player.text("lblBtnUpCode") == "803C00"; });
    });
}

} // namespace

TEST_F(MidiLearnEndToEnd, ARightPressLearnsTheNextPaletteKeyAndTheKeyThenStepsThePalette) {
    const QString folder = this->folder();

    ASSERT_TRUE(writeFolder("[Alpha]\r\nPath_0=alpha.wav\r\n[Beta]\r\nPath_0=beta.wav\r\n",
                            "StopAll=903C,803C00\r\n", "PaletteIndex=Alpha\r\n"));
    for (const char* name : {"alpha.wav", "beta.wav"})
        tone(name, 5, 440);

    Player player;
    peer.attach(player);
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(waitFor(30000, [&] { return player.text("b_jingle(0)").startsWith("alpha"); }))
        << "button 0 never showed its jingle";
    // The device timer looks for the ports every 2 s; the menu is offered only with the input open.
    ASSERT_TRUE(waitFor(30000, [&] { return peer.joined(); })) << "the player never joined the controller";

    const QString dialog = "MIDI control - Next palette";
    ASSERT_TRUE(openNextPaletteDialog(player)) << "the learn dialog never opened";
    EXPECT_EQ(player.text("lblBtnDownCode"), "- - - - - -");

    ASSERT_TRUE(capture(player, peer, dialog))
        << "the dialog never showed the release: " << player.text("lblBtnUpCode").toStdString()
        << "; its monitor: " << player.children("lstMidiInDump").join(' ').toStdString() << "; joined "
        << peer.joined() << "; leds " << peer.received().join(' ').toStdString();
    EXPECT_EQ(player.text("lblBtnDownCode"), "903C");
    // Learning: the STOP ALL binding did not act (no STOP ALL note on the fixed port), no palette change.
    EXPECT_FALSE(peer.received().contains("907F7F")) << peer.received().join(' ').toStdString();
    EXPECT_TRUE(player.text("b_jingle(0)").startsWith("alpha"));
    stillScreen(player);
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

TEST_F(MidiLearnEndToEnd, LedMessagesTypedInTheDialogAreSavedAndSentAndEnterFinishesTheLearn) {
    const QString folder = this->folder();
    ASSERT_TRUE(writeFolder("[Alpha]\r\nPath_0=alpha.wav\r\n[Beta]\r\nPath_0=alpha.wav\r\n", "",
                            "PaletteIndex=Alpha\r\n"));
    tone("alpha.wav", 5, 440);

    Player player;
    peer.attach(player);
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(waitFor(30000, [&] { return player.text("b_jingle(0)").startsWith("alpha"); }));
    ASSERT_TRUE(waitFor(30000, [&] { return peer.joined(true); }))
        << "the player never joined the controller";
    const QString dialog = "MIDI control - Next palette";
    ASSERT_TRUE(openNextPaletteDialog(player)) << "the learn dialog never opened";
    ASSERT_TRUE(capture(player, peer, dialog)) << "the dialog never showed the release";

    // Typed as a user types: a box, two digits, Tab to the next box.
    struct Row {
        const char* first;
        QStringList bytes;
    } rows[] = {{"txtMIDIOutDown(0)", {"90", "3c", "01"}}, {"txtMIDIOutAvail(0)", {"90", "3C", "00"}}};
    for (const Row& r : rows) {
        ASSERT_TRUE(player.click("description", r.first, 1, dialog)) << r.first;
        for (int i = 0; i < r.bytes.size(); ++i) {
            if (i)
                player.key("Tab");
            player.xdotool({"type", "--delay", "50", r.bytes[i]});
        }
        player.key("Tab");
    }
    const QString row0 = "txtMIDIOutDown(%1)", row1 = "txtMIDIOutAvail(%1)";
    EXPECT_TRUE(waitFor(10000,
                        [&] {
                            return player.text(row0.arg(0)) == "90" && player.text(row0.arg(1)) == "3C" &&
                                   player.text(row0.arg(2)) == "01" && player.text(row1.arg(2)) == "00";
                        }))
        << "the boxes show " << player.text(row0.arg(0)).toStdString() << " "
        << player.text(row0.arg(1)).toStdString() << " " << player.text(row0.arg(2)).toStdString() << " / "
        << player.text(row1.arg(0)).toStdString() << " " << player.text(row1.arg(1)).toStdString() << " "
        << player.text(row1.arg(2)).toStdString();
    saveScreenshot(player.display(), artefact("midi_learn_led_rows.png"));

    // Enter is OK: the dialog closes, MIDI.ini holds the binding and both LED messages, and the LED port
    // gets the button's resting message at once.
    const qsizetype before = peer.leds().size();
    player.key("Return");
    EXPECT_TRUE(waitFor(20000, [&] { return !player.showing("description", "lblBtnDownCode"); }))
        << "Enter did not finish the learn";
    EXPECT_TRUE(waitFor(20000, [&] {
        const QByteArray ini = midiIni(folder);
        return ini.contains("PaletteDown=903C,803C00") && ini.contains("OutPaletteDown=903C01,903C00");
    })) << midiIni(folder).toStdString();
    EXPECT_TRUE(waitFor(20000, [&] { return peer.leds().mid(before).contains("903C00"); }))
        << "LED port got: " << peer.leds().join(' ').toStdString();

    // The learned key: its pressed LED at the press, its idle LED at the release.
    const qsizetype pressed = peer.leds().size();
    ASSERT_TRUE(peer.send({"903C7F", "803C00"}));
    EXPECT_TRUE(waitFor(20000,
                        [&] {
                            const QStringList got = peer.leds().mid(pressed);
                            return got.contains("903C01") &&
                                   got.lastIndexOf("903C00") > got.indexOf("903C01");
                        }))
        << "LED port got: " << peer.leds().mid(pressed).join(' ').toStdString();
    EXPECT_TRUE(waitFor(20000, [&] { return player.text("b_jingle(0)").startsWith("alpha"); }));

    ASSERT_TRUE(player.click("description", "btExit"));
    ASSERT_TRUE(player.app().waitForFinished(30000)) << "Exit did not close the program";
}

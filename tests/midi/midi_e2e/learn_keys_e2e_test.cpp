// The learn dialogs as a screen reader and the keyboard meet them in the real player (a real MIDI peer, as
// in midi_learn_e2e_test): every control has a role, a name and a press; Esc cancels the dialog and Enter
// finishes it.
#include <QTemporaryDir>

#include "tests/support/e2e/jack_controller.h"

using namespace sr::e2e;

TEST(MidiLearnKeysEndToEnd, TheButtonDialogIsReadableAndClosesWithEscAndWithEnter) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    Peer peer;
    if (const QString why = peer.start(folder); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ASSERT_TRUE(Player::prepare(folder));
    ASSERT_TRUE(writeFiles(
        folder,
        {{"palette.ini", "[Alpha]\r\nPath_0=alpha.wav\r\n[Beta]\r\n"},
         {"sr.ini", "[Settings]\r\nPaletteIndex=Alpha\r\nConfirmExit=0\r\nCheckUpdate=0\r\nMIDIEnabled=1\r\n"
                    "MIDIDevice=srpad:ctl\r\nMIDIOutFixedEnabled=1\r\nMIDIOutFixedDevice=srleds:leds\r\n"}}));
    run("/usr/bin/sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", folder + "/alpha.wav", "synth", "2",
                         "sine", "440", "vol", "0.5"});
    Player player;
    peer.attach(player);
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(waitFor(30000, [&] { return player.text("b_jingle(0)").startsWith("alpha"); }));
    ASSERT_TRUE(waitFor(30000, [&] { return peer.joined(); })) << "the player never joined the controller";

    // The right press's menu item opens the dialog (a menu is no part of the accessibility tree).
    auto open = [&] { return openLearnDialog(player, "btDn"); };
    ASSERT_TRUE(open()) << "the learn dialog never opened";
    QStringList faults;
    waitFor(10000, [&] { return (faults = player.inaccessible("lblBtnDownCode")).isEmpty(); });
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    saveScreenshot(player.display(), artefact("midi_learn_keys_dialog.png"));
    // Named by what each control shows or does, the LED message boxes by their row and byte; a fixed tool
    // window centred over the main window.
    waitFor(10000, [&] { return (faults = player.namingFaults()).isEmpty(); });
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    for (const char* box : {"Pressed, status byte", "Pressed, second data byte", "Clear Pressed",
                            "Copy the first data byte to the rows below"})
        EXPECT_TRUE(player.showing("name", box)) << "no control named " << box;
    const QStringList window = fixedToolWindowFaults(player, "MIDI");
    EXPECT_TRUE(window.isEmpty()) << "the learn dialog: " << window.join(", ").toStdString();

    for (const char* key : {"Escape", "Return"}) {
        if (!player.showing("description", "lblBtnDownCode")) {
            ASSERT_TRUE(open()) << "the learn dialog did not open again";
        }
        // The keys go to the dialog, which has the focus once it shows.
        waitFor(5000, [&] {
            const QString active =
                run("/usr/bin/xdotool", {"getactivewindow", "getwindowname"}, player.env());
            return active.contains("MIDI");
        });
        player.key(key);
        EXPECT_TRUE(waitFor(10000, [&] { return !player.showing("description", "lblBtnDownCode"); }))
            << key << " left the learn dialog open";
    }
    // Learning is over either way: the main window's buttons act again.
    ASSERT_TRUE(player.press("btDn"));
    EXPECT_TRUE(waitFor(10000, [&] { return !player.text("b_jingle(0)").startsWith("alpha"); }))
        << "the next-palette button did nothing after the dialog closed";
    ASSERT_TRUE(player.press("btExit"));
    EXPECT_TRUE(player.app().waitForFinished(30000));
}

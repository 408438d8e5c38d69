// The real player under Xvfb and openbox: F2 opens the settings dialog over the main window, an option
// changed in it shows on the main window at once, Close hides the dialog and leaves the option in sr.ini;
// the warning test, held, shows its eights until let go.
#include "tests/support/e2e/e2e_harness.h"

#include <QTemporaryDir>

using namespace sr::e2e;

namespace {

// A program folder with these settings.
bool prepareWith(const QString& folder, const QByteArray& settings) {
    if (!Player::prepare(folder))
        return false;
    QFile sr(folder + "/sr.ini");
    return sr.open(QIODevice::WriteOnly) && sr.write("[Settings]\r\n" + settings) > 0;
}

// The dialog opens on its Interface tab, the search button shown.
const QByteArray kInterfaceTab =
    "ConfirmExit=0\r\nCheckUpdate=0\r\nActiveSTab=2\r\nDisplayJingleSearch=1\r\n";

} // namespace

class SettingsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Player::available() || !tool("/usr/bin/openbox"))
            GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    }
    // The player started in the test's new folder with these settings.
    bool start(const QByteArray& settings) {
        if (!prepareWith(folder, settings))
            return false;
        player.setScreen("1600x1000x24");
        return player.start(folder);
    }

    QTemporaryDir dir;
    const QString folder = dir.path();
    Player player;
};

TEST_F(SettingsEndToEnd, AnOptionAppliesAtOnceAndReachesTheSettingsFileOnClose) {
    ASSERT_TRUE(start(kInterfaceTab)) << "the main window never showed";
    ASSERT_TRUE(waitFor(10000, [&] { return player.showing("btSearch"); })) << "the search button is shown";

    player.key("F2");
    ASSERT_TRUE(waitFor(15000, [&] { return player.showing("ckDisplayJingleSearch"); }))
        << "F2 shows the dialog on its Interface tab";
    saveScreenshot(player.display(), artefact("settings_interface.png"));

    ASSERT_TRUE(player.click("description", "ckDisplayJingleSearch"));
    EXPECT_TRUE(waitFor(10000, [&] { return !player.showing("btSearch"); }))
        << "unticking the jingle search hides the main window's search button at once";

    // Every tab, for review.
    const char* tabs[] = {"Display & MIDI", "Audio", "Support", "Interface"};
    const char* shots[] = {"settings_display.png", "settings_audio.png", "settings_support.png",
                           "settings_interface_after.png"};
    for (int i = 0; i < 4; ++i) {
        if (player.click("name", QString::fromUtf8(tabs[i]).trimmed())) {
            stillScreen(player);
            saveScreenshot(player.display(), artefact(shots[i]));
        }
    }

    ASSERT_TRUE(player.click("description", "btOK"));
    EXPECT_TRUE(waitFor(10000, [&] { return !player.showing("btOK"); })) << "Close hides the dialog";
    EXPECT_TRUE(waitFor(10000, [&] {
        return fileText(folder + "/sr.ini").contains("DisplayJingleSearch=0");
    })) << fileText(folder + "/sr.ini").toStdString();
    EXPECT_FALSE(player.showing("btSearch"));
}

// The display presets and the volume through the real player: a preset added from the dialog is in
// DISPpresets.ini at once, the volume slider moved by the keyboard shows at once and reaches sr.ini on Close.
TEST_F(SettingsEndToEnd, ADisplayPresetIsWrittenAtOnceAndTheVolumeReachesTheSettingsFile) {
    ASSERT_TRUE(start("ConfirmExit=0\r\nCheckUpdate=0\r\nActiveSTab=0\r\nMIDIEnabled=0\r\nVolume=80\r\n"))
        << "the main window never showed";
    ASSERT_TRUE(waitFor(10000, [&] { return player.showing("btSearch"); }));
    player.key("F2");
    ASSERT_TRUE(waitFor(15000, [&] { return player.showing("cmbDISPpreset"); }))
        << "F2 shows the dialog on its display tab";
    EXPECT_TRUE(fileText(folder + "/DISPpresets.ini").contains("[Negative LCD]"))
        << "made at the first start";

    ASSERT_TRUE(player.click("description", "cmbDISPpreset"));
    ASSERT_TRUE(waitFor(10000, [&] { return player.focused() == "cmbDISPpreset"; }))
        << "the preset box never had the focus: " << player.focused().toStdString();
    player.xdotool({"type", "--delay", "50", "Night shift"});
    ASSERT_TRUE(waitFor(5000, [&] { return player.click("description", "btAddDISPpreset"); }));
    EXPECT_TRUE(waitFor(10000, [&] {
        return fileText(folder + "/DISPpresets.ini").contains("[Night shift]");
    })) << fileText(folder + "/DISPpresets.ini").toStdString();
    saveScreenshot(player.display(), artefact("settings_display_preset.png"));

    ASSERT_TRUE(player.click("name", "Audio"));
    ASSERT_TRUE(waitFor(10000, [&] { return player.showing("SlideVol"); }));
    ASSERT_TRUE(player.click("description", "SlideVol"));
    player.key("Home");
    stillScreen(player);
    saveScreenshot(player.display(), artefact("settings_volume.png"));
    ASSERT_TRUE(player.click("description", "btOK"));
    EXPECT_TRUE(waitFor(10000, [&] { return fileText(folder + "/sr.ini").contains("Volume=0"); }))
        << fileText(folder + "/sr.ini").toStdString();
}

// Held, the display tab's warning test shows the big digits as eights, as the warning will look, for as
// long as it is held; let go, the display is the player's again.
TEST_F(SettingsEndToEnd, TheWarningTestHeldShowsEightsUntilItIsLetGo) {
    ASSERT_TRUE(start("ConfirmExit=0\r\nCheckUpdate=0\r\nActiveSTab=0\r\nMIDIEnabled=0\r\nBlinkWarn=5\r\n"))
        << "the main window never showed";
    ASSERT_TRUE(waitFor(10000, [&] { return player.showing("btSearch"); }));
    const auto digits = [&] { return player.textBy("namepart", "Remaining time"); };
    const QString idle = digits();
    ASSERT_TRUE(idle.startsWith("Remaining time ")) << idle.toStdString();
    player.key("F2");
    ASSERT_TRUE(waitFor(15000, [&] { return player.showing("btBlinkTest"); })) << "F2 shows the display tab";
    const auto at = player.centre("description", "btBlinkTest");
    ASSERT_TRUE(at);
    player.xdotool({"mousemove", QString::number(at->x()), QString::number(at->y())});
    player.xdotool({"mousedown", "1"});
    QString held;
    const bool eights = waitFor(5000, [&] { return (held = digits()).contains("8:88"); });
    // Held on, for many of the display's ticks.
    QString later;
    const bool stayed = eights && !waitFor(1500, [&] { return !(later = digits()).contains("8:88"); });
    saveScreenshot(player.display(), artefact("settings_warning_test.png"));
    player.xdotool({"mouseup", "1"});
    EXPECT_TRUE(eights) << "the test showed " << held.toStdString();
    EXPECT_TRUE(stayed) << "the display took the digits back while the test was held: "
                        << later.toStdString();
    EXPECT_TRUE(waitFor(5000, [&] { return digits() == idle; }))
        << "let go, it shows " << digits().toStdString();
}

// A window-manager close of the dialog (Alt+F4 through openbox) ends it as its Close button does: the
// options reach sr.ini and the next F2 opens the dialog again rather than finding a deleted one.
TEST_F(SettingsEndToEnd, AltF4ClosesTheDialogAsCloseDoesAndF2OpensItAgain) {
    ASSERT_TRUE(start(kInterfaceTab)) << "the main window never showed";

    for (int round = 0; round < 2; ++round) {
        player.key("F2");
        ASSERT_TRUE(waitFor(15000, [&] { return player.showing("ckDisplayJingleSearch"); }))
            << "F2 shows the dialog, round " << round;
        if (round == 0) {
            ASSERT_TRUE(player.click("description", "ckDisplayJingleSearch"));
            ASSERT_TRUE(waitFor(10000, [&] { return !player.showing("btSearch"); }));
        }
        // The dialog is the active window: openbox closes it as the title bar's cross would.
        player.key("alt+F4");
        ASSERT_TRUE(waitFor(10000, [&] { return !player.showing("btOK"); })) << "Alt+F4 closes the dialog";
        EXPECT_FALSE(player.showing("btSearch")) << "the unticked option stays applied";
    }
    EXPECT_TRUE(waitFor(10000, [&] {
        return fileText(folder + "/sr.ini").contains("DisplayJingleSearch=0");
    })) << fileText(folder + "/sr.ini").toStdString();
}

// The fixed port's velocity box takes digits, and BackSpace and Delete edit the number.
TEST_F(SettingsEndToEnd, BackspaceAndDeleteEditTheFixedPortsVelocity) {
    ASSERT_TRUE(start("ConfirmExit=0\r\nCheckUpdate=0\r\nActiveSTab=0\r\nMIDIEnabled=0\r\n"
                      "MIDIOutFixedEnabled=1\r\nMIDIOutFixedVel=127\r\n"))
        << "the main window never showed";
    player.key("F2");
    ASSERT_TRUE(waitFor(15000, [&] { return player.showing("txtMIDIOutVel"); }))
        << "F2 shows the dialog on its display and MIDI tab";
    ASSERT_TRUE(waitFor(5000, [&] { return player.text("txtMIDIOutVel") == "127"; }));
    ASSERT_TRUE(player.click("description", "txtMIDIOutVel"));
    ASSERT_TRUE(waitFor(10000, [&] { return player.focused() == "txtMIDIOutVel"; }))
        << "the velocity box never had the focus: " << player.focused().toStdString();
    player.key("End");
    player.key("BackSpace");
    EXPECT_TRUE(waitFor(5000, [&] { return player.text("txtMIDIOutVel") == "12"; }))
        << "after BackSpace the box shows '" << player.text("txtMIDIOutVel").toStdString() << "'";
    player.key("Left");
    player.key("Left");
    player.key("Delete");
    EXPECT_TRUE(waitFor(5000, [&] { return player.text("txtMIDIOutVel") == "2"; }))
        << "after Delete the box shows '" << player.text("txtMIDIOutVel").toStdString() << "'";
    player.key("End");
    player.xdotool({"type", "--delay", "50", "x5"});
    EXPECT_TRUE(waitFor(5000, [&] { return player.text("txtMIDIOutVel") == "25"; }))
        << "a letter is dropped, a digit typed: '" << player.text("txtMIDIOutVel").toStdString() << "'";
    ASSERT_TRUE(player.click("description", "btOK"));
    EXPECT_TRUE(waitFor(10000, [&] { return !player.showing("btOK"); }));
    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(20000));
    EXPECT_EQ(savedValue(folder + "/sr.ini", "MIDIOutFixedVel"), "25");
}

// The keyboard alone runs the dialog: Tab walks its buttons and boxes in turn, through a digits-only box as
// through any other, and Return on Restore opens the file dialog as a click does.
TEST_F(SettingsEndToEnd, TabReachesRestoreAndReturnOpensItsFileDialog) {
    ASSERT_TRUE(start("ConfirmExit=0\r\nCheckUpdate=0\r\nActiveSTab=1\r\nMIDIEnabled=0\r\n"))
        << "the main window never showed";
    player.key("F2");
    ASSERT_TRUE(waitFor(15000, [&] { return player.showing("btImport"); })) << "F2 shows the Audio tab";
    activate(player, "Configuration settings");

    QStringList walked;
    for (int i = 0; i < 30 && !walked.contains("btImport"); ++i) {
        player.key("Tab");
        QString now;
        waitFor(1500, [&] {
            return !(now = player.focused()).isEmpty() && (walked.isEmpty() || now != walked.back());
        });
        walked << now;
    }
    ASSERT_TRUE(walked.contains("btImport")) << "Tab went through: " << walked.join(' ').toStdString();
    EXPECT_TRUE(walked.contains("btExport")) << walked.join(' ').toStdString();
    // Every step lands on a control a screen reader names: none on a list parked outside the window.
    EXPECT_TRUE(walked.filter(QRegularExpression("^\\?")).isEmpty())
        << "the focus went to a control nobody can see: " << walked.join(' ').toStdString();
    stillScreen(player);
    saveScreenshot(player.display(), artefact("settings_restore_focused.png"));

    player.key("Return");
    EXPECT_TRUE(waitFor(15000, [&] {
        const QString ids =
            run("/usr/bin/xdotool", {"search", "--onlyvisible", "--name", "^Open$"}, player.env());
        return ids.contains(QRegularExpression("^[0-9]+$", QRegularExpression::MultilineOption));
    })) << "Return on Restore opened no file dialog";
    player.key("Escape");
}

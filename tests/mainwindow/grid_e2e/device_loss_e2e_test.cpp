// The real player playing on a JACK server (jackd's dummy driver) in single-output mode: a jingle sounds;
// once the server has gone away a press fails, the status icon shows its error glyph (the press's error or
// the lost server's), the error log holds the audio layer's code for a stopped output, and Exit still closes
// the program. In the default (mixer) mode the loss is told the same way.
#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/support/e2e/jack_server.h"

using namespace sr::e2e;

// A JACK server and the player on it with a tone on button 0 and `settings` in sr.ini.
class DeviceLossEndToEnd : public ::testing::Test {
protected:
    void start(const QByteArray& settings) {
        if (!Player::available() || !tool("/usr/bin/openbox"))
            GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
        if (const QString why = server.start(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        const QString failed = startWithTone(player, server, folder, settings);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    }
    // The layer learns of the lost server a moment after it went: pressed until a press fails.
    bool pressUntilAPressFails() {
        return waitFor(20000, [&] {
            player.click("description", "b_jingle(0)");
            return fileText(folder + "/Error.log")
                .contains("Can't play jingle stream from the main button palette");
        });
    }

    // The failed press, or the lost server that the player says as soon as it learns of it, whichever came
    // last.
    bool iconSaysTheOutputIsDown() {
        const QString said = player.text("lblErr");
        return said.contains("Can't play jingle stream") || said.contains("lost its sound server");
    }

    QTemporaryDir dir;
    const QString folder = dir.path();
    JackServer server;
    Player player;
};

TEST_F(DeviceLossEndToEnd, APressAfterTheSoundServerWentAwayShowsTheErrorAndLogsItsCode) {
    start("DeviceSingle=1\r\nErrorLog=1\r\n");
    if (IsSkipped() || HasFatalFailure())
        return;

    // On the server the jingle sounds, all two seconds of it.
    ASSERT_TRUE(player.click("description", "b_jingle(0)"));
    ASSERT_TRUE(waitFor(30000, [&] {
        const Sound s = capturedSound(folder);
        return s.soundingMs >= 1500 && s.silentTailMs >= 1000;
    })) << "the jingle never sounded to its end";
    // No press failed yet (the status icon may be warning of late periods on a loaded machine).
    EXPECT_FALSE(fileText(folder + "/Error.log").contains("Can't play jingle stream"));

    server.stop();
    ASSERT_TRUE(pressUntilAPressFails()) << "no press failed after the server went away";
    const QString log = fileText(folder + "/Error.log");
    EXPECT_TRUE(log.contains("Bass, code: 9 ")) << log.toStdString(); // the output is stopped
    // The icon draws its error glyph; a screen reader hears the error it stands for.
    EXPECT_TRUE(waitFor(5000, [&] { return player.showing("lblErr") && iconSaysTheOutputIsDown(); }))
        << "status icon: " << player.text("lblErr").toStdString();
    EXPECT_TRUE(saveScreenshot(player.display(), artefact("device_loss_e2e_error.png")));

    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(30000)) << "Exit froze on the lost device";
}

TEST_F(DeviceLossEndToEnd, InMixerModeAPressAfterTheServerWentAwayShowsTheError) {
    start("ErrorLog=1\r\n");
    if (IsSkipped() || HasFatalFailure())
        return;
    const auto pressUntilHeard = [&] {
        const int before = capturedSound(folder).soundingMs;
        return waitFor(40000, [&] {
            player.click("description", "b_jingle(0)");
            return waitFor(3000, [&] { return capturedSound(folder).soundingMs >= before + 500; });
        });
    };
    ASSERT_TRUE(pressUntilHeard()) << "the jingle never sounded";

    server.stop();
    ASSERT_TRUE(pressUntilAPressFails()) << "no press failed after the server went away";
    EXPECT_TRUE(fileText(folder + "/Error.log").contains("Bass, code: 9 "));
    EXPECT_TRUE(waitFor(5000, [&] { return iconSaysTheOutputIsDown(); }))
        << "status icon: " << player.text("lblErr").toStdString();
    // The graph goes on without its output (what played runs to its end): the capture grows.
    const qint64 size = QFileInfo(capturedFile(folder)).size();
    EXPECT_TRUE(waitFor(10000, [&] { return QFileInfo(capturedFile(folder)).size() > size + 44100; }))
        << "nothing rendered while the server was away";

    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(30000)) << "Exit froze";
}

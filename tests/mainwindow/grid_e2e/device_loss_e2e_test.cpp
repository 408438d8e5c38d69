// The real player playing on a JACK server (jackd's dummy driver) in single-output mode: a jingle sounds;
// once the server has gone away a press fails, the status icon shows its error glyph, the error log holds
// the audio layer's code for a stopped output, and Exit still closes the program.
#include <QTemporaryDir>

#include "tests/support/e2e/jack_server.h"

using namespace sr::e2e;

TEST(DeviceLossEndToEnd, APressAfterTheSoundServerWentAwayShowsTheErrorAndLogsItsCode) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    JackServer server;
    if (const QString why = server.start(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    Player player;
    const QString failed = startWithTone(player, server, folder, "DeviceSingle=1\r\nErrorLog=1\r\n");
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();

    // On the server the jingle sounds, all two seconds of it.
    ASSERT_TRUE(player.click("description", "b_jingle(0)"));
    ASSERT_TRUE(waitFor(30000, [&] {
        const Sound s = capturedSound(folder);
        return s.soundingMs >= 1500 && s.silentTailMs >= 1000;
    })) << "the jingle never sounded to its end";
    // No press failed yet (the status icon may be warning of late periods on a loaded machine).
    EXPECT_FALSE(fileText(folder + "/Error.log").contains("Can't play jingle stream"));

    // The layer learns of the lost server a moment after it went: pressed until a press fails.
    server.stop();
    ASSERT_TRUE(waitFor(20000, [&] {
        player.click("description", "b_jingle(0)");
        return fileText(folder + "/Error.log")
            .contains("Can't play jingle stream from the main button palette");
    })) << "no press failed after the server went away";
    const QString log = fileText(folder + "/Error.log");
    EXPECT_TRUE(log.contains("Bass, code: 9 ")) << log.toStdString(); // the output is stopped
    // The icon draws its error glyph; a screen reader hears the error it stands for.
    EXPECT_TRUE(waitFor(5000,
                        [&] {
                            return player.showing("lblErr") &&
                                   player.text("lblErr").contains("Can't play jingle stream");
                        }))
        << "status icon: " << player.text("lblErr").toStdString();
    EXPECT_TRUE(saveScreenshot(player.display(), artefact("device_loss_e2e_error.png")));

    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(30000)) << "Exit froze on the lost device";
}

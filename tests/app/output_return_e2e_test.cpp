// The real player on a JACK server (jackd's dummy driver) in the default output mode: a press is heard on
// the server's ports; the server goes away and a press fails with the stopped-output error; a new server
// of the same name starts, the player opens its output there by itself, joined to the same playback ports,
// says so in the status icon and Error.log, and the next press is heard on the new server.
#include <QTemporaryDir>

#include "tests/support/e2e/jack_server.h"
#include "tests/support/jack_listener.h"

using namespace sr::e2e;

TEST(OutputReturnEndToEnd, TheOutputOpensAgainOnANewServerOfTheSameNameAndAPressIsHeardThere) {
    if (!Player::available() || !tool("/usr/bin/openbox") || !tool("/usr/bin/jack_lsp"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool, jack_lsp and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString log = folder + "/Error.log";
    JackServer server;
    if (const QString why = server.start(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    Player player;
    const QString failed = startWithTone(player, server, folder, "ErrorLog=1\r\n");
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();

    // A press is heard on the server (the tone is two seconds long), the listener joined to the two ports
    // that the player's output joined to the server's playback ports.
    const auto heardOn = [&](const char* when) {
        QStringList joined;
        if (!waitFor(30000, [&] { return (joined = server.playerOutputs()).size() == 2; })) {
            ADD_FAILURE() << when << ": the output is not joined to the playback ports:\n"
                          << server.connections().join('\n').toStdString();
            return;
        }
        sr::test::JackListener ear;
        const std::string why =
            ear.start(server.name().toStdString(), {joined[0].toStdString(), joined[1].toStdString()});
        ASSERT_TRUE(why.empty()) << why;
        ASSERT_TRUE(player.click("description", "b_jingle(0)"));
        EXPECT_TRUE(waitFor(30000, [&] { return ear.soundingMs() >= 1000; }))
            << when << ": the press reached the server for " << ear.soundingMs() << " ms; Error.log:\n"
            << fileText(log).toStdString();
    };
    heardOn("on the first server");
    if (HasFailure())
        return;

    server.stop();
    // The layer learns of the lost server a moment after it went: pressed until a press fails.
    ASSERT_TRUE(waitFor(20000, [&] {
        player.click("description", "b_jingle(0)");
        return fileText(log).contains("Can't play jingle stream from the main button palette");
    })) << "no press failed after the server went away";
    EXPECT_TRUE(fileText(log).contains("lost its sound server")) << fileText(log).toStdString();

    ASSERT_TRUE(server.start().isEmpty()) << server.log().toStdString();
    ASSERT_TRUE(waitFor(30000, [&] { return fileText(log).contains("is back on its sound server"); }))
        << "the output never came back on the new server; Error.log:\n"
        << fileText(log).toStdString();
    // The error on the status icon gives way to the news.
    EXPECT_TRUE(waitFor(5000, [&] { return player.text("lblErr").contains("is back on its sound server"); }))
        << "status icon: " << player.text("lblErr").toStdString();
    EXPECT_TRUE(saveScreenshot(player.display(), artefact("output_return_e2e_back.png")));
    heardOn("on the new server");

    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(30000)) << "Exit froze";
}

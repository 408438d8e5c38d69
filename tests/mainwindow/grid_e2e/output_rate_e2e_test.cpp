// The real player from a fresh program folder (its mixers at 44.1 kHz) on a JACK server at 48 kHz and at
// 44.1 kHz: the output opens on the server whatever its rate, its ports are joined to the server's
// playback ports, and a press is heard there at its own pitch, with no output failure said.
#include <QTemporaryDir>

#include "tests/support/e2e/jack_server.h"

using namespace sr::e2e;

namespace {

// The captured output of the server's device (in mixer mode the only device captured).
QString jackCapture(const QString& folder) {
    const QStringList files = QDir(folder + "/cap").entryList({"*.wav", "*.wav.part"}, QDir::Files);
    return files.isEmpty() ? QString() : folder + "/cap/" + files.front();
}

} // namespace

TEST(OutputRateEndToEnd, APressIsHeardOnAJackServerAtItsOwnRate) {
    if (!Player::available() || !tool("/usr/bin/openbox") || !tool("/usr/bin/jack_lsp"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool, jack_lsp and the accessibility bus are needed";
    for (int rate : {48000, 44100}) {
        SCOPED_TRACE(rate);
        QTemporaryDir dir;
        const QString folder = dir.path();
        JackServer server;
        if (const QString why = server.start(rate); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        Player player;
        const QString failed = startWithTone(player, server, folder, "ErrorLog=1\r\n");
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();

        // The player's output ports are joined to the server's playback ports.
        ASSERT_TRUE(waitFor(20000, [&] { return !server.playerOutputs().isEmpty(); }))
            << server.connections().join('\n').toStdString();

        ASSERT_TRUE(player.click("description", "b_jingle(0)"));
        ASSERT_TRUE(waitFor(30000,
                            [&] {
                                const QString wav = jackCapture(folder);
                                if (wav.isEmpty())
                                    return false;
                                int sounding = 0;
                                for (double a : toneBlocks(wav, 50, 440))
                                    sounding += a > 0.4 && a < 0.6
                                                    ? 1
                                                    : 0; // the tone at its pitch, not shifted by the rate
                                return sounding >= 30;
                            }))
            << "the press was never heard on the server; captured: "
            << QDir(folder + "/cap").entryList(QDir::Files).join(' ').toStdString()
            << "; Error.log: " << fileText(folder + "/Error.log").toStdString();
        const QString wav = jackCapture(folder);
        QFile f(wav);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray head = f.read(44);
        ASSERT_EQ(head.size(), 44);
        EXPECT_EQ(qFromLittleEndian<quint32>(head.constData() + 24), quint32(rate)) << "the device's rate";
        // (The status icon may show late periods on a loaded machine, so it is the log that is read.)
        EXPECT_FALSE(fileText(folder + "/Error.log").contains("could not be opened"))
            << fileText(folder + "/Error.log").toStdString();
        if (rate == 48000) {
            EXPECT_TRUE(saveScreenshot(player.display(), artefact("output_rate_e2e_48k.png")));
        }

        ASSERT_TRUE(player.click("description", "btExit"));
        EXPECT_TRUE(player.app().waitForFinished(30000));
    }
}

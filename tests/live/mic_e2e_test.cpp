// The real player under Xvfb with its output captured and the audio layer's capture device as the
// microphone: while a 440 Hz jingle plays, holding "Mic On" takes the programme down by
// 20 log10(AttnVol / 100) dB within the fade-out time and brings in the 1 kHz microphone at its input
// volume; the release brings the programme back. The settings dialog's devices button then opens the
// audio-devices window, which changes no device: the jingle plays on without a break and the device
// choices are saved as they were.
#include "tests/support/e2e/e2e_harness.h"

#include <QTemporaryDir>

using namespace sr::e2e;

namespace {

constexpr int kBlockMs = 50;

QString iniValue(const QByteArray& ini, const QString& key) {
    for (const QByteArray& line : ini.split('\n'))
        if (line.trimmed().startsWith((key + "=").toUtf8()))
            return QString::fromUtf8(line.trimmed().mid(key.size() + 1));
    return "<missing>";
}

} // namespace

TEST(MicEndToEnd, HoldingMicOnDucksTheProgrammeAndTheDevicesWindowChangesNoDevice) {
    if (!Player::available() || !tool("/usr/bin/sox") || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool, sox and the accessibility bus are needed";
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    const int attn = 25, fadeOut = 300, fadeIn = 300, micVolume = 50;
    writeFiles(folder,
               {{"palette.ini", "[Morning]\r\nPath_0=bed.wav\r\n"},
                {"sr.ini", QString("[Settings]\r\nPaletteIndex=Morning\r\nConfirmExit=0\r\nCheckUpdate=0\r\n"
                                   "InputEnabled=1\r\nAttnVol=%1\r\nFadeOutSpeed=%2\r\nFadeInSpeed=%3\r\n"
                                   "VolumeInMain=%4\r\nVolumeInAux=%4\r\nActiveSTab=1\r\n"
                                   "SavDevBy=ID\r\nDevice=1\r\nDeviceAux=0\r\nDeviceIn=0\r\n")
                               .arg(attn)
                               .arg(fadeOut)
                               .arg(fadeIn)
                               .arg(micVolume)
                               .toUtf8()}});
    run("/usr/bin/sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", folder + "/bed.wav", "synth", "60",
                         "sine", "440", "vol", "0.5"});
    ASSERT_TRUE(QFileInfo::exists(folder + "/bed.wav"));
    Player player;
    ASSERT_TRUE(player.start(folder, {{"STINGRACK_AUDIO_NO_HARDWARE", "1"}}))
        << "the main window never showed";

    QMap<QString, Control> c;
    ASSERT_TRUE(waitFor(20000,
                        [&] {
                            c = player.controls();
                            return c.contains("b_jingle(0)") && c["b_jingle(0)"].name.startsWith("bed") &&
                                   c.contains("btMicPush") && c["btMicPush"].showing;
                        }))
        << "the jingle or the microphone frame never showed: " << player.treeOutput();
    // The waits count rendered audio in the capture, which a loaded machine's clock does not follow.
    const auto sounding = [&](int ms) {
        const int from = capturedSound(folder).soundingMs;
        return waitFor(30000, [&] { return capturedSound(folder).soundingMs >= from + ms; });
    };
    // The microphone's 1 kHz in the capture so far: how many blocks hold it, and how many since it last did.
    struct Voice {
        int blocks = 0, since = 0;
    };
    const auto voiceNow = [&] {
        Voice v;
        for (double a : toneBlocks(capturedFile(folder), kBlockMs, 1000)) {
            v.blocks += a > 0.05;
            v.since = a > 0.05 ? 0 : v.since + 1;
        }
        return v;
    };
    player.click(c["b_jingle(0)"]);
    ASSERT_TRUE(sounding(1500)) << "the jingle never played";

    // Hold the microphone key, as a presenter does while talking.
    const QPoint mic = c["btMicPush"].screen.center();
    player.xdotool({"mousemove", QString::number(mic.x()), QString::number(mic.y()), "mousedown", "1"});
    EXPECT_TRUE(waitFor(30000, [&] { return voiceNow().blocks * kBlockMs >= 2500; }))
        << "the microphone never opened";
    EXPECT_TRUE(saveScreenshot(player.display(), artefact("mic_e2e_pushed.png")));
    player.xdotool({"mouseup", "1"});
    EXPECT_TRUE(waitFor(30000, [&] { return voiceNow().since * kBlockMs >= 1500; }))
        << "the microphone never closed";

    // The devices window from the settings dialog's Audio tab, and back.
    player.key("F2");
    ASSERT_TRUE(waitFor(10000, [&] { return player.showing("description", "btDevices"); }))
        << "no devices button: " << player.treeOutput();
    expectPainted(
        player, "the settings dialog", [&] { return player.windowOf("description", "btDevices"); },
        "mic_e2e_settings.png");
    const QImage underneath = screenshot(player.display());
    ASSERT_TRUE(player.click("description", "btDevices"));
    ASSERT_TRUE(waitFor(10000, [&] { return player.showing("description", "ckInputEnable"); }))
        << "the devices window never showed: " << player.treeOutput();
    expectPainted(
        player, "the devices window", [&] { return player.windowOf("description", "ckInputEnable"); },
        "mic_e2e_devices_window.png", underneath);
    ASSERT_TRUE(player.click("description", "btOK", 1, "Audio devices"));
    ASSERT_TRUE(waitFor(10000, [&] { return !player.showing("description", "ckInputEnable"); }))
        << "the devices window stayed";
    ASSERT_TRUE(waitFor(10000, [&] { return player.showing("description", "btDevices"); }))
        << "Close did not reopen the settings dialog";
    player.key("F2");
    ASSERT_TRUE(waitFor(10000, [&] { return !player.showing("description", "btDevices"); }))
        << "the settings dialog stayed";
    EXPECT_TRUE(sounding(1500)) << "the jingle stopped with the dialogs";

    ASSERT_TRUE(player.click("description", "btExit"));
    ASSERT_TRUE(player.app().waitForFinished(20000));
    const QStringList wavs = QDir(folder + "/cap").entryList({"*.wav"}, QDir::Files);
    ASSERT_EQ(wavs.size(), 1) << "one output, started once: " << wavs.join(' ').toStdString();
    const QString wav = folder + "/cap/" + wavs.front();
    const std::vector<double> programme = toneBlocks(wav, kBlockMs, 440),
                              voice = toneBlocks(wav, kBlockMs, 1000);
    ASSERT_FALSE(programme.empty());

    // A loaded machine may deliver a period of the jingle late now and then, which shows as a block below
    // its level: states are found by two blocks in a row, no block may stand above the level it should
    // have, and most blocks must hold it.
    auto twoInRow = [](const std::vector<double>& v, std::size_t from, auto ok) {
        for (std::size_t i = from; i + 1 < v.size(); ++i)
            if (ok(v[i]) && ok(v[i + 1]))
                return i;
        return v.size();
    };
    struct Held {
        std::size_t held = 0, above = 0, of = 0;
        std::string off;
    };
    auto holds = [](const std::vector<double>& v, std::size_t from, std::size_t to, double level,
                    double tolerance) {
        Held h;
        for (std::size_t i = from; i < to; ++i) {
            ++h.of;
            if (std::fabs(v[i] - level) <= tolerance)
                ++h.held;
            else
                h.off += " " + std::to_string(i - from) + ":" + std::to_string(v[i]);
            h.above += v[i] > level + tolerance;
        }
        return h;
    };
    const std::size_t start = twoInRow(programme, 0, [](double a) { return a > 0.4; });
    ASSERT_LT(start + 20, programme.size()) << "the jingle never played";
    const double full = programme[start + 10];
    EXPECT_NEAR(full, 0.5, 0.02);
    const std::size_t pushed = twoInRow(voice, start, [](double a) { return a > 0.05; });
    ASSERT_LT(pushed + 40, programme.size()) << "the microphone never opened";
    EXPECT_GT(programme[pushed + 1], 0.2) << "the programme slides down, it does not jump";
    const std::size_t released = twoInRow(voice, pushed + 10, [](double a) { return a < 0.05; });
    ASSERT_LT(released + 20, programme.size()) << "the microphone never closed";

    // Within the fade-out time (and a block on either side) the programme is down by 20 log10(AttnVol %)
    // dB (within 0.5 dB) and stays there while the key is held, with the microphone at its input volume.
    const std::size_t settled = pushed + std::size_t((fadeOut + 2 * kBlockMs) / kBlockMs);
    ASSERT_GT(released, settled + 10) << "the key was held for " << (released - pushed) * kBlockMs << " ms";
    const double ducked = full * std::pow(10.0, 20 * std::log10(attn / 100.0) / 20);
    const Held down =
        holds(programme, settled, released - 1, ducked, ducked * (std::pow(10.0, 0.5 / 20) - 1));
    EXPECT_EQ(down.above, 0u) << "blocks above the ducked level:" << down.off;
    EXPECT_GE(down.held * 10, down.of * 8) << "blocks off the ducked level:" << down.off;
    const Held open = holds(voice, settled, released - 1, 0.5 * micVolume / 100.0, 0.02);
    EXPECT_GE(open.held * 10, open.of * 9) << "blocks off the microphone's level:" << open.off;

    // From then until Exit the jingle plays on at full level and the microphone stays closed: opening the
    // devices window broke nothing.
    const std::size_t back = released + std::size_t((fadeIn + 2 * kBlockMs) / kBlockMs);
    std::size_t end = programme.size();
    while (end > back && programme[end - 1] < 0.4)
        --end;
    EXPECT_GT(end - back, std::size_t(3000 / kBlockMs)) << "the programme broke off after the microphone";
    const Held after = holds(programme, back, end, full, 0.02);
    EXPECT_EQ(after.above, 0u) << after.off;
    EXPECT_GE(after.held * 10, after.of * 9) << "blocks off the full level:" << after.off;
    EXPECT_EQ(holds(voice, back, end, 0, 0.02).held, end - back) << "the microphone opened again";

    QFile sr(folder + "/sr.ini");
    ASSERT_TRUE(sr.open(QIODevice::ReadOnly));
    const QByteArray saved = sr.readAll();
    for (const auto& [key, value] : std::vector<std::pair<QString, QString>>{{"Device", "1"},
                                                                             {"DeviceAux", "0"},
                                                                             {"DeviceIn", "0"},
                                                                             {"SavDevBy", "ID"},
                                                                             {"InputEnabled", "1"}})
        EXPECT_EQ(iniValue(saved, key).toStdString(), value.toStdString()) << key.toStdString();
}

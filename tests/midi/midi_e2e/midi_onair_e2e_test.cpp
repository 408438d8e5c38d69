// A controller on air, through the real player with a real MIDI peer, with every core kept busy and each
// press sent back to back with its release: velocity pads sound at their scaled levels, the pad's LED
// input gets the press and play messages in that order, and the fixed port gets its note-on and note-off
// for every pad and every program-wide control.
#include <cmath>
#include <memory>
#include <thread>

#include "tests/support/e2e/cpu_load.h"
#include "tests/support/e2e/jack_controller.h"

using namespace sr::e2e;

namespace {

// One spinning process per core for as long as it lives.
class Spinners {
public:
    Spinners() {
        for (unsigned i = 0; i < std::max(2u, UsableCores()); ++i) {
            auto p = std::make_unique<QProcess>();
            p->start("/bin/sh", {"-c", "while :; do :; done"});
            m_spinners.push_back(std::move(p));
        }
    }
    ~Spinners() {
        for (auto& p : m_spinners) {
            p->kill();
            p->waitForFinished(3000);
        }
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_spinners;
};

QString capture(const QString& folder) {
    const QDir cap(folder + "/cap");
    QStringList files = cap.entryList({"*.wav"}, QDir::Files);
    if (files.isEmpty())
        files = cap.entryList({"*.wav.part"}, QDir::Files);
    return files.isEmpty() ? QString() : cap.filePath(files.front());
}

// The level of the tone at `hz` over the last second of the captured output, in dB of full scale; -200
// before there is a second of it.
double toneDb(const QString& folder, double hz) {
    const std::vector<double> blocks = toneBlocks(capture(folder), 100, hz);
    if (blocks.size() < 10)
        return -200;
    std::vector<double> last(blocks.end() - 10, blocks.end());
    std::sort(last.begin(), last.end());
    return last[5] > 0 ? 20 * std::log10(last[5]) : -200;
}

// The messages in `all` from position `from` on whose first four digits are one of `prefixes`.
QStringList since(const QStringList& all, qsizetype from, const QStringList& prefixes) {
    QStringList out;
    for (qsizetype i = from; i < all.size(); ++i)
        if (prefixes.contains(all[i].left(4)))
            out += all[i];
    return out;
}

// Whether the display comes to say that the controller is gone.
bool showsControllerGone(Player& player) {
    return waitFor(30000, [&] {
        return player.showing("description", "lblMIDIDevice") &&
               player.text("lblMIDIDevice").startsWith("MIDI device not connected");
    });
}

class MidiOnAirEndToEnd : public ControllerTest {};

} // namespace

TEST_F(MidiOnAirEndToEnd, UnderLoadVelocityPadsSoundAtTheirLevelsAndEveryControlPairsItsFixedNotes) {
    const QString folder = this->folder();

    ASSERT_TRUE(writeFolder("[Alpha]\r\nPath_0=t300.wav\r\nPath_1=t500.wav\r\nPath_2=t700.wav\r\n"
                            "[Beta]\r\nPath_0=t300.wav\r\n",
                            "Jingle0=9030,803000,64\r\nJingle1=9031,803100,192\r\nJingle2=9032,803200,255\r\n"
                            "OutJingle0=903001,903000,903003,903002\r\nPaletteUp=9040,804000\r\n"
                            "PaletteDown=9041,804100\r\nAutoRepeat=9042,804200\r\nTouchPlay=9043,804300\r\n"
                            "AutoMix=9044,804400\r\nStopAll=9045,804500\r\nTalkOver=9046,804600\r\n"
                            "MicON=9047,804700\r\n",
                            "PaletteIndex=Alpha\r\n"));
    for (const int hz : {300, 500, 700})
        tone(QString("t%1.wav").arg(hz), 60, hz);

    Player player;
    peer.attach(player);
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(waitFor(30000, [&] { return player.text("b_jingle(2)").startsWith("t700"); }))
        << "button 2 never showed its jingle";
    ASSERT_TRUE(waitFor(30000, [&] { return peer.joined(true); }))
        << "the player never joined the controller";
    // The LED port is opened with the whole picture: slot 0 available.
    ASSERT_TRUE(waitFor(20000, [&] { return peer.leds().contains("903000"); }))
        << "LED port got: " << peer.leds().join(' ').toStdString();

    Spinners load;
    const qsizetype ledsBefore = peer.leds().size();
    // Velocity 32 on sensitivity 64, 127 on 64 limited, 100 on 127 limited: each press with its release.
    ASSERT_TRUE(peer.burst({"903020", "803000", "90317F", "803100", "903264", "803200"}));
    struct Pad {
        double hz;
        int velocity; // as the scaling gives it: v x 127 / s, held at 127
    } pads[] = {{300, 64}, {500, 127}, {700, 100}};
    // Two seconds of all three in the rendered output.
    EXPECT_TRUE(waitFor(60000, [&] {
        return std::all_of(std::begin(pads), std::end(pads),
                           [&](const Pad& p) { return toneDb(folder, p.hz) > -40; }) &&
               capturedSound(folder).soundingMs >= 2000;
    })) << "the pads never all sounded";
    for (const Pad& p : pads) {
        const double expected = 20 * std::log10(0.5 * p.velocity / 127.0);
        EXPECT_NEAR(toneDb(folder, p.hz), expected, 1.0) << p.hz << " Hz";
    }
    // The fixed port: each pad's note-on at its press and note-off at its release, every one of them.
    const QStringList padNotes = {"90007F", "80007F", "90017F", "80017F", "90027F", "80027F"};
    QStringList padPrefixes;
    for (const QString& n : padNotes)
        padPrefixes += n.left(4);
    EXPECT_TRUE(
        waitFor(20000, [&] { return since(peer.received(), 0, padPrefixes).size() >= padNotes.size(); }))
        << "the fixed port got " << since(peer.received(), 0, padPrefixes).join(' ').toStdString();
    EXPECT_EQ(since(peer.received(), 0, padPrefixes), padNotes);
    // The pad's LED: its press message at the press, then its play message at the release.
    EXPECT_TRUE(waitFor(20000, [&] { return since(peer.leds(), ledsBefore, {"9030"}).size() >= 2; }));
    const QStringList pad0 = since(peer.leds(), ledsBefore, {"9030"});
    ASSERT_GE(pad0.size(), 2) << pad0.join(' ').toStdString();
    EXPECT_EQ(pad0.mid(0, 2), (QStringList{"903001", "903002"})) << pad0.join(' ').toStdString();

    // Every program-wide control: its presses and releases back to back, then exactly its fixed notes. A
    // note too many shows among the next control's notes, so a last STOP ALL closes the list.
    struct Control {
        const char* name;
        QStringList sent, fixed;
    } controls[] = {
        {"STOP ALL", {"904501", "804500"}, {"907F7F", "807F7F"}},
        {"next palette", {"904101", "804100"}, {"907B7F", "807B7F"}},
        {"previous palette", {"904001", "804000"}, {"907A7F", "807A7F"}},
        {"auto repeat", {"904201", "804200", "904201", "804200"}, {"907C7F", "807C7F"}},
        {"touch play", {"904301", "804300", "904301", "804300"}, {"907D7F", "807D7F"}},
        {"auto mix",
         {"904401", "804400", "904401", "804400", "904401", "804400"},
         {"907E7F", "907E7F", "807E7F"}},
        {"talk-over", {"904601", "804600", "904601", "804600"}, {"90787F", "80787F"}},
        {"microphone", {"904701", "804700"}, {"90797F", "80797F"}},
        {"STOP ALL again", {"904501", "804500"}, {"907F7F", "807F7F"}},
    };
    const QStringList notes = {"9078", "8078", "9079", "8079", "907A", "807A", "907B", "807B",
                               "907C", "807C", "907D", "807D", "907E", "807E", "907F", "807F"};
    const qsizetype before = peer.received().size();
    QStringList expected;
    for (const Control& c : controls) {
        expected += c.fixed;
        ASSERT_TRUE(peer.burst(c.sent)) << c.name;
        EXPECT_TRUE(
            waitFor(20000, [&] { return since(peer.received(), before, notes).size() >= expected.size(); }))
            << c.name << ": " << since(peer.received(), before, notes).join(' ').toStdString();
    }
    EXPECT_EQ(since(peer.received(), before, notes), expected);
    EXPECT_TRUE(player.text("b_jingle(0)").startsWith("t300"));

    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(30000)) << "Exit did not close the program";
}

TEST_F(MidiOnAirEndToEnd, AControllerThatDropsOutIsTakenBackWithItsLedsAndShownGoneMeanwhile) {
    const QString folder = this->folder();
    ASSERT_TRUE(writeFolder("[Alpha]\r\nPath_0=t300.wav\r\n",
                            "Jingle0=9030,803000,255\r\nStopAll=9045,804500\r\nOutReset=B07F00\r\n"
                            "OutJingle0=903001,903000,903003,903002\r\n",
                            "PaletteIndex=Alpha\r\n"));
    tone("t300.wav", 60, 300);

    Player player;
    player.setScreen("1600x1000x24");
    peer.attach(player);
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(waitFor(30000, [&] { return player.text("b_jingle(0)").startsWith("t300"); }));
    ASSERT_TRUE(waitFor(30000, [&] { return peer.joined(true); }))
        << "the player never joined the controller";
    ASSERT_TRUE(waitFor(20000, [&] { return peer.leds().contains("903000"); }));

    // The settings dialog's first opening lists the controller that was there before the program started.
    player.key("F2");
    ASSERT_TRUE(waitFor(15000, [&] { return player.showing("description", "TabSt"); }))
        << "F2 did not open the settings dialog";
    player.click("name", "Display & MIDI");
    EXPECT_TRUE(waitFor(20000, [&] { return player.text("cmbInDevsGUI") == "srpad:ctl"; }))
        << "the input choice shows '" << player.text("cmbInDevsGUI").toStdString() << "'";
    saveScreenshot(player.display(), artefact("midi_settings_first_open.png"));
    ASSERT_TRUE(player.click("description", "btOK"));
    ASSERT_TRUE(waitFor(20000, [&] { return !player.showing("cmbInDevsGUI"); }));

    // Gone and back well within one 2 s look of the supervision: joined again, and the LED picture sent
    // afresh is the state of every LED at that moment (the reset, then pad 0 available; nothing else is
    // bound), whole and once.
    qsizetype before = peer.leds().size();
    ASSERT_TRUE(peer.unplug());
    ASSERT_TRUE(peer.plug());
    EXPECT_TRUE(waitFor(30000, [&] { return peer.joined(true) && peer.leds().size() >= before + 2; }))
        << "joined " << peer.joined(true)
        << ", LEDs since: " << peer.leds().mid(before).join(' ').toStdString();
    EXPECT_EQ(peer.leds().mid(before), (QStringList{"B07F00", "903000"}));
    // A press after it plays (heard in the captured output) and lights the pad: pressed, then playing.
    before = peer.leds().size();
    ASSERT_TRUE(peer.burst({"90307F", "803000"}));
    EXPECT_TRUE(waitFor(30000, [&] { return capturedSound(folder).soundingMs >= 1000; }))
        << "the press after the drop-out did not play";
    EXPECT_TRUE(waitFor(20000, [&] { return peer.leds().size() >= before + 2; }));
    EXPECT_EQ(peer.leds().mid(before), (QStringList{"903001", "903002"}));

    // Gone for longer while the pad plays: the display says so, and names the controller again once it
    // is back, whose picture shows the pad playing.
    ASSERT_TRUE(peer.unplug());
    // (Auto hide is on: the line would hide for a controller merely absent, but this one is missed.)
    EXPECT_TRUE(showsControllerGone(player))
        << "the display shows: " << player.text("lblMIDIDevice").toStdString();
    saveScreenshot(player.display(), artefact("midi_controller_gone.png"));
    before = peer.leds().size();
    ASSERT_TRUE(peer.plug());
    EXPECT_TRUE(waitFor(30000,
                        [&] {
                            return peer.joined(true) && player.text("lblMIDIDevice").contains("srpad:ctl") &&
                                   peer.leds().size() >= before + 2;
                        }))
        << "display: " << player.text("lblMIDIDevice").toStdString() << ", joined " << peer.joined(true)
        << ", LEDs since: " << peer.leds().mid(before).join(' ').toStdString();
    EXPECT_EQ(peer.leds().mid(before), (QStringList{"B07F00", "903002"}));
    // STOP ALL: the pad's LED goes back to available once it has stopped.
    before = peer.leds().size();
    ASSERT_TRUE(peer.burst({"90457F", "804500"}));
    EXPECT_TRUE(waitFor(30000, [&] { return peer.leds().mid(before).contains("903000"); }))
        << peer.leds().mid(before).join(' ').toStdString();

    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(30000)) << "Exit did not close the program";
}

// Another device going and coming back (the pad's LED input unplugged, then plugged in) leaves the fixed
// port open, the very same port on the server, so that nothing it was sent and had not yet passed on is
// lost in a reopen; the fixed notes sent around the change all arrive.
TEST_F(MidiOnAirEndToEnd, AnotherDeviceGoingAndComingBackLeavesTheFixedPortOpenAndLosesNothing) {
    const QString folder = this->folder();
    ASSERT_TRUE(writeFolder("[Alpha]\r\nPath_0=t300.wav\r\n",
                            "Jingle0=9030,803000,255\r\nStopAll=9045,804500\r\n"
                            "OutJingle0=903001,903000,903003,903002\r\n",
                            "PaletteIndex=Alpha\r\n"));
    tone("t300.wav", 60, 300);

    Player player;
    peer.attach(player);
    ASSERT_TRUE(player.start(folder)) << "the main window never showed";
    ASSERT_TRUE(waitFor(30000, [&] { return player.text("b_jingle(0)").startsWith("t300"); }));
    ASSERT_TRUE(waitFor(30000, [&] { return peer.joined(true); }))
        << "the player never joined the controller";
    const QString fixed = peer.fixedPortPeer();
    if (fixed.isEmpty())
        GTEST_SKIP() << "jack_lsp -U lists no port ids here";

    const QStringList notes = {"907F", "807F"};
    const qsizetype before = peer.received().size();
    ASSERT_TRUE(peer.burst({"90457F", "804500"}));
    ASSERT_TRUE(peer.unplug());
    EXPECT_TRUE(showsControllerGone(player))
        << "the display shows: " << player.text("lblMIDIDevice").toStdString();
    ASSERT_TRUE(peer.plug());
    ASSERT_TRUE(waitFor(30000, [&] {
        return peer.joined(true) && player.text("lblMIDIDevice").contains("srpad:ctl");
    })) << "the controller was not taken back";
    EXPECT_EQ(peer.fixedPortPeer(), fixed) << "the fixed port was opened again";
    ASSERT_TRUE(peer.burst({"90457F", "804500"}));
    const QStringList expected = {"907F7F", "807F7F", "907F7F", "807F7F"};
    EXPECT_TRUE(waitFor(20000, [&] {
        return since(peer.received(), before, notes).size() >= expected.size();
    })) << since(peer.received(), before, notes).join(' ').toStdString();
    EXPECT_EQ(since(peer.received(), before, notes), expected);

    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(30000)) << "Exit did not close the program";
}

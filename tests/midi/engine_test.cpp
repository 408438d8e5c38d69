// MIDI control with the real audio engine on the silent device: a pad press plays its jingle at the
// scaled velocity, a touch release stops it, the main-volume fader reaches the output mixer, and the LED
// refresh sends the state of every slot in use.
#include "audio/audio_devices.h"
#include "audio/slot_play.h"
#include "tests/audio/engine_fixture.h"
#include "tests/midi/midi_fixture.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_engine_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshSettingsAndPaths>();
} // namespace

namespace sr::testing {
namespace {

// Runs the MIDI code and the engine on one set of state: mc refers to the slots, graph and
// settings of EngineFixture, so a message put into the loopback device "Pad" ends as sound the
// test can measure. Audio advances when a test calls Render, so a check on sound or on a slide
// needs a Render first.
class MidiEngineTest : public EngineFixture {
protected:
    // The links and settings stand before StartGraph, and the INI is on disk before the device
    // appears, because the supervision tick that opens "Pad" needs its section to bind the pads.
    // The last TakeSent drops the messages that opening sent, so tests start with an empty queue.
    void SetUp() override {
        EngineFixture::SetUp();
        MidiFixture::PrepareMidi(mc, dir.path(), dir.file("MIDI.ini"));
        auto& s = sr::testing::TestSettings();
        s.DeviceSingleActive = 0;
        s.DeviceVolume[0] = s.DeviceVolume[1] = 100;
        // Delayed engine work runs inline: the delay is rendered as audio, then the callback is
        // called, so no test waits on a real clock.
        engineLinks.after = [this](int ms, const std::function<void()>& then) {
            Render(ms);
            then();
        };
        StartGraph();
        // Input entries hold press, release and sensitivity. Output entries hold one LED message
        // per state, and the messages differ from one another, so a sent message names both its
        // control and its state.
        WriteBytes(dir.file("MIDI.ini"), "[Pad]\r\n"
                                         "Jingle0=9030,803000,64\r\n"
                                         "Jingle1=9031,803100,255\r\n"
                                         "MainVolume=B007,0\r\n"
                                         "OutReset=B00000\r\n"
                                         "OutTalkOver=907801,907800,907802\r\n"
                                         "OutMicON=907901,907900,907902,907903\r\n"
                                         "OutStopAll=907F01,907F00\r\n"
                                         "OutPaletteUp=907A01,907A00\r\n"
                                         "OutPaletteDown=907B01,907B00\r\n"
                                         "OutAutoRepeat=907C01,907C00,907C7F\r\n"
                                         "OutTouchPlay=907D01,907D00,907D7F\r\n"
                                         "OutAutoMix=907E01,907E00,907E41,907E7F\r\n"
                                         "OutJingle0=900001,900002,900003,900004\r\n"
                                         "OutJingle1=900101,900102,900103,900104\r\n"
                                         "OutJingle2=900201,900202,900203,900204\r\n"
                                         "OutJingle105=906901,906902,906903,906904\r\n"
                                         "OutJingle106=906A01,906A02,906A03,906A04\r\n");
        midiplat::testing::AddDevice("Pad");
        midi::TimerMIDIDevices_Timer(mc);
        ASSERT_NE(mc.control.ports.MidiInHandle, 0);
        midiplat::testing::TakeSent("Pad");
    }
    // MIDI shuts down first, while the engine state that mc refers to still exists.
    void TearDown() override {
        MidiFixture::ShutMidi(mc);
        EngineFixture::TearDown();
    }
    // Delivers the message from a second thread, as a driver callback would. The join guarantees
    // that the message has been handed over before the timer tick dispatches it on the test's own
    // thread.
    void Inject(const std::string& text) {
        std::thread driver(
            [text] { EXPECT_TRUE(midiplat::testing::Inject("Pad", midi::PackMessage(text))); });
        driver.join();
        midi::TimerMIDI_Timer(mc);
    }
    bool Active(int slot) { return BASS_ChannelIsActive(J(slot).play()) == BASS_ACTIVE_PLAYING; }
    // These objects must stay declared above mc: members are built in declaration order, and mc
    // binds references to them.
    std::unique_ptr<midi::MidiTables> tables = std::make_unique<midi::MidiTables>();
    std::unique_ptr<midi::MidiControlState> midiState = std::make_unique<midi::MidiControlState>();
    std::unique_ptr<midi::MidiInRing> midiRing = std::make_unique<midi::MidiInRing>();
    PlainMidiActions actions; // pads play through the engine
    const midi::MidiContext mc{*tables,
                               *midiState,
                               *midiRing,
                               currentMidiActions(),
                               sr::testing::TestSettings(),
                               engineShared->state,
                               engineShared->slotTable.jingles,
                               engineShared->graph};
};

// The release is sent with the slot in touch mode, where letting go of the pad ends the jingle.
TEST_F(MidiEngineTest, PadPressPlaysTheJingleAtTheScaledVelocityAndTouchReleaseStopsIt) {
    Key(0, "PlayMod_", "2"); // touch
    LoadTone(0, 5);
    // Drops what loading the tone sent, so that the check after the press sees the press alone.
    midiplat::testing::TakeSent("Pad");
    Inject("903020"); // value 32 with sensitivity 64: velocity 64
    EXPECT_EQ(J(0).playing(), audio::kTrue);
    Render(200);
    // A sine of peak 0.5 has an RMS of about 0.354; scaled by 64/127 that gives about 0.178.
    EXPECT_NEAR(Rms(50, 200), 0.5 / std::sqrt(2.0) * 64.0 / 127.0, 0.01);
    // Packed messages carry the status in the lowest byte: 0x010090 is 90 00 01, the first message
    // of OutJingle0.
    EXPECT_EQ(midiplat::testing::TakeSent("Pad"), (std::vector<std::uint32_t>{0x010090}));
    Inject("803000");
    // Leaves time for the jingle to fade; the peak is then taken over the end of the 1200 ms
    // rendered in total.
    Render(1000);
    EXPECT_FALSE(Active(0));
    EXPECT_LT(Peak(900, 1200), 1e-4);
}

TEST_F(MidiEngineTest, MainVolumeFaderSlidesTheOutputMixer) {
    Inject("B00740");
    Render(50);
    float volume = -1;
    ASSERT_TRUE(
        BASS_ChannelGetAttribute(sr::testing::TestEngine().graph.MainOutMixer, BASS_ATTRIB_VOLDSP, &volume));
    // The fader value 0x40 is 64, and 64/127 is 50.4 percent. The setting keeps the whole number
    // 50 and the mixer follows the setting: 0.504 would miss the tolerance.
    EXPECT_NEAR(volume, 0.5, 1e-3);
    EXPECT_EQ(sr::testing::TestSettings().DeviceVolume[0], 50);
}

TEST_F(MidiEngineTest, RefreshWithResetSendsTheWholePictureInOrder) {
    LoadTone(0, 5, "a.wav");
    LoadTone(1, 5, "b.wav");
    std::int16_t v = 127;
    audio::clPlay(sr::testing::TestEngine(), 0, v);
    Render(50);
    midiplat::testing::TakeSent("Pad");
    midi::MIDIOutRefresh(mc, true);
    std::vector<std::string> sent;
    for (auto p : midiplat::testing::TakeSent("Pad"))
        sent.push_back(midi::MessageText(p));
    // The reset comes first, then the controls in their off state, then the slots. Slot 0 plays
    // and sends its fourth message, slot 1 is loaded and sends its second, and the empty slots 2
    // and 105 send their third. Slot 106 has a message in the INI too, but lies beyond the slots
    // in use.
    EXPECT_EQ(sent,
              (std::vector<std::string>{"B00000", "907800", "907900", "907F00", "907A00", "907B00", "907C00",
                                        "907D00", "907E00", "900004", "900102", "900203", "906903"}));
    midi::MIDIOutRefresh(mc, false);
    // Without the reset the refresh begins directly with the talk-over state.
    EXPECT_EQ(midi::MessageText(midiplat::testing::TakeSent("Pad").front()), "907800");
}

} // namespace
} // namespace sr::testing

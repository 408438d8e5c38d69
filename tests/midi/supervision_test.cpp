// Device supervision on the loopback: the controller unplugged and plugged in again (also within one
// tick), another device in its place, an input without an LED output, and the device text on the display.
#include "core/startup/startup_hooks.h"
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

const char kSection[] = "[Pad]\r\n"
                        "Jingle5=903C,803C00,255\r\n"
                        "OutReset=B00000\r\n"
                        "OutStopAll=901501,901500\r\n"
                        "OutJingle5=903C01,903C02,903C03,903C04\r\n";

class SupervisionTest : public MidiFixture {
protected:
    void SetUp() override {
        MidiFixture::SetUp();
        WriteLanguage("[English]\r\nsMIDINoDev=No MIDI device\r\nsMIDIOtherDev=MIDI device missing\r\n");
        WriteMidiIni(kSection);
    }
    // The LED picture after (re)opening: the reset first, then every idle and slot message.
    static TextList Refresh() { return {"B00000", "901500", "903C03"}; }
};

TEST_F(SupervisionTest, ControllerUnpluggedAndPluggedInAgainComesBackWithItsBindingsAndLeds) {
    midiplat::testing::AddDevice("Pad");
    midiplat::testing::AddOutput("Fixed Out");
    midi::TimerMIDIDevices_Timer(mc);
    EXPECT_TRUE(midi::TimerMIDI().Enabled());
    EXPECT_EQ(mc.control.supervision.MIDIInOpen, 1);
    EXPECT_EQ(actions.midiDeviceLabel(), "Pad / Fixed Out");
    EXPECT_EQ(LedSent(), Refresh());
    Play("903C7F");
    EXPECT_EQ(actions.Take(), (TextList{"clPlay 5 127"}));
    EXPECT_EQ(FixedSent(), (TextList{"90057F"}));
    EXPECT_EQ(LedSent(), (TextList{"903C01"}));
    midi::TimerMIDIDevices_Timer(mc); // nothing changed: nothing reopened, nothing resent
    EXPECT_TRUE(LedSent().empty());

    midiplat::testing::Remove("Pad");
    midi::TimerMIDIDevices_Timer(mc);
    EXPECT_EQ(mc.control.ports.MidiInHandle, 0);
    EXPECT_EQ(mc.control.ports.MidiOutHandle, 0);
    EXPECT_FALSE(midi::TimerMIDI().Enabled());
    EXPECT_EQ(mc.control.supervision.MIDIInOpen, 0);
    // The controller that was open is missed, not merely absent.
    EXPECT_EQ(mc.control.supervision.MIDIInLost, 1);
    EXPECT_EQ(actions.midiDeviceLabel(), "MIDI device missing / Fixed Out");
    EXPECT_FALSE(midiplat::testing::Inject("Pad", 0x7F3C90));

    midiplat::testing::AddDevice("Pad");
    midi::TimerMIDIDevices_Timer(mc);
    EXPECT_TRUE(midi::TimerMIDI().Enabled());
    EXPECT_EQ(mc.control.supervision.MIDIInLost, 0);
    EXPECT_EQ(actions.midiDeviceLabel(), "Pad / Fixed Out");
    EXPECT_EQ(LedSent(), Refresh());
    Play("903C7F");
    EXPECT_EQ(actions.Take(), (TextList{"clPlay 5 127"}));
    EXPECT_EQ(LedSent(), (TextList{"903C01"}));
}

TEST_F(SupervisionTest, OtherDevicesLeftShowTheMissingDeviceText) {
    midiplat::testing::AddInput("Keys");
    midiplat::testing::AddDevice("Pad");
    midi::TimerMIDIDevices_Timer(mc);
    ASSERT_NE(mc.control.ports.MidiInHandle, 0);
    EXPECT_EQ(mc.control.choices.cmbInDevsGUI, (TextList{"", "Keys", "Pad"}));
    EXPECT_EQ(mc.control.choices.cmbInDevsIndex, 2);
    midiplat::testing::Remove("Pad");
    midi::TimerMIDIDevices_Timer(mc);
    EXPECT_EQ(mc.control.ports.MidiInHandle, 0);
    EXPECT_EQ(actions.midiDeviceLabel(), "MIDI device missing");
}

TEST_F(SupervisionTest, AControllerSwappedWithinOneTickIsLetGo) {
    midiplat::testing::AddDevice("Pad");
    midi::TimerMIDIDevices_Timer(mc);
    ASSERT_NE(mc.control.ports.MidiInHandle, 0);
    LedSent();
    midiplat::testing::Remove("Pad");
    midiplat::testing::AddDevice("Other");
    midi::TimerMIDIDevices_Timer(mc); // as many devices as before, but the open one is gone
    EXPECT_EQ(mc.control.ports.MidiInHandle, 0);
    EXPECT_EQ(mc.control.ports.MidiOutHandle, 0);
    EXPECT_FALSE(midi::TimerMIDI().Enabled());
    EXPECT_EQ(actions.midiDeviceLabel(), "MIDI device missing");
    EXPECT_EQ(mc.control.choices.cmbInDevsGUI, (TextList{"", "Other"}));
}

TEST_F(SupervisionTest, AControllerBackWithinOneTickIsOpenedAgainWithItsLeds) {
    midiplat::testing::AddDevice("Pad");
    midiplat::testing::AddOutput("Fixed Out");
    midi::TimerMIDIDevices_Timer(mc);
    LedSent();
    // A loose cable: gone and back between two ticks, the lists as they were.
    midiplat::testing::Remove("Pad");
    midiplat::testing::Remove("Fixed Out");
    midiplat::testing::AddDevice("Pad");
    midiplat::testing::AddOutput("Fixed Out");
    EXPECT_FALSE(midiplat::testing::Inject("Pad", 0x7F3C90)) << "the old input is deaf";
    midi::TimerMIDIDevices_Timer(mc);
    EXPECT_EQ(LedSent(), Refresh());
    EXPECT_EQ(actions.midiDeviceLabel(), "Pad / Fixed Out");
    EXPECT_TRUE(midi::TimerMIDI().Enabled());
    Play("903C7F");
    EXPECT_EQ(actions.Take(), (TextList{"clPlay 5 127"}));
    EXPECT_EQ(LedSent(), (TextList{"903C01"}));
    EXPECT_EQ(FixedSent(), (TextList{"90057F"}));
}

TEST_F(SupervisionTest, AFixedPortsDeviceSwappedOutAndBackIsOpenedAgain) {
    Connect();
    ASSERT_NE(mc.control.ports.MidiOutFixedHandle, 0);
    // Each change within one tick keeps the number of output devices.
    midiplat::testing::Remove("Fixed Out");
    midiplat::testing::AddOutput("Other Out");
    midi::TimerMIDIDevices_Timer(mc);
    EXPECT_EQ(mc.control.ports.MidiOutFixedHandle, 0);
    EXPECT_EQ(mc.control.supervision.MIDIOutFixedCaption, "");
    midiplat::testing::Remove("Other Out");
    midiplat::testing::AddOutput("Fixed Out");
    midi::TimerMIDIDevices_Timer(mc);
    EXPECT_NE(mc.control.ports.MidiOutFixedHandle, 0);
    Play("903C7F");
    EXPECT_EQ(FixedSent(), (TextList{"90057F"}));
}

TEST_F(SupervisionTest, AnotherOutputDeviceComingAndGoingLeavesTheFixedPortOpen) {
    Connect();
    const midiplat::HMIDIOUT fixed = mc.control.ports.MidiOutFixedHandle;
    ASSERT_NE(fixed, 0);
    midiplat::testing::AddOutput("Other Out");
    midi::TimerMIDIDevices_Timer(mc);
    EXPECT_EQ(mc.control.ports.MidiOutFixedHandle, fixed);
    midiplat::testing::Remove("Other Out");
    midi::TimerMIDIDevices_Timer(mc);
    EXPECT_EQ(mc.control.ports.MidiOutFixedHandle, fixed);
    EXPECT_EQ(mc.control.supervision.MIDIOutFixedCaption, "Fixed Out");
    Play("903C7F");
    EXPECT_EQ(FixedSent(), (TextList{"90057F"}));
}

TEST_F(SupervisionTest, InputWithoutAnOutputOfItsNameWorksWithoutLeds) {
    midiplat::testing::AddInput("Pad");
    midi::TimerMIDIDevices_Timer(mc);
    ASSERT_NE(mc.control.ports.MidiInHandle, 0);
    EXPECT_EQ(mc.control.ports.MidiOutHandle, 0);
    EXPECT_EQ(mc.control.supervision.LedPortDeviceId, -100);
    Play("903C7F");
    EXPECT_EQ(actions.Take(), (TextList{"clPlay 5 127"}));
    EXPECT_TRUE(actions.Take().empty());
}

TEST_F(SupervisionTest, NoDeviceChosenOpensNothingAndFixedPortAloneLeavesTheLabel) {
    auto& s = sr::testing::TestSettings();
    s.MIDIDevice.clear();
    midiplat::testing::AddDevice("Pad");
    midi::TimerMIDIDevices_Timer(mc);
    EXPECT_EQ(mc.control.ports.MidiInHandle, 0);
    EXPECT_EQ(actions.midiDeviceLabel(), "");
    // The choice still lists the devices, so that one can be chosen; a device added later joins it.
    EXPECT_EQ(mc.control.choices.cmbInDevsGUI, (std::vector<std::string>{"", "Pad"}));
    midiplat::testing::AddInput("Knobs");
    midi::TimerMIDIDevices_Timer(mc);
    EXPECT_EQ(mc.control.choices.cmbInDevsGUI, (std::vector<std::string>{"", "Pad", "Knobs"}));
    EXPECT_EQ(mc.control.ports.MidiInHandle, 0);
    midiplat::testing::Remove("Knobs");

    s.MIDIDevice = "Pad";
    s.MIDIEnabled = 0;
    actions.setMidiDeviceLabel("untouched", false);
    midiplat::testing::AddOutput("Fixed Out");
    midi::TimerMIDIDevices_Timer(mc);
    EXPECT_EQ(mc.control.ports.MidiInHandle, 0);
    EXPECT_NE(mc.control.ports.MidiOutFixedHandle, 0);
    EXPECT_EQ(mc.control.supervision.MIDIOutFixedCaption, "Fixed Out");
    EXPECT_EQ(actions.midiDeviceLabel(), "untouched");
    midiplat::testing::Remove("Fixed Out");
    midi::TimerMIDIDevices_Timer(mc);
    EXPECT_EQ(mc.control.ports.MidiOutFixedHandle, 0);
    EXPECT_EQ(mc.control.supervision.MIDIOutFixedCaption, "");
}

TEST_F(SupervisionTest, ExitSendsTheResetAndClosesEveryPort) {
    Connect();
    midi::MidiProgramExit(mc);
    EXPECT_EQ(LedSent(), (TextList{"B00000"}));
    EXPECT_EQ(mc.control.ports.MidiInHandle, 0);
    EXPECT_EQ(mc.control.ports.MidiOutHandle, 0);
    EXPECT_EQ(mc.control.ports.MidiOutFixedHandle, 0);
    EXPECT_FALSE(midiplat::testing::OutputOpen("Pad"));
    EXPECT_FALSE(midi::TimerMIDI().Enabled());
}

} // namespace
} // namespace sr::testing

namespace sr::testing {
namespace {

TEST_F(SupervisionTest, RegistrationFillsTheEngineHooks) {
    midi::RegisterMidiControl(mc);
    midiplat::testing::AddDevice("Pad");
    midi::TimerMIDIDevices_Timer(mc);
    EXPECT_NE(mc.control.ports.MidiInHandle, 0);
    EXPECT_EQ(sr::testing::TestEngine().state.MidiOutHandle, mc.control.ports.MidiOutHandle);
    LedSent();
    // The engine's slot LEDs go through MIDIOut to the LED port.
    sr::testing::TestEngine().links->MIDIOut(sr::testing::TestEngine().state.OutJingleUnAvail[5],
                                             sr::testing::TestEngine().state.MidiOutHandle);
    EXPECT_EQ(LedSent(), (TextList{"903C03"}));
    auto& s = sr::testing::TestSettings();
    s.MIDIOutFixedChan = 2;
    config::deriveMIDIFixedHex(s);
    midi::LoadMIDIOutFixeddatas(mc.control.fixed, mc.settings);
    EXPECT_EQ(mc.control.fixed.MIDIOutFixedNoteOn[1], "91017F");
    WriteMidiIni(std::string(kSection) + "[Second]\r\nJingle1=9041,804100,255\r\n");
    midi::LoadMIDIPresets(mc.tables, mc.actions);
    EXPECT_EQ(actions.presetList(), (TextList{"", "Pad", "Second"}));
}

} // namespace
} // namespace sr::testing

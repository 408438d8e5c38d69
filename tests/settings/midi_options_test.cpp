// The dialog's MIDI options on the loopback devices: the fixed port's messages for a channel and a
// velocity, the same device refused in both lists, and the input switch sending the reset message.
#include "core/config/settings_values.h"
#include "midi/midi_feedback.h"
#include "platform/midi/midi_loopback.h"
#include "platform/ui/message_box.h"
#include "settings/dialog_state.h"
#include "settings/midi_options.h"
#include "tests/midi/midi_fixture.h"
#include "tests/settings/settings_fixture.h"
#include "tests/support/fresh_window_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun = sr::testing::InstallForTheRun<sr::testing::FreshGridState>();
} // namespace

namespace sr::settings {
namespace {

// Runs the dialog over two loopback devices: Pad, offered both as the controller and as an output,
// and Fixed Out, an output only. A test changes a control, the handler works on the MIDI state
// reached through mc, and the test then reads the port handles, the message tables, the settings
// or the bytes that arrived at a device. Message boxes are recorded and answered by a script, so a
// refusal cannot block the run. The device supervision is called by hand and not awaited, which
// makes the moment of its pass exact.
class MidiOptionsTest : public SettingsFrameTest {
protected:
    void SetUp() override {
        SettingsFrameTest::SetUp();
        links.useMidi(mc);
        sr::testing::MidiFixture::PrepareMidi(mc, m_folder, path("MIDI.ini"));
        LanguageIni().SetFileName(path("language.ini"));
        LanguageIni().SetSection("English");
        mainwindow::testing::writeFile(path("language.ini"),
                                       "[English]\r\nsSameDevices=is the controller\r\n");
        mainwindow::testing::writeFile(path("MIDI.ini"), "[Pad]\r\nOutReset=B07F00\r\n");
        midiplat::testing::AddDevice("Pad");
        midiplat::testing::AddOutput("Fixed Out");
        midi::TimerMIDIDevices_Timer(mc);
        ui::MsgBoxScript::enable();
    }
    void TearDown() override {
        ui::MsgBoxScript::disable();
        sr::testing::MidiFixture::ShutMidi(mc);
        SettingsFrameTest::TearDown();
    }
    frmSett& openDialog() {
        FillSettingsDialog();
        OpenSettings(dialog);
        frmSett& f = Sett();
        f.cmbMIDIOutFixedChan->Clear();
        for (int i = 1; i <= 16; ++i)
            f.cmbMIDIOutFixedChan->AddItem(QString::number(i));
        midiplat::testing::TakeSent("Pad");
        midiplat::testing::TakeSent("Fixed Out");
        return f;
    }
    static std::vector<std::string> sent(const char* port) {
        std::vector<std::string> out;
        for (std::uint32_t m : midiplat::testing::TakeSent(port))
            out.push_back(midi::MessageText(m));
        return out;
    }
    // Actions that only forward what the dialog shows.
    struct Forward : sr::testing::PlainMidiActions {
        void setPresetList(const std::vector<std::string>& e) override { SetMIDIPresetList(e); }
        void deviceChoicesChanged() override { MIDIDeviceChoicesChanged(); }
    } actions;
    std::unique_ptr<midi::MidiTables> tables = std::make_unique<midi::MidiTables>();
    std::unique_ptr<midi::MidiControlState> midiState = std::make_unique<midi::MidiControlState>();
    std::unique_ptr<midi::MidiInRing> midiRing = std::make_unique<midi::MidiInRing>();
    sr::testing::FreshEngineShared engineShared;
    const midi::MidiContext mc{*tables,
                               *midiState,
                               *midiRing,
                               sr::testing::currentMidiActions(),
                               sr::testing::TestSettings(),
                               engineShared->state,
                               engineShared->slotTable.jingles,
                               engineShared->graph};
};

// A message is status with channel, then note, then velocity, in hex. List entry 0 is channel 1
// and gives the status 90; slot 10 is note 0A; velocity 7 is 07: together 900A07, and 800A07 for
// the release.
TEST_F(MidiOptionsTest, TheFixedPortsMessagesFollowTheChannelAndTheVelocity) {
    frmSett& f = openDialog();
    f.cmbMIDIOutFixedChan->setListIndex(0);
    f.txtMIDIOutVel->setText(QStringLiteral("7"));
    EXPECT_EQ(mc.control.fixed.MIDIOutFixedNoteOn[10], "900A07");
    EXPECT_EQ(mc.control.fixed.MIDIOutFixedNoteOff[10], "800A07");
    // 200 is past the top of a MIDI data byte, so the box falls back to 127, stored as 7F.
    f.txtMIDIOutVel->setText(QStringLiteral("200"));
    EXPECT_EQ(f.txtMIDIOutVel->Text(), "127");
    EXPECT_EQ(sr::testing::TestSettings().MIDIOutFixedVelHex, "7F");
    // The list index is the channel digit itself: entry 9 shows channel 10 and gives the digit 9,
    // hence 99 and 89. Slots far apart are checked because a change of channel has to rebuild the
    // message of each slot, not just one.
    f.cmbMIDIOutFixedChan->setListIndex(9);
    EXPECT_EQ(sr::testing::TestSettings().MIDIOutFixedChanHex, "9");
    for (int slot : {0, 57, 119}) {
        EXPECT_EQ(mc.control.fixed.MIDIOutFixedNoteOn[std::size_t(slot)].substr(0, 2), "99") << slot;
        EXPECT_EQ(mc.control.fixed.MIDIOutFixedNoteOff[std::size_t(slot)].substr(0, 2), "89") << slot;
    }
    EXPECT_EQ(mc.control.fixed.MIDIOutFixedStopAllOn, "997F7F");
}

// Chooses the controller's own device as the fixed output and follows the refusal: message, list,
// port and stored setting. The stored device name must survive, so a refused choice does not cost
// the user the earlier one.
TEST_F(MidiOptionsTest, TheControllerCannotBeTheFixedOutputToo) {
    frmSett& f = openDialog();
    ASSERT_GT(f.cmbInDevsGUI->ListIndex(), 0) << "the controller is chosen";
    // findText gives -1 for a missing name, and entry 0 is the one that stands for no device. Only
    // a result above 0 is a real device.
    const int pad = f.cmbMIDIOutFixedDevsGUI->findText(QStringLiteral("Pad"));
    ASSERT_GT(pad, 0);
    f.cmbMIDIOutFixedDevsGUI->setListIndex(pad);
    ASSERT_FALSE(ui::MsgBoxScript::calls().empty());
    // The prompt is the device name, a line break and the sSameDevices text, which SetUp wrote to
    // the language file.
    EXPECT_EQ(ui::MsgBoxScript::calls().front().prompt, "Pad\r\nis the controller");
    EXPECT_EQ(f.cmbMIDIOutFixedDevsGUI->ListIndex(), 0);
    EXPECT_EQ(mc.control.ports.MidiOutFixedHandle, 0u) << "the fixed port is closed";
    EXPECT_EQ(sr::testing::TestSettings().MIDIOutFixedDevice, "Fixed Out");
    // The supervision pass is run once more because it could open the port again: the device name
    // is still stored and the device is present.
    midi::TimerMIDIDevices_Timer(mc);
    EXPECT_EQ(mc.control.ports.MidiOutFixedHandle, 0u) << "the supervision leaves a port the user closed";

    // Another device opens the fixed port under its name.
    f.cmbMIDIOutFixedDevsGUI->setListIndex(f.cmbMIDIOutFixedDevsGUI->findText(QStringLiteral("Fixed Out")));
    EXPECT_NE(mc.control.ports.MidiOutFixedHandle, 0u);
}

// The input counts as on while either of the two switches is checked, so both are cleared here.
// The vector has to match exactly: the reset message from MIDI.ini goes out once, not once for
// each switch.
TEST_F(MidiOptionsTest, SwitchingTheInputOffSendsTheResetMessageAndClosesIt) {
    frmSett& f = openDialog();
    ASSERT_NE(mc.control.ports.MidiInHandle, 0u);
    f.ckMIDIEnable[1]->setValue(ui::vbUnchecked);
    f.ckMIDIEnable[0]->setValue(ui::vbUnchecked);
    EXPECT_EQ(sent("Pad"), (std::vector<std::string>{"B07F00"}));
    EXPECT_EQ(mc.control.ports.MidiInHandle, 0u);
    EXPECT_EQ(sr::testing::TestSettings().MIDIEnabled, 0);
    EXPECT_FALSE(f.cmbInDevsGUI->isEnabled());
    EXPECT_FALSE(midi::TimerMIDI().Enabled() || midi::TimerMIDIDevices().Enabled());

    // On again with no controller chosen: the group opens so that one can be picked.
    f.cmbInDevsGUI->setListIndex(0);
    f.ckMIDIEnable[0]->setValue(ui::vbChecked);
    EXPECT_TRUE(f.cmbInDevsGUI->isEnabled());
    EXPECT_EQ(sr::testing::TestSettings().MIDIEnabled, 1);
    EXPECT_GE(f.cmbInDevsGUI->findText(QStringLiteral("Pad")), 1);
}

} // namespace
} // namespace sr::settings

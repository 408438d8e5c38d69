// The dispatcher on the loopback: velocity and fader arithmetic, and what each bound message does to the
// windows, the LED port and the fixed port.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <memory>
#include <thread>

#include "platform/error/vb_error.h"
#include "platform/ui/clock.h"
#include "tests/midi/midi_fixture.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_engine_state.h"
#include "tests/support/fresh_window_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshSettingsAndPaths, sr::testing::FreshErrorTrap>();
} // namespace

namespace sr::testing {
namespace {

// The bindings used by the dispatcher tests. Several overlap on purpose: slots 9 and 10 share
// 9041, slot 12 has the talk-over press 9016, and slot 11's release 904200 is also its press 9042
// with velocity 0. Among the jingles, slot 5 alone has LED messages.
const char kSection[] = "[Pad]\r\n"
                        "PaletteUp=9010,801000\r\n"
                        "PaletteDown=9011,801100\r\n"
                        "PaletteScroll=B01041,B0103F\r\n"
                        "AutoRepeat=9012,801200\r\n"
                        "TouchPlay=9013,801300\r\n"
                        "AutoMix=9014,801400\r\n"
                        "StopAll=9015,801500\r\n"
                        "TalkOver=9016,801600\r\n"
                        "MicON=9017,801700\r\n"
                        "MainVolume=B007,0\r\n"
                        "AutoMixTime=B008,1\r\n"
                        "Jingle5=903C,803C00,255\r\n"
                        "Jingle6=903D,803D00,64\r\n"
                        "Jingle7=903E,0,150\r\n"
                        "Jingle8=903F,0,0\r\n"
                        "Jingle9=9041,0,255\r\n"
                        "Jingle10=9041,0,255\r\n"
                        "Jingle11=9042,904200,255\r\n"
                        "Jingle12=9016,0,255\r\n"
                        "Jingle30=9050,0,255\r\n"
                        "Jingle100=9060,806000,255\r\n"
                        "OutPaletteUp=901001,901000\r\n"
                        "OutPaletteDown=901101,901100\r\n"
                        "OutStopAll=901501,901500\r\n"
                        "OutAutoRepeat=901201,901200,90127F\r\n"
                        "OutTouchPlay=901301,901300,90137F\r\n"
                        "OutAutoMix=901401,901400,901441,90147F\r\n"
                        "OutJingle5=903C01,903C02,903C03,903C04\r\n";

TEST(MidiArithmetic, VelocityIsScaledRoundedAndHeldWithinRange) {
    struct Case {
        int setting, value, velocity;
    } cases[] = {
        {255, 127, 127}, {255, 64, 64}, {255, 0, 0}, {64, 127, 127},  {64, 32, 64},    {127, 127, 127},
        {0, 90, 90},     {128, 64, 64}, {10, 1, 13}, {192, 127, 127}, {254, 127, 127}, {130, 1, 64},
        {130, 3, 127},   {254, 63, 64}, {1, 1, 127}, {150, 11, 64},
    };
    for (const auto& c : cases)
        EXPECT_EQ(midi::ScaleVelocity(std::uint8_t(c.setting), c.value), c.velocity)
            << c.setting << " " << c.value;
}

// Volume is the rounded percentage of 127: 87 gives 68.5, so 69. Time runs from 1 to 5000 ms, with
// 1 in place of 0 at the bottom, and is coarser than a straight line: 64 gives 2500, not 2520.
// Reverse turns the value into 127 minus itself.
TEST(MidiArithmetic, FadersGiveVolumeAndAutoMixTime) {
    struct Case {
        int value;
        bool reverse;
        int volume, automix;
    } cases[] = {
        {0, false, 0, 1},      {64, false, 50, 2500}, {127, false, 100, 5000}, {127, true, 0, 1},
        {40, false, 31, 1600}, {87, false, 69, 3400}, {0, true, 100, 5000},    {1, false, 1, 50},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(midi::MainVolumeFromFader(c.value, c.reverse), c.volume) << c.value;
        EXPECT_EQ(midi::AutoMixTimeFromFader(c.value, c.reverse), c.automix) << c.value;
    }
}

// Writes the section before Connect, because the tests load no bindings themselves and expect them
// to be in the tables afterwards.
class DispatcherTest : public MidiFixture {
protected:
    void SetUp() override {
        MidiFixture::SetUp();
        WriteMidiIni(kSection);
        Connect();
    }
};

// Follows a pad press to its three results: the play call, the LED message and the message on the
// fixed port.
TEST_F(DispatcherTest, PadPressPlaysItsSlotWithTheScaledVelocityAndLightsItsLed) {
    Play("903C7F");
    EXPECT_EQ(actions.Take(), (TextList{"clPlay 5 127"}));
    EXPECT_EQ(LedSent(), (TextList{"903C01"}));
    // The fixed port uses the slot number as the note, 05 here, and full velocity 7F whatever the
    // pad sent.
    EXPECT_EQ(FixedSent(), (TextList{"90057F"}));
    // As a number the message is packed with the status in the low byte: 0x403D90 is 90 3D 40,
    // slot 6 at velocity 64. Its setting 64 raises that to 127. The last one is a press with
    // velocity 0, which still plays slot 5 because its release is bound to 803C00.
    Play({0x403D90, 0x0B3E90, 0x5A3F90, 0x003C90});
    EXPECT_EQ(actions.Take(), (TextList{"clPlay 6 127", "clPlay 7 64", "clPlay 8 90", "clPlay 5 0"}));
    EXPECT_EQ(FixedSent(), (TextList{"90067F", "90077F", "90087F", "90057F"}));
}

// Sets the three values that decide whether letting go of a pad stops the slot. With Seq 0,
// PlayMod 2 stops with or without Touch, and PlayMod 0 stops with Touch alone. PlayMod 3 keeps
// playing even with Touch, and Seq 1 prevents the stop that PlayMod 2 would bring.
TEST_F(DispatcherTest, ReleaseTouchStopsByPlayModeAndShowsTheSlotState) {
    auto& j = sr::testing::TestEngine().slotTable.jingles[5];
    auto& s = sr::testing::TestSettings();
    struct Case {
        int touch, playMod, seq;
        bool stops;
    } cases[] = {{0, 2, 0, true},  {0, 0, 0, false}, {1, 0, 0, true}, {1, 2, 0, true},
                 {1, 3, 0, false}, {1, 2, 1, false}, {0, 1, 0, false}};
    for (const auto& c : cases) {
        s.Touch = std::uint8_t(c.touch);
        j.PlayMod = std::uint8_t(c.playMod);
        j.Seq = std::uint8_t(c.seq);
        Play("803C00");
        EXPECT_EQ(actions.Take(), c.stops ? TextList{"clTouchStop 5"} : TextList{})
            << c.touch << " " << c.playMod << " " << c.seq;
        // The LED and the fixed port are told of the release even in the cases where nothing is
        // stopped.
        EXPECT_EQ(LedSent(), (TextList{"903C03"})); // no stream: unavail
        EXPECT_EQ(FixedSent(), (TextList{"80057F"}));
    }
}

// Settles which binding wins when a message fits more than one.
TEST_F(DispatcherTest, ReleasesAreTestedBeforePressesAndTheFirstSlotWins) {
    // The first message, 90 42 00, fits both the press and the release of slot 11. Testing presses
    // first would play the slot at velocity 0 when the pad is let go.
    Play({0x004290, 0x7F4190, 0x7F5090, 0x7F6090, 0x7F9990});
    // 904200 is slot 11's release; 9041 binds slots 9 and 10; slot 30 is beyond the grid (MaxJID 19).
    EXPECT_EQ(actions.Take(), (TextList{"clPlay 9 127", "clPlay 100 127"}));
    // Slot 100 lies above MaxJID too but is still found, and 64 is 100 in hex. The first entry is
    // slot 11's release, 0B.
    EXPECT_EQ(FixedSent(), (TextList{"800B7F", "90097F", "90647F"}));
}

// The buttons start a hold on press and end it on release; the encoder has no release, so it ends
// a hold and steps at once.
TEST_F(DispatcherTest, PaletteControlsStepHoldAndEcho) {
    Play("90107F");
    // The hold starts before the step is made, and one press gives one step.
    EXPECT_EQ(actions.Take(), (TextList{"hold first", "evbtUp"}));
    EXPECT_EQ(LedSent(), (TextList{"901001"}));
    EXPECT_EQ(FixedSent(), (TextList{"907A7F"}));
    Play("801000");
    EXPECT_EQ(actions.Take(), (TextList{"unhold first"}));
    EXPECT_EQ(LedSent(), (TextList{"901000"}));
    EXPECT_EQ(FixedSent(), (TextList{"807A7F"}));
    Play({0x7F1190, 0x001180});
    EXPECT_EQ(actions.Take(), (TextList{"hold last", "evBtDn", "unhold last"}));
    EXPECT_EQ(FixedSent(), (TextList{"907B7F", "807B7F"}));
    EXPECT_EQ(LedSent(), (TextList{"901101", "901100"}));

    // The encoder steps without wrapping.
    actions.listIndex = 0;
    // From index 0 the up message ends the hold but makes no step, and the down message then
    // steps. From index 4, the last entry, it is the other way round.
    Play({0x3F10B0, 0x4110B0});
    EXPECT_EQ(actions.Take(), (TextList{"unhold first", "unhold last", "evBtDn"}));
    actions.listIndex = 4;
    Play({0x4110B0, 0x3F10B0});
    EXPECT_EQ(actions.Take(), (TextList{"unhold last", "unhold first", "evbtUp"}));
    // Encoder steps light no LED: with no release to follow, nothing would turn it off again.
    EXPECT_TRUE(LedSent().empty());
}

// A main window whose hold timers jump to the first or last palette after 500 ms.
class HoldingActions : public RecordingActions {
public:
    void startPaletteHold(bool toFirst) override {
        RecordingActions::startPaletteHold(toFirst);
        // Up and down have a timer each, so ending one hold leaves the other alone.
        auto& t = toFirst ? top : bottom;
        // A new timer replaces the earlier one, so the 500 ms count from the latest press.
        t = std::make_unique<ui::Timer>(nullptr, 500, false);
        // Switches itself off before recording the jump, because the timer would otherwise repeat
        // every 500 ms while the button is held.
        t->Tick = [this, toFirst] {
            (toFirst ? top : bottom)->setEnabled(false);
            calls.push_back(toFirst ? "open first palette" : "open last palette");
        };
        t->setEnabled(true);
    }
    void stopPaletteHold(bool toFirst) override {
        RecordingActions::stopPaletteHold(toFirst);
        // The encoder ends holds that were never started, so the timer may not exist yet.
        if (auto& t = toFirst ? top : bottom)
            t->setEnabled(false);
    }
    std::unique_ptr<ui::Timer> top, bottom;
};

// Creating the object is enough to make it receive the dispatcher's calls; the fixture's own
// recorder is not read here.
TEST_F(DispatcherTest, HoldingPaletteUpJumpsToTheFirstPaletteAfter500ms) {
    HoldingActions hold;
    // Manual time has to be on before the press starts the timer, and off again at the end so that
    // later tests run on the real clock.
    ui::ManualTime::enable();
    Play("90107F");
    // Tests both sides of the limit: nothing new at 499 ms, the jump at 500, and no second jump in
    // the 1000 ms after it.
    ui::ManualTime::advance(499);
    EXPECT_EQ(hold.Take(), (TextList{"hold first", "evbtUp"}));
    ui::ManualTime::advance(1);
    EXPECT_EQ(hold.Take(), (TextList{"open first palette"}));
    ui::ManualTime::advance(1000);
    EXPECT_TRUE(hold.Take().empty());

    // Released in time: one step, no jump.
    Play("90117F");
    ui::ManualTime::advance(200);
    Play("801100");
    ui::ManualTime::advance(1000);
    EXPECT_EQ(hold.Take(), (TextList{"hold last", "evBtDn", "unhold last"}));
    ui::ManualTime::disable();
}

// A palette press that cannot be carried out stays at the head of the ring and holds back what
// came after it, so the order of the messages is kept.
TEST_F(DispatcherTest, PalettePressWaitsWhileTheListIsDisabledAndIsLitOnce) {
    actions.listEnabled = false;
    Play({0x7F1090, 0x001080, 0x7F3C90});
    // A second tick with the list still disabled: it must not repeat the LED or the fixed-port
    // message.
    midi::TimerMIDI_Timer(mc);
    EXPECT_TRUE(actions.Take().empty());
    // Lit once, however many ticks it waits: a second note-on would read as a second press.
    EXPECT_EQ(LedSent(), (TextList{"901001"}));
    EXPECT_EQ(FixedSent(), (TextList{"907A7F"}));
    // Nothing was taken out, not even the pad press, which does not need the list.
    EXPECT_EQ(mc.ring.unread(), 3u);
    actions.listEnabled = true;
    // One tick now handles all three. The fixed port gets no second 907A7F, because the waiting
    // press had already been echoed.
    midi::TimerMIDI_Timer(mc);
    EXPECT_EQ(actions.Take(), (TextList{"hold first", "evbtUp", "unhold first", "clPlay 5 127"}));
    EXPECT_EQ(FixedSent(), (TextList{"807A7F", "90057F"}));
    EXPECT_TRUE(mc.ring.empty());
}

// Resting means an interval of 0 with the timer still enabled. An input message then has to bring
// the interval back.
TEST_F(DispatcherTest, TheTimerRestsWithoutMessagesAndTheFirstMessageWakesIt) {
    midi::TimerMIDI().setEnabled(true);
    midi::TimerMIDI_Timer(mc);
    EXPECT_EQ(midi::TimerMIDI().Interval(), 0) << "nothing came: the timer rests";
    EXPECT_TRUE(midi::TimerMIDI().Enabled());
    // Sends the message from another thread, as a MIDI driver would, so the wake-up has to cross
    // to this one.
    std::thread driver([] { EXPECT_TRUE(midiplat::testing::Inject("Pad", 0x7F3C90)); });
    driver.join();
    QElapsedTimer t;
    t.start();
    std::vector<std::string> calls;
    // Runs the event loop until the press is played. The 10 second limit turns a missed wake-up
    // into a failed test instead of a hang.
    while (calls.empty() && t.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        calls = actions.Take();
    }
    EXPECT_EQ(calls, (TextList{"clPlay 5 127"})) << "the input callback woke the dispatcher";
    EXPECT_EQ(midi::TimerMIDI().Interval(), midi::kDrainMs) << "draining at its pace while messages come";
    // One tick that finds the ring empty is enough to put the timer back to rest.
    midi::TimerMIDI_Timer(mc);
    EXPECT_EQ(midi::TimerMIDI().Interval(), 0);
    // Stops the timer so that it cannot tick during the tests that follow.
    midi::TimerMIDI().setEnabled(false);
}

// Toggles act on the press, so releasing auto repeat or talk over adds no action. The microphone
// is the exception: it has one action for the press and one for the release.
TEST_F(DispatcherTest, TogglesStopAllTalkOverAndMicrophone) {
    Play(
        {0x7F1290, 0x001280, 0x7F1390, 0x7F1490, 0x7F1590, 0x001580, 0x7F1690, 0x001680, 0x7F1790, 0x001780});
    EXPECT_EQ(actions.Take(), (TextList{"ckAutoRepTog", "ckTouchTog", "ckAutoMixTog", "evStop", "TalkOverTog",
                                        "MicPush", "MicRelease"}));
    EXPECT_EQ(LedSent(),
              (TextList{"901201", "901200", "901300", "901400", "901301", "901401", "901501", "901500"}));
    EXPECT_EQ(FixedSent(), (TextList{"907F7F", "807F7F"}));
}

// Talk-over's 9016 is also the press of slot 12. In this mode talk-over does not take the message
// and the slot plays; 9017 has no jingle, so the microphone messages do nothing.
TEST_F(DispatcherTest, SingleOutputModeLetsTalkOverAndMicMessagesFallThrough) {
    sr::testing::TestSettings().DeviceSingleActive = 1;
    Play({0x7F1690, 0x7F1790, 0x001780});
    EXPECT_EQ(actions.Take(), (TextList{"clPlay 12 127"}));
}

// Takes fader messages through to the settings, the label and the calls. 40 hex is 64, which is 50
// %.
TEST_F(DispatcherTest, FadersSetMainVolumeAndAutoMixTime) {
    Play("B00740");
    EXPECT_EQ(sr::testing::TestSettings().DeviceVolume[0], 50);
    EXPECT_EQ(actions.midiDeviceLabel(), "Main volume 50 %");
    // Reversed, 127 becomes 0, and the time stops at its lower limit of 1 ms.
    Play("B0087F"); // reversed
    EXPECT_EQ(sr::testing::TestSettings().AutoMixTime, 1);
    Play("B00857"); // 87 reversed is 40
    EXPECT_EQ(sr::testing::TestSettings().AutoMixTime, 1600);
    EXPECT_EQ(actions.midiDeviceLabel(), "Auto Mix time (ms) 1600");
    EXPECT_EQ(actions.Take(), (TextList{"volume 50", "automix 1", "automix 1600"}));
}

// While learning, a message goes to the dialog with the target's name, its text and its value,
// even if it is bound. The volume, the LEDs and the fixed port stay as they were.
TEST_F(DispatcherTest, LearnModeFeedsTheDialogOnly) {
    sr::testing::TestEngine().state.MIDILearn = 1;
    actions.target = "Vol";
    const auto before = sr::testing::TestSettings().DeviceVolume[0];
    Play({0x4007B0, 0x7F3C90});
    EXPECT_EQ(actions.Take(), (TextList{"learn Vol B00740 64", "learn Vol 903C7F 127"}));
    EXPECT_EQ(sr::testing::TestSettings().DeviceVolume[0], before);
    EXPECT_TRUE(LedSent().empty());
    EXPECT_TRUE(FixedSent().empty());
}

// A press whose handling fails is reported once and dropped; the next message is handled next tick.
class FailingActions : public RecordingActions {
public:
    void clPlay(std::int16_t slot, std::int16_t velocity) override {
        // Records before it throws, so the failed attempt is visible in the list.
        RecordingActions::clPlay(slot, velocity);
        // The counter falls below zero after the first call, so one press fails and the later ones
        // succeed.
        if (failures-- > 0)
            throw VbError(5, "Invalid procedure call");
    }
    int failures = 1;
};

// An error ends the tick, so the second press is still in the ring when the first list is taken.
// The failed message has already gone: trying it again would fail on every tick and block the
// rest.
TEST_F(DispatcherTest, AMessageThatFailsIsDroppedOnce) {
    FailingActions failing;
    Play({0x7F3C90, 0x7F3D90});
    EXPECT_EQ(TakeReportedSite(), "frmMain.TimerMIDI_Timer");
    EXPECT_EQ(failing.Take(), (TextList{"clPlay 5 127"}));
    midi::TimerMIDI_Timer(mc);
    EXPECT_EQ(failing.Take(), (TextList{"clPlay 6 127"}));
    midi::TimerMIDI_Timer(mc);
    // A third tick finds nothing, so the failed press was not put back.
    EXPECT_TRUE(failing.Take().empty());
    EXPECT_EQ(TakeReportedSite(), "");
}

// A handler that pumps events lets the timer tick inside it: that tick returns at once.
class PumpingActions : public RecordingActions {
public:
    explicit PumpingActions(const midi::MidiContext& midi) : m_midi(midi) {}
    // Stands in for a handler that runs the event loop: the dispatcher is entered again while it
    // is still busy with this message.
    void clPlay(std::int16_t slot, std::int16_t velocity) override {
        RecordingActions::clPlay(slot, velocity);
        midi::TimerMIDI_Timer(m_midi);
    }

private:
    // Held by reference, so the context must outlive this object.
    const midi::MidiContext& m_midi;
};

// Both presses arrive once and in order. The inner tick leaves the second for the outer one to
// handle.
TEST_F(DispatcherTest, ATickInsideATickReturnsAtOnce) {
    PumpingActions pumping(mc);
    Play({0x7F3C90, 0x7F3D90});
    EXPECT_EQ(pumping.Take(), (TextList{"clPlay 5 127", "clPlay 6 127"}));
}

// A tick reads and changes only the objects it is handed: another set of tables, ports, ring and
// dispatcher state works alone, and the fixture's stay as they were.
TEST_F(DispatcherTest, ATickReadsAndChangesOnlyWhatItIsHanded) {
    midi::MidiTables tables;
    tables.run = mc.tables.run;
    midi::MidiControlState control;
    midi::MidiInRing ring;
    // Tables, control state and ring are new; the actions, settings, engine, jingles and graph are
    // the fixture's, so calls still land in the same recorder.
    const midi::MidiContext other{tables,      control,   ring,       sr::testing::currentMidiActions(),
                                  mc.settings, mc.engine, mc.jingles, mc.graph};
    // Replaces the file, while the fixture's tables keep what they loaded from the earlier one.
    // The palette press is 9010 in both but has a different LED message, which shows whose table
    // was used.
    WriteMidiIni("[Other]\r\nJingle3=9044,0,255\r\nPaletteUp=9010,801000\r\nOutPaletteUp=901A01,901A00\r\n");
    midi::LoadMIDIdatas(other.tables, other.engine, "Other", other.settings);
    control.ports.MidiOutHandle = mc.control.ports.MidiOutHandle; // the same LED port, no fixed port
    ring.push({midiplat::MIM_DATA, 0x7F4490, 0});                 // slot 3, bound in the other tables only
    ring.push({midiplat::MIM_DATA, 0x7F1090, 1});                 // palette up, waiting for the list
    // Bait for the wrong ring: it must still be unread at the end.
    mc.ring.push({midiplat::MIM_DATA, 0x7F3C90, 2});
    actions.listEnabled = false;
    midi::TimerMIDI_Timer(other);
    EXPECT_EQ(actions.Take(), (TextList{"clPlay 3 127"}));
    EXPECT_EQ(LedSent(), (TextList{"901A01"}));
    EXPECT_TRUE(FixedSent().empty()) << "the other state has no fixed-port messages";
    // The pad press was handled and the palette press stays, waiting for the list.
    EXPECT_EQ(ring.unread(), 1u);
    // The note that a press is waiting is kept in the control state it was handed, not in a shared
    // place, so the fixture's dispatcher does not think it is waiting too.
    EXPECT_FALSE(control.dispatcher.waiting == midi::DispatcherState::Waiting{});
    EXPECT_TRUE(mc.control.dispatcher.waiting == midi::DispatcherState::Waiting{});
    EXPECT_EQ(mc.ring.unread(), 1u);
    // Slot 3 is bound in the other section alone. Finding it here would mean that the load had
    // written to the wrong tables.
    EXPECT_EQ(mc.tables.in.JinglePress[3], "");
    EXPECT_EQ(mc.tables.out.OutPaletteUpPressed, "901001");

    actions.listEnabled = true;
    midi::TimerMIDI_Timer(other);
    EXPECT_EQ(actions.Take(), (TextList{"hold first", "evbtUp"}));
    EXPECT_TRUE(LedSent().empty()) << "lit once, when it first came";
    EXPECT_TRUE(ring.empty());
    EXPECT_EQ(mc.ring.unread(), 1u);
}

// Entries that lead to no action must still be taken out of the ring, or they would block the
// messages behind them.
TEST_F(DispatcherTest, LongEntriesAndUnboundMessagesAreSkipped) {
    midi::TimerMIDI_Timer(mc); // empty ring
    EXPECT_TRUE(actions.Take().empty());
    // The input's buffers come back as long-data entries when it is reset; a short message follows.
    midiplat::midiInReset(mc.control.ports.MidiInHandle);
    // A reset stops the input, so it is started again before more messages are played.
    midiplat::midiInStart(mc.control.ports.MidiInHandle);
    EXPECT_EQ(mc.ring.unread(), 31u);
    // FE is stored but bound to nothing, and F8 does not reach the ring. The press behind them and
    // behind the 31 buffer entries is still played.
    Play({0x0000FE, 0x0000F8, 0x7F3C90});
    EXPECT_EQ(actions.Take(), (TextList{"clPlay 5 127"}));
    EXPECT_TRUE(mc.ring.empty());
}

// Calls the input callback directly, with the ring's address as its user data, as the driver would
// pass it.
TEST(MidiCallback, StoresShortAndLongDataOnlyAndDropsTheClock) {
    midi::MidiInRing ring;
    midi::MidiInCallback(1, midiplat::MIM_DATA, midiplat::DWORD_PTR(&ring), 0xF8, 1);
    midi::MidiInCallback(1, midiplat::MIM_DATA, midiplat::DWORD_PTR(&ring), 0xFE, 2);
    midi::MidiInCallback(1, midiplat::MIM_MOREDATA, midiplat::DWORD_PTR(&ring), 0x7F4090, 3);
    midi::MidiInCallback(1, midiplat::MIM_OPEN, midiplat::DWORD_PTR(&ring), 0, 0);
    midi::MidiInCallback(1, midiplat::MIM_ERROR, midiplat::DWORD_PTR(&ring), 0x7F4090, 0);
    midi::MidiInCallback(1, midiplat::MIM_LONGDATA, midiplat::DWORD_PTR(&ring), 0x1234, 4);
    midi::RingEntry e;
    // Of six calls two leave an entry: the short message FE and the long data. The clock F8 and
    // the more-data, open and error kinds leave none.
    ASSERT_EQ(ring.unread(), 2u);
    ASSERT_TRUE(ring.peek(e));
    EXPECT_EQ(e.kind, midiplat::MIM_DATA);
    EXPECT_EQ(e.param1, 0xFEu);
    EXPECT_EQ(e.param2, 2u);
    // Peek leaves the entry in place and advance removes it, so a reader can look at a message and
    // decide later to let it go.
    ring.advance();
    ASSERT_TRUE(ring.peek(e));
    EXPECT_EQ(e.kind, midiplat::MIM_LONGDATA);
    EXPECT_EQ(e.param1, 0x1234u);
    ring.advance();
    EXPECT_FALSE(ring.peek(e));
}

} // namespace
} // namespace sr::testing

// The fixed port's note table and the play-mode toggle LEDs.
#include "tests/midi/midi_fixture.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshSettingsAndPaths>();
} // namespace

namespace sr::testing {
namespace {

class FeedbackTest : public MidiFixture {
protected:
    // The order matters: the hex forms are derived from the two settings, and the note table is
    // then built from them. Changing the settings alone would leave the old table in place.
    void Channel(int channel, int velocity) {
        auto& s = sr::testing::TestSettings();
        s.MIDIOutFixedChan = std::int16_t(channel);
        s.MIDIOutFixedVel = std::int16_t(velocity);
        config::deriveMIDIFixedHex(s);
        midi::LoadMIDIOutFixeddatas(mc.control.fixed, mc.settings);
    }
};

// Channels count from 1 and the status byte from 0, so channel 16, slot 10, velocity 5 gives 9F,
// 0A, 05. Velocity 0 still yields a note-on message with its own status.
TEST_F(FeedbackTest, FixedPortNotesFollowChannelAndVelocity) {
    struct Case {
        int channel, velocity, slot;
        std::string on, off;
    } cases[] = {
        {1, 127, 0, "90007F", "80007F"},  {1, 127, 119, "90777F", "80777F"}, {16, 5, 10, "9F0A05", "8F0A05"},
        {16, 0, 119, "9F7700", "8F7700"}, {3, 64, 96, "926040", "826040"},
    };
    for (const auto& c : cases) {
        Channel(c.channel, c.velocity);
        EXPECT_EQ(mc.control.fixed.MIDIOutFixedNoteOn[c.slot], c.on);
        EXPECT_EQ(mc.control.fixed.MIDIOutFixedNoteOff[c.slot], c.off);
    }
    Channel(1, 127);
    // A reference, so the check after the next Channel call reads the rebuilt table.
    const auto& f = mc.control.fixed;
    const TextList controls = {
        f.MIDIOutFixedTalkOverOn,    f.MIDIOutFixedMicOn,        f.MIDIOutFixedPaletteUpOn,
        f.MIDIOutFixedPaletteDownOn, f.MIDIOutFixedAutoRepeatOn, f.MIDIOutFixedTouchPlayOn,
        f.MIDIOutFixedAutoMixOn,     f.MIDIOutFixedStopAllOn,    f.MIDIOutFixedStopAllOff};
    // The controls take the notes 78 to 7F, directly after slot 119 at 77.
    EXPECT_EQ(controls, (TextList{"90787F", "90797F", "907A7F", "907B7F", "907C7F", "907D7F", "907E7F",
                                  "907F7F", "807F7F"}));
    Channel(16, 5);
    EXPECT_EQ(f.MIDIOutFixedTalkOverOff, "8F7805");
}

// The second argument names the control to leave out, and an empty one leaves out none. LedSent
// empties the queue, so each expectation covers one call.
TEST_F(FeedbackTest, PlayModeTogglesSendTheirStatesExceptTheOneLeftOut) {
    WriteMidiIni("[Pad]\r\nOutAutoRepeat=901201,901200,90127F\r\nOutTouchPlay=901301,901300,90137F\r\n"
                 "OutAutoMix=901401,901400,901441,90147F\r\n");
    Connect();
    auto& s = sr::testing::TestSettings();
    s.Autorepeat = 1;
    s.Touch = 0;
    s.AutoMix = 2;
    midi::PlayModesTogglesMIDIOut(mc, "");
    // A switched-on toggle sends its third message and a switched-off one its second; mode 2 of
    // AutoMix picks the fourth of its four.
    EXPECT_EQ(LedSent(), (TextList{"90127F", "901300", "90147F"}));
    midi::PlayModesTogglesMIDIOut(mc, "ckTouch");
    EXPECT_EQ(LedSent(), (TextList{"90127F", "90147F"}));
    s.AutoMix = 7; // no message for an unknown mode
    midi::PlayModesTogglesMIDIOut(mc, "ckAutoRep");
    // Auto repeat is left out by name and AutoMix has no message for 7, which leaves touch play.
    EXPECT_EQ(LedSent(), (TextList{"901300"}));
    EXPECT_TRUE(FixedSent().empty());
}

} // namespace
} // namespace sr::testing

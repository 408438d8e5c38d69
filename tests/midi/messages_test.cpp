// MIDIHex, MIDIDecomp and MIDIOut: typed bytes, split texts, and what reaches each port of the loopback.
#include "tests/midi/midi_fixture.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_engine_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshSettingsAndPaths, sr::testing::FreshErrorTrap>();
} // namespace

namespace sr::testing {
namespace {

using midi::MIDIOut;

// Adds nothing to MidiFixture; it gives these tests a suite name of their own.
class MessagesTest : public MidiFixture {};

TEST_F(MessagesTest, MIDIHexNormalisesATypedByte) {
    // Position 0 is the status byte and is raised to at least 80, so "5" gives "80"; positions 1
    // and 2 are data bytes and are capped at 7F. Longer text first loses its leading characters:
    // "1FF" is cut to "FF", which then becomes "7F". The result is upper case and two digits wide,
    // while the text keeps the case it was typed in.
    struct Case {
        int position;
        std::string text, result, textAfter;
    } cases[] = {
        {0, "5", "80", "5"},   {1, "1FF", "7F", "FF"}, {2, "7", "07", "7"},   {0, "9a", "9A", "9a"},
        {0, "", "", ""},       {1, "80", "7F", "80"},  {0, "FF", "FF", "FF"}, {1, "0", "00", "0"},
        {0, "7F", "80", "7F"}, {2, "abc", "7F", "bc"},
    };
    for (const auto& c : cases) {
        // MIDIHex shortens its argument in place, so it gets a copy and the failure message can
        // still print what was typed.
        std::string text = c.text;
        EXPECT_EQ(midi::MIDIHex(std::int16_t(c.position), text), c.result) << c.position << " " << c.text;
        EXPECT_EQ(text, c.textAfter);
    }
    // Checked before the bad text, so that the report read below can only come from "G1"; the
    // empty text in the table counts as no error.
    EXPECT_EQ(TakeReportedSite(), "");
    std::string bad = "G1";
    EXPECT_EQ(midi::MIDIHex(1, bad), "");
    EXPECT_EQ(TakeReportedSite(), "MIDIHex (midi/midi_message.cpp)");
}

// Length alone decides: four, zero or eight characters give three empty strings, while "zz0000" is
// split although it is not hex.
TEST_F(MessagesTest, MIDIDecompSplitsSixCharactersOnly) {
    EXPECT_EQ(midi::MIDIDecomp("90407F"), (std::array<std::string, 3>{"90", "40", "7F"}));
    EXPECT_EQ(midi::MIDIDecomp("9040"), (std::array<std::string, 3>{}));
    EXPECT_EQ(midi::MIDIDecomp(""), (std::array<std::string, 3>{}));
    EXPECT_EQ(midi::MIDIDecomp("90407F00"), (std::array<std::string, 3>{}));
    EXPECT_EQ(midi::MIDIDecomp("zz0000"), (std::array<std::string, 3>{"zz", "00", "00"}));
}

TEST_F(MessagesTest, MessagesAreValidatedAndPacked) {
    // The status byte is packed lowest: 90, 40, 7F becomes 0x90 + (0x40 << 8) + (0x7F << 16) =
    // 0x7F4090. The refused texts have a data byte above 7F, a status below 80, a wrong length or
    // a character that is not hex.
    struct Case {
        const char* text;
        bool valid;
        std::uint32_t packed;
    } cases[] = {
        {"90407F", true, 0x7F4090}, {"b0077f", true, 0x7F07B0}, {"FF0000", true, 0xFF},
        {"90807F", false, 0},       {"904080", false, 0},       {"10407F", false, 0},
        {"9040", false, 0},         {"90 07F", false, 0},       {"", false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(midi::IsValidMessage(c.text), c.valid) << c.text;
        // The 0 in the refused rows is a filler that is not compared.
        if (c.valid) {
            EXPECT_EQ(midi::PackMessage(c.text), c.packed) << c.text;
        }
    }
    // A prefix is the status and the first data byte, exactly four digits, under the same range
    // rules as a whole message.
    EXPECT_TRUE(midi::IsValidPrefix("903C"));
    EXPECT_FALSE(midi::IsValidPrefix("9080"));
    EXPECT_FALSE(midi::IsValidPrefix("903C7F"));
    // The reverse of packing, low byte first; bytes that are zero are still written out, so 0xFE
    // gives six digits.
    EXPECT_EQ(midi::MessageText(0x7F3C90), "903C7F");
    EXPECT_EQ(midi::MessageText(0xFE), "FE0000");
}

TEST_F(MessagesTest, MIDIOutSendsValidTextsToOpenPortsOnly) {
    midiplat::testing::AddDevice("Pad");
    midiplat::testing::AddOutput("Fixed Out");
    // A reference, so the handles read below follow each opening and closing.
    auto& p = mc.control.ports;
    midi::OpenMidiOutDevice(mc, 0, p.MidiOutHandle);
    midi::OpenMidiOutDevice(mc, 1, p.MidiOutFixedHandle);
    ASSERT_NE(p.MidiOutHandle, 0);
    ASSERT_NE(p.MidiOutFixedHandle, 0);
    EXPECT_EQ(sr::testing::TestEngine().state.MidiOutHandle,
              p.MidiOutHandle); // the engine sends slot LEDs there

    struct Case {
        std::string text;
        bool sent;
    } cases[] = {{"90407F", true},  {"b0077f", true},  {"9040", false},  {"", false},
                 {"90807F", false}, {"9040ZZ", false}, {"0040FF", false}};
    for (const auto& c : cases) {
        MIDIOut(mc, c.text, p.MidiOutHandle);
        // Taken in each round, so the size counts what this one text sent.
        const auto sent = midiplat::testing::TakeSent("Pad");
        EXPECT_EQ(sent.size(), c.sent ? 1u : 0u) << c.text;
        if (c.sent) {
            EXPECT_EQ(sent[0], midi::PackMessage(c.text));
        }
    }
    // A bad stored message is logged, never raised as an error.
    EXPECT_EQ(TakeReportedSite(), "");

    auto& s = sr::testing::TestSettings();
    // Switches off the main port alone; the two settings are then swapped to show that neither
    // affects the other's port.
    s.MIDIEnabled = 0;
    MIDIOut(mc, "90407F", p.MidiOutHandle);
    MIDIOut(mc, "90407F", p.MidiOutFixedHandle);
    EXPECT_TRUE(midiplat::testing::TakeSent("Pad").empty());
    EXPECT_EQ(midiplat::testing::TakeSent("Fixed Out").size(), 1u); // the fixed port has its own switch
    s.MIDIEnabled = 1;
    s.MIDIOutFixedEnabled = 0;
    MIDIOut(mc, "90407F", p.MidiOutFixedHandle);
    MIDIOut(mc, "90407F", p.MidiOutHandle);
    EXPECT_TRUE(midiplat::testing::TakeSent("Fixed Out").empty());
    EXPECT_EQ(midiplat::testing::TakeSent("Pad").size(), 1u);

    // Closing sets the handle passed in to 0, and a send to handle 0 reaches no port.
    midi::CloseMidiOutDevice(mc, p.MidiOutHandle);
    EXPECT_EQ(p.MidiOutHandle, 0);
    MIDIOut(mc, "90407F", p.MidiOutHandle);
    EXPECT_TRUE(midiplat::testing::TakeSent("Pad").empty());
}

TEST_F(MessagesTest, OutputPortThatCannotOpenShowsThePlatformText) {
    midiplat::testing::AddDevice("Pad");
    midiplat::testing::FailNextOpen("Pad");
    auto& p = mc.control.ports;
    midi::OpenMidiOutDevice(mc, 0, p.MidiOutHandle);
    EXPECT_EQ(p.MidiOutHandle, 0);
    const auto calls = actions.Take();
    ASSERT_EQ(calls.size(), 1u);
    // rfind with position 0 tests for a prefix; the platform's own text after it is left
    // unchecked.
    EXPECT_EQ(calls[0].rfind("box Fehler: OpenMidiOutDevice:  0  : ", 0), 0u) << calls[0];
}

TEST_F(MessagesTest, OpeningTheInputTwiceGivesOneDeviceAndAFreshRing) {
    midiplat::testing::AddDevice("Pad");
    midi::OpenMidiInDevice(mc, 0);
    const midiplat::HMIDIIN first = mc.control.ports.MidiInHandle;
    ASSERT_NE(first, 0);
    // Opening does not start the input, so the test does it before injecting.
    midiplat::midiInStart(first);
    ASSERT_TRUE(midiplat::testing::Inject("Pad", 0x7F4090));
    EXPECT_EQ(mc.ring.unread(), 1u);
    // Reopened with one message still unread: the handle is replaced and that message is dropped.
    midi::OpenMidiInDevice(mc, 0);
    EXPECT_NE(mc.control.ports.MidiInHandle, 0);
    EXPECT_NE(mc.control.ports.MidiInHandle, first);
    EXPECT_TRUE(mc.ring.empty());
    // A ring read to its end would be empty too, so both indexes are compared with 0 to prove a
    // reset.
    EXPECT_EQ(mc.ring.writeIndex(), 0u);
    EXPECT_EQ(mc.ring.readIndex(), 0u);
    EXPECT_FALSE(midiplat::testing::Inject("Pad", 0x7F4090)); // the new opening is not started yet
    midi::CloseMidiInDevice(mc.control.ports);
    EXPECT_EQ(mc.control.ports.MidiInHandle, 0);
    EXPECT_FALSE(midiplat::testing::InputOpen("Pad"));
    EXPECT_TRUE(actions.Take().empty()); // the 31 buffers were queued without a complaint
}

TEST_F(MessagesTest, EachBufferThatCannotBeQueuedShowsOneBoxAndTheInputStaysOpen) {
    midiplat::testing::AddDevice("Pad");
    // Three failed preparations must give three boxes, one each, and must not undo the opening.
    midiplat::testing::FailNextBufferPreparations(3);
    midi::OpenMidiInDevice(mc, 0);
    EXPECT_NE(mc.control.ports.MidiInHandle, 0);
    EXPECT_EQ(actions.Take(), TextList(3, "box Error: Error creating the MidiIn buffer!"));
    midi::CloseMidiInDevice(mc.control.ports);
    EXPECT_EQ(mc.control.ports.MidiInHandle, 0);
    EXPECT_FALSE(midiplat::testing::InputOpen("Pad"));
}

TEST_F(MessagesTest, AnInputThatCannotOpenStaysClosedSilently) {
    midiplat::testing::AddDevice("Pad");
    midiplat::testing::FailNextOpen("Pad");
    midi::OpenMidiInDevice(mc, 0);
    EXPECT_EQ(mc.control.ports.MidiInHandle, 0);
    // Only index 0 exists here, so 3 names no device. Unlike an output, an input that fails to
    // open shows no box.
    midi::OpenMidiInDevice(mc, 3);
    EXPECT_EQ(mc.control.ports.MidiInHandle, 0);
    EXPECT_TRUE(actions.Take().empty());
}

} // namespace
} // namespace sr::testing

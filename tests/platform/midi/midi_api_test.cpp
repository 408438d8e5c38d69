// The MIDI functions on the loopback: lists, input delivery and its long-data buffers, outputs, and a
// device unplugged while open.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/midi/midi_api.h"
#include "platform/midi/midi_backend.h"
#include "platform/midi/midi_loopback.h"

namespace sr::midiplat {
namespace {

// One recorded callback. The first parameter holds the packed message for MIM_DATA and the address
// of the header for MIM_LONGDATA.
struct Received {
    std::uint32_t msg;
    DWORD_PTR p1;
};
// Guards g_received, since the callback can run on an injecting thread as well as on the test's
// own.
std::mutex g_mutex;
std::vector<Received> g_received;

void Callback(HMIDIIN, std::uint32_t msg, DWORD_PTR, DWORD_PTR p1, DWORD_PTR) {
    std::lock_guard lock(g_mutex);
    g_received.push_back({msg, p1});
}

// Empties the record as it returns it, so a check sees just what arrived since the previous Take.
std::vector<Received> Take() {
    std::lock_guard lock(g_mutex);
    return std::exchange(g_received, {});
}

class MidiApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The loopback's devices outlive a single test, so they are reset before and after it.
        // Take comes last to drop messages still recorded from before.
        midiplat::testing::UseLoopbackBackend(true);
        midiplat::testing::Reset();
        Take();
    }
    void TearDown() override { midiplat::testing::Reset(); }
};

TEST_F(MidiApiTest, ListsDevicesByNameInTheOrderTheyCame) {
    midiplat::testing::AddDevice("Pad Controller");
    midiplat::testing::AddInput("Keys ü");
    midiplat::testing::AddOutput("Synth");
    // AddDevice adds an input and an output under one name, while AddInput and AddOutput add one
    // side. Both lists therefore have two entries, with the later arrival at index 1.
    ASSERT_EQ(midiInGetNumDevs(), 2u);
    ASSERT_EQ(midiOutGetNumDevs(), 2u);
    MIDIINCAPSA in;
    MIDIOUTCAPSA out;
    ASSERT_EQ(midiInGetDevCapsA(1, &in, sizeof in), MMSYSERR_NOERROR);
    EXPECT_STREQ(in.szPname, "Keys ü");
    ASSERT_EQ(midiOutGetDevCapsA(1, &out, sizeof out), MMSYSERR_NOERROR);
    EXPECT_STREQ(out.szPname, "Synth");
    // Indexes run from 0, so one equal to the count is already out of range.
    EXPECT_EQ(midiInGetDevCapsA(2, &in, sizeof in), MMSYSERR_BADDEVICEID);
    // There is no mapper on this platform.
    EXPECT_NE(midiOutGetDevCapsA(MIDI_MAPPER, &out, sizeof out), MMSYSERR_NOERROR);
    EXPECT_NE(midiInGetDevCapsA(MIDI_MAPPER, &in, sizeof in), MMSYSERR_NOERROR);
}

TEST_F(MidiApiTest, InputDeliversShortMessagesOnlyWhileStarted) {
    midiplat::testing::AddDevice("Pad");
    HMIDIIN h = 0;
    ASSERT_EQ(midiInOpen(&h, 0, &Callback, 0, CALLBACK_FUNCTION | MIDI_IO_STATUS), MMSYSERR_NOERROR);
    ASSERT_NE(h, 0);
    // MIM_OPEN has been delivered by the time midiInOpen returns. Taking it here also lets the
    // later counts start from nothing.
    auto opened = Take();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].msg, MIM_OPEN);
    // Inject returns whether the message was delivered, so false and an empty record have to go
    // together.
    EXPECT_FALSE(midiplat::testing::Inject("Pad", 0x7F4090)); // not started
    EXPECT_TRUE(Take().empty());
    ASSERT_EQ(midiInStart(h), MMSYSERR_NOERROR);
    // Injected from a separate thread, as a driver would do it. The join ensures that the callback
    // has finished before the record is read.
    std::thread driver([] { EXPECT_TRUE(midiplat::testing::Inject("Pad", 0x7F4090)); });
    driver.join();
    auto got = Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].msg, MIM_DATA);
    // The message is packed with the status in the lowest byte: 90 is note on, then note 40 and
    // velocity 7F.
    EXPECT_EQ(got[0].p1, 0x7F4090u);
    midiInStop(h);
    EXPECT_FALSE(midiplat::testing::Inject("Pad", 0x7F4090));
    EXPECT_EQ(midiInClose(h), MMSYSERR_NOERROR);
    EXPECT_EQ(Take().back().msg, MIM_CLOSE);
    EXPECT_FALSE(midiplat::testing::InputOpen("Pad"));
    EXPECT_EQ(midiInStart(h), MMSYSERR_INVALHANDLE);
}

TEST_F(MidiApiTest, LongDataFillsQueuedBuffersAndResetReturnsTheRest) {
    midiplat::testing::AddInput("Pad");
    HMIDIIN h = 0;
    ASSERT_EQ(midiInOpen(&h, 0, &Callback, 0, CALLBACK_FUNCTION), MMSYSERR_NOERROR);
    char data[2][4] = {};
    MIDIHDR hdr[2];
    for (int i = 0; i < 2; ++i) {
        hdr[i].lpData = data[i];
        hdr[i].dwBufferLength = 4;
        // A header must be prepared before it can be queued. The refused call must also leave it
        // unqueued, or the counts further down would be off.
        ASSERT_EQ(midiInAddBuffer(h, &hdr[i], 64), MIDIERR_UNPREPARED);
        ASSERT_EQ(midiInPrepareHeader(h, &hdr[i], 64), MMSYSERR_NOERROR);
        ASSERT_EQ(midiInAddBuffer(h, &hdr[i], 64), MMSYSERR_NOERROR);
    }
    midiInStart(h);
    Take();
    // Six bytes meet a buffer of four: F0, 1, 2 and 3 are kept and the rest is dropped. It does
    // not spill into the second buffer, which stays queued.
    EXPECT_TRUE(midiplat::testing::InjectLong("Pad", {0xF0, 1, 2, 3, 4, 0xF7})); // cut to the buffer's length
    auto got = Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].msg, MIM_LONGDATA);
    EXPECT_EQ(got[0].p1, reinterpret_cast<DWORD_PTR>(&hdr[0]));
    EXPECT_EQ(hdr[0].dwBytesRecorded, 4u);
    EXPECT_EQ(std::uint8_t(data[0][3]), 3);
    EXPECT_EQ(midiInClose(h), MIDIERR_STILLPLAYING); // a buffer is still queued
    // The reset hands the unused buffer back through the callback with zero bytes recorded. With
    // nothing queued any more, the close that was refused above succeeds at the end.
    midiInReset(h);
    got = Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].p1, reinterpret_cast<DWORD_PTR>(&hdr[1]));
    EXPECT_EQ(hdr[1].dwBytesRecorded, 0u);
    for (auto& x : hdr)
        EXPECT_EQ(midiInUnprepareHeader(h, &x, 64), MMSYSERR_NOERROR);
    EXPECT_EQ(midiInClose(h), MMSYSERR_NOERROR);
}

// The driver's thread may be a JACK cycle, which holds up the whole server's graph while it waits: it must
// never wait for the user-interface thread, here one that is inside the program's callback in a reset.
TEST_F(MidiApiTest, TheDriversThreadNeverWaitsForTheProgramsCallbackInAReset) {
    // Static so that the callback can reach them without a capture. Both are set anew on each run,
    // because a promise can be fulfilled just once and a repeated run would throw.
    static std::promise<void> inReset;
    static std::shared_future<void> release;
    inReset = {};
    std::promise<void> releaser;
    release = releaser.get_future().share();
    midiplat::testing::AddInput("Pad");
    HMIDIIN h = 0;
    const MidiInProc blocking = [](HMIDIIN, std::uint32_t msg, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
        // The buffer returned by the reset brings the callback here. The limit of 30 seconds keeps
        // a failing test from hanging for good.
        if (msg == MIM_LONGDATA) {
            inReset.set_value();
            release.wait_for(std::chrono::seconds(30));
        }
    };
    ASSERT_EQ(midiInOpen(&h, 0, blocking, 0, CALLBACK_FUNCTION), MMSYSERR_NOERROR);
    char data[4] = {};
    MIDIHDR hdr;
    hdr.lpData = data;
    hdr.dwBufferLength = 4;
    ASSERT_EQ(midiInPrepareHeader(h, &hdr, 64), MMSYSERR_NOERROR);
    ASSERT_EQ(midiInAddBuffer(h, &hdr, 64), MMSYSERR_NOERROR);
    midiInStart(h);
    std::thread reset([h] { midiInReset(h); });
    // Past this line the reset is known to be inside the callback, so the injection below really
    // overlaps it.
    inReset.get_future().wait();
    auto driver = std::async(std::launch::async, [] { return midiplat::testing::Inject("Pad", 0x7F4090); });
    // Five seconds is well below the callback's 30, so an Inject that waits for the reset shows up
    // as late. The answer is kept in a variable so that the callback is released and the reset
    // joined before anything is judged.
    const bool returned = driver.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    releaser.set_value();
    reset.join();
    EXPECT_TRUE(returned) << "the driver's thread waited while the reset called the program";
    EXPECT_FALSE(driver.get()); // the input is off from the reset on
    EXPECT_EQ(midiInUnprepareHeader(h, &hdr, 64), MMSYSERR_NOERROR);
    EXPECT_EQ(midiInClose(h), MMSYSERR_NOERROR);
}

TEST_F(MidiApiTest, OutputsRecordWhatTheyAreSentUntilUnplugged) {
    midiplat::testing::AddDevice("Pad");
    HMIDIOUT h = 0;
    ASSERT_EQ(midiOutOpen(&h, 0, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_TRUE(midiplat::testing::OutputOpen("Pad"));
    EXPECT_EQ(midiOutShortMsg(h, 0x7F4090), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutShortMsg(h, 0xFF000080), MMSYSERR_NOERROR); // only three bytes travel
    // 0xFF000080 loses its top byte and is recorded as 0x80.
    EXPECT_EQ(midiplat::testing::TakeSent("Pad"), (std::vector<std::uint32_t>{0x7F4090, 0x80}));
    midiplat::testing::Remove("Pad");
    EXPECT_EQ(midiOutShortMsg(h, 0x7F4090), MIDIERR_NODEVICE);
    EXPECT_TRUE(midiplat::testing::Sent("Pad").empty());
    EXPECT_EQ(midiOutGetNumDevs(), 0u);
    // Unplugging does not end the handle: sending reports a missing device, but the program still
    // has to close it. The first close succeeds and the second finds no such handle.
    EXPECT_EQ(midiOutClose(h), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutClose(h), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiOutShortMsg(0, 0x90), MMSYSERR_INVALHANDLE);
}

TEST_F(MidiApiTest, FailedOpeningsLeaveTheHandleClosedWithAnErrorText) {
    midiplat::testing::AddDevice("Pad");
    midiplat::testing::FailNextOpen("Pad");
    // Starts at a value other than 0, so the check below proves that the failed open cleared it.
    HMIDIOUT out = 77;
    const MMRESULT r = midiOutOpen(&out, 0, 0, 0, CALLBACK_NULL);
    EXPECT_NE(r, MMSYSERR_NOERROR);
    EXPECT_EQ(out, 0);
    char text[128];
    ASSERT_EQ(midiOutGetErrorTextA(r, text, sizeof text), MMSYSERR_NOERROR);
    EXPECT_GT(std::strlen(text), 0u);
    HMIDIIN in = 0;
    EXPECT_EQ(midiInOpen(&in, 5, &Callback, 0, CALLBACK_FUNCTION), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(in, 0);
}

TEST_F(MidiApiTest, UnpluggedInputReceivesNothingMore) {
    midiplat::testing::AddDevice("Pad");
    HMIDIIN h = 0;
    ASSERT_EQ(midiInOpen(&h, 0, &Callback, 0, CALLBACK_FUNCTION), MMSYSERR_NOERROR);
    midiInStart(h);
    // The input was already started, so the refusals below come from the unplugging and not from a
    // stopped input.
    midiplat::testing::Remove("Pad");
    EXPECT_FALSE(midiplat::testing::Inject("Pad", 0x7F4090));
    midiplat::testing::AddDevice("Pad"); // plugged in again: the old handle stays deaf until reopened
    EXPECT_FALSE(midiplat::testing::Inject("Pad", 0x7F4090));
    EXPECT_EQ(midiInClose(h), MMSYSERR_NOERROR);
}

TEST(MidiDeviceNames, SequencerNumbersAreDroppedAndNamesCut) {
    // A space followed by digits, a colon and digits is cut from the end. `Pad 12` has no colon
    // and `Pad x1:2` has a letter there, so both stay. Names are also limited to 31 bytes: `Midi
    // Through:Midi Through Port-0` has 32 and loses its last digit, and sixteen Ä take 32 bytes,
    // so fifteen remain.
    struct Case {
        const char* port;
        const char* name;
    } cases[] = {
        {"nanoPAD2:nanoPAD2 MIDI 1 20:0", "nanoPAD2:nanoPAD2 MIDI 1"},
        {"Midi Through:Midi Through Port-0 14:0", "Midi Through:Midi Through Port-"},
        {"a:b", "a:b"},
        {"Pad 12", "Pad 12"},
        {"Pad x1:2", "Pad x1:2"},
        {"ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ 1:0", "ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ"}, // 31 bytes would split a character
    };
    for (const auto& c : cases)
        EXPECT_EQ(midiplat::stableDeviceName(c.port), c.name) << c.port;
}

TEST(MidiDeviceNames, JackClientNumbersAreDropped) {
    // A dash with two digits goes when it stands at the end of the client's name, before the
    // colon. In `-01:x` nothing would be left of that name, so it stays. The limit of 31 bytes
    // holds here too, which is why the last name ends in `na`.
    struct Case {
        const char* port;
        const char* name;
    } cases[] = {
        {"srpad-01:ctl", "srpad:ctl"}, // the pad's input, a second client of the pad's name
        {"srpad:ctl", "srpad:ctl"},
        {"Stingrack-03:Stingrack in", "Stingrack:Stingrack in"}, // one of our own, then left out
        {"deck-1:out", "deck-1:out"},                            // one digit is the client's own name
        {"-01:x", "-01:x"},
        {"a2j:nanoPAD2 [20] (capture): nanoPAD2 MIDI 1", "a2j:nanoPAD2 [20] (capture): na"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(midiplat::jackDeviceName(c.port), c.name) << c.port;
}

// Below F0 the low half of the status is the channel, so DF is channel pressure like D0 and takes
// one data byte. From F0 up it selects the message instead: F2 has two data bytes, F3 one and FE
// none.
TEST(MidiDeviceNames, ShortMessageLengthsFollowTheStatus) {
    EXPECT_EQ(midiplat::shortMessageLength(0x90), 3u);
    EXPECT_EQ(midiplat::shortMessageLength(0xB3), 3u);
    EXPECT_EQ(midiplat::shortMessageLength(0xC0), 2u);
    EXPECT_EQ(midiplat::shortMessageLength(0xDF), 2u);
    EXPECT_EQ(midiplat::shortMessageLength(0xF2), 3u);
    EXPECT_EQ(midiplat::shortMessageLength(0xF3), 2u);
    EXPECT_EQ(midiplat::shortMessageLength(0xFE), 1u);
}

} // namespace
} // namespace sr::midiplat

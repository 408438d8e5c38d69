/*
 * Drives the MIDI procedures one step at a time: a test injects packed messages into a loopback
 * device, runs a timer procedure by hand, then compares the recorded window actions and the
 * messages sent to each output. SetUp fills the shared settings and run state and ties the
 * fixture's own state objects to them through one MidiContext, which the engine link and the
 * timers then use. A test calls Connect before Play, since Connect's supervision tick is what
 * opens the input. Recorded calls and sent messages pile up until they are taken, so each check
 * sees what happened since the last one.
 */
#pragma once
// Test fixture for MIDI control: a private program folder with its MIDI.ini, the loopback backend with a
// controller "Pad" (input and output) and a fixed output "Fixed Out", recording window actions, and
// helpers that play the controller (inject from a driver thread, then run the dispatcher tick).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "core/config/run_state.h"
#include "core/config/settings_defaults.h"
#include "core/config/settings_values.h"
#include "midi/midi_bindings.h"
#include "midi/midi_control.h"
#include "midi/midi_device_choices.h"
#include "midi/midi_devices.h"
#include "midi/midi_dispatcher.h"
#include "midi/midi_feedback.h"
#include "midi/midi_in_ring.h"
#include "midi/midi_message.h"
#include "midi/midi_state.h"
#include "midi/midi_supervision.h"
#include "platform/midi/midi_loopback.h"
#include "platform/ui/timer.h"
#include "tests/core/core_fixture.h"
#include "tests/core/qt_app_env.h"
#include "tests/support/fresh_engine_state.h"
#include "tests/support/fresh_state.h"
#include "tests/support/test_engine_links.h"
#include "tests/support/test_midi_actions.h"

namespace sr::testing {

// Window actions that record what the dispatcher asked for.
class RecordingActions : public PlainMidiActions {
public:
    // One string per call, in call order, with arguments after spaces: clPlay(0, 64) is kept as
    // "clPlay 0 64".
    std::vector<std::string> calls;
    // Answers for the palette list queries, free for a test to change; index 2 of 5 leaves entries
    // on both sides, so a step either way has somewhere to go.
    int listIndex = 2, listCount = 5;
    bool listEnabled = true;
    std::string target;

    int paletteListIndex() override { return listIndex; }
    int paletteListCount() override { return listCount; }
    bool paletteListEnabled() override { return listEnabled; }
    void evbtUp() override { calls.push_back("evbtUp"); }
    void evBtDn() override { calls.push_back("evBtDn"); }
    void startPaletteHold(bool toFirst) override { calls.push_back(toFirst ? "hold first" : "hold last"); }
    void stopPaletteHold(bool toFirst) override { calls.push_back(toFirst ? "unhold first" : "unhold last"); }
    void evStop() override { calls.push_back("evStop"); }
    void ckAutoRepTog() override { calls.push_back("ckAutoRepTog"); }
    void ckTouchTog() override { calls.push_back("ckTouchTog"); }
    void ckAutoMixTog() override { calls.push_back("ckAutoMixTog"); }
    void TalkOverTog() override { calls.push_back("TalkOverTog"); }
    void MicPush() override { calls.push_back("MicPush"); }
    void MicRelease() override { calls.push_back("MicRelease"); }
    void clPlay(std::int16_t slot, std::int16_t velocity) override {
        calls.push_back("clPlay " + std::to_string(slot) + " " + std::to_string(velocity));
    }
    void clTouchStop(std::int16_t slot) override { calls.push_back("clTouchStop " + std::to_string(slot)); }
    void showMainVolume(int p) override { calls.push_back("volume " + std::to_string(p)); }
    void showAutoMixTime(int ms) override { calls.push_back("automix " + std::to_string(ms)); }
    std::string lastCtrlName() override { return target; }
    // The third argument is left out of the record, so a test cannot tell from calls what it was.
    void learnMessage(const std::string& t, const std::string& full, const std::string&, int value) override {
        calls.push_back("learn " + t + " " + full + " " + std::to_string(value));
    }
    // Answers 1 at once instead of waiting for a user; the title is recorded before the text, the
    // reverse of the parameter order.
    int messageBox(const std::string& text, int, const std::string& title) override {
        calls.push_back("box " + title + " " + text);
        return 1;
    }
    // Hands over the list and leaves an empty one, so the next check starts from nothing.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

// The test links of the test's engine (an engine fixture's), or ones of the MIDI tests' own.
inline TestEngineLinks& MidiEngineLinks() {
    audio::EngineShared* shared = InnermostTestEngine();
    // A dynamic_cast of a null pointer gives null, so having no engine, no links or links of
    // another type all lead to the static object below.
    if (auto* installed = dynamic_cast<TestEngineLinks*>(shared != nullptr ? shared->links : nullptr))
        return *installed;
    // Outlives each test, so whatever is hung on it has to be taken off again; ShutMidi does that
    // for midiOut.
    static TestEngineLinks own;
    if (shared != nullptr)
        shared->links = &own;
    return own;
}

class MidiFixture : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        PrepareMidi(mc, dir.path(), dir.file("MIDI.ini"));
    }
    // MIDI is shut while the state objects are still alive: they are members, destroyed only after
    // TearDown.
    void TearDown() override {
        ShutMidi(mc);
        CoreFixture::TearDown();
    }

public:
    // The caller holds fresh MIDI state objects, as this fixture's members do, and hands them in as `m`;
    // the timers tick on them until ShutMidi.
    static void PrepareMidi(const midi::MidiContext& m, const std::string& folder,
                            const std::string& midiIni) {
        midiplat::testing::UseLoopbackBackend(true);
        midiplat::testing::Reset();
        auto& s = sr::testing::TestSettings();
        config::PlainLoadHooks plainLoad;
        // Defaults go in first, as they would overwrite the values set below.
        config::applyDefaults(s, sr::testing::runState(), false, plainLoad);
        s.JinglesRows = 4;
        s.JinglesCols = 5;
        // Has to follow the row and column counts, or the derived grid values would still be those
        // of the defaults.
        config::deriveGrid(s);
        s.MIDIEnabled = 1;
        s.MIDIOutFixedEnabled = 1;
        // These two names must match the ones Connect plugs in and Play, LedSent and FixedSent
        // use.
        s.MIDIDevice = "Pad";
        s.MIDIOutFixedDevice = "Fixed Out";
        s.MIDIOutFixedChan = 1;
        s.MIDIOutFixedVel = 127;
        // Follows the channel and velocity it derives from. In MIDI, a note-on for channel 1 at
        // velocity 127 has status byte 90 and last byte 7F in hex.
        config::deriveMIDIFixedHex(s);
        s.Touch = s.Autorepeat = s.AutoMix = 0;
        s.DeviceSingleActive = 0;
        auto& run = sr::testing::runState();
        run.programFolder = folder;
        run.MIDIiniPath = midiIni;
        m.tables.run = &run;
        m.tables.MIDIini.SetFileName(midiIni);
        m.tables.MIDIini.SetSection("");
        midi::LoadMIDIOutFixeddatas(m.control.fixed, m.settings);
        // Captures the context by value, but the copy still refers to the caller's state objects,
        // so the link must be cleared before they go.
        MidiEngineLinks().midiOut = [m](const std::string& text, std::int32_t port) {
            midi::MIDIOut(m, text, port);
        };
        midi::BindMidiTimers(m);
        sr::testing::TestEngine().slotTable.arrays.JButtonExists.fill(1);
    }
    static void ShutMidi(const midi::MidiContext& m) {
        // Both timers stop before the ports close, so no tick can run on a half-closed set.
        midi::TimerMIDI().setEnabled(false);
        midi::TimerMIDIDevices().setEnabled(false);
        midi::CloseMidiInDevice(m.control.ports);
        midi::CloseMidiOutDevice(m, m.control.ports.MidiOutHandle);
        midi::CloseMidiOutDevice(m, m.control.ports.MidiOutFixedHandle);
        // The objects go with the test.
        midi::TimerMIDI().Tick.clear();
        midi::TimerMIDIDevices().Tick.clear();
        // The links can outlive the test, and a callback left here would refer to destroyed state.
        MidiEngineLinks().midiOut = nullptr;
        midiplat::testing::Reset();
    }

protected:
    // Needs the path PrepareMidi stored, and so works only after SetUp.
    void WriteMidiIni(const std::string& body) { WriteBytes(sr::testing::runState().MIDIiniPath, body); }

    // Plugs the controller and the fixed output in and runs one supervision tick; forgets what was sent.
    void Connect(bool withFixed = true) {
        midiplat::testing::AddDevice("Pad");
        if (withFixed)
            midiplat::testing::AddOutput("Fixed Out");
        midi::TimerMIDIDevices_Timer(mc);
        // A failed ASSERT returns from Connect only; the test body goes on, with nothing drained.
        ASSERT_NE(mc.control.ports.MidiInHandle, 0);
        LedSent();
        FixedSent();
        actions.Take();
    }

    // Messages injected from a driver thread, then one dispatcher tick.
    void Play(std::initializer_list<std::uint32_t> packed) {
        // An initializer_list does not own its elements; the vector gives the thread's lambda a
        // copy of its own.
        std::vector<std::uint32_t> list(packed);
        std::thread driver([list] {
            for (auto p : list)
                EXPECT_TRUE(midiplat::testing::Inject("Pad", p)) << std::hex << p;
        });
        // Joining before the tick means the whole burst has been injected when the dispatcher
        // runs, so the outcome does not depend on thread timing.
        driver.join();
        midi::TimerMIDI_Timer(mc);
    }
    // One message and one tick per call; to have several handled in the same tick, pass them as a
    // list.
    void Play(const std::string& text) { Play({midi::PackMessage(text)}); }

    static std::vector<std::string> Texts(const std::vector<std::uint32_t>& packed) {
        std::vector<std::string> out;
        for (auto p : packed)
            out.push_back(midi::MessageText(p));
        return out;
    }
    std::vector<std::string> LedSent() { return Texts(midiplat::testing::TakeSent("Pad")); }
    std::vector<std::string> FixedSent() { return Texts(midiplat::testing::TakeSent("Fixed Out")); }

    // These objects stay declared above mc: members are built in declaration order and destroyed
    // in reverse, and mc's initializer dereferences them.
    std::unique_ptr<midi::MidiTables> tables = std::make_unique<midi::MidiTables>();
    std::unique_ptr<midi::MidiControlState> midiState = std::make_unique<midi::MidiControlState>();
    std::unique_ptr<midi::MidiInRing> midiRing = std::make_unique<midi::MidiInRing>();
    FreshEngineShared engineShared;
    RecordingActions actions;
    // What the procedures under test are handed: the fresh objects above.
    const midi::MidiContext mc{*tables,
                               *midiState,
                               *midiRing,
                               currentMidiActions(),
                               sr::testing::TestSettings(),
                               engineShared->state,
                               engineShared->slotTable.jingles,
                               engineShared->graph};
};

using TextList = std::vector<std::string>;

} // namespace sr::testing

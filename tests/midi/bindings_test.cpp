// The binding tables and MIDI.ini: a section round-trips unchanged, bad keys are unbound and logged, a
// pair is taken away from the control that uses it, and the preset list.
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

// Press, release and velocity fields, the scroll encoder, faders with their reverse flag, LED messages
// with empty fields, and keys beyond the grid in use (JinglesCols 5: slots up to 105).
const char kPadSection[] = "[Pad]\r\n"
                           "PaletteUp=9010,801000\r\n"
                           "PaletteDown=9011,801100\r\n"
                           "PaletteScroll=B01041,B0103F\r\n"
                           "AutoRepeat=9012,801200\r\n"
                           "TouchPlay=0,801300\r\n"
                           "AutoMix=9014,801400\r\n"
                           "AutoMixTime=B008,0\r\n"
                           "MainVolume=B007,1\r\n"
                           "StopAll=9015,801500\r\n"
                           "TalkOver=9016,801600\r\n"
                           "MicON=9017,801700\r\n"
                           "Jingle0=9020,802000,255\r\n"
                           "Jingle3=9040,904000,10\r\n"
                           "Jingle5=903C,803C00,255\r\n"
                           "Jingle7=0,0,100\r\n"
                           "Jingle100=9064,806400,140\r\n"
                           "Jingle105=9069,806900,200\r\n"
                           "Jingle110=9050,905000,10\r\n"
                           "OutReset=B00000\r\n"
                           "OutStopAll=901500,801500\r\n"
                           "OutPaletteUp=901001,\r\n"
                           "OutPaletteDown=,801100\r\n"
                           "OutTalkOver=901601,901600,\r\n"
                           "OutMicON=901701,901700,901702,901703\r\n"
                           "OutAutoRepeat=901201,901200,90127F\r\n"
                           "OutTouchPlay=901301,901300,90137F\r\n"
                           "OutAutoMix=901401,901400,901441,90147F\r\n"
                           "OutJingle0=902001,902002,902003,902004\r\n"
                           "OutJingle3=904001,,,\r\n"
                           "OutJingle110=905001,905002,905003,905004\r\n";

// Works on the raw bytes of the file, so a changed key order, line end or spelling shows up as a
// difference.
class BindingsTest : public MidiFixture {
protected:
    std::string File() { return ReadBytes(sr::testing::runState().MIDIiniPath); }
};

// Loads a section, looks at the fields that are easy to get wrong, then saves it without edits.
// The file must come back byte for byte.
TEST_F(BindingsTest, ASectionRoundTripsUnchanged) {
    WriteMidiIni(kPadSection);
    midi::LoadMIDIdatas(mc.tables, mc.engine, "Pad", mc.settings);
    const auto& in = tables->in;
    const auto& out = tables->out;
    EXPECT_EQ(in.JinglePress[3], "9040");
    EXPECT_EQ(in.JingleRelease[3], "904000");
    EXPECT_EQ(in.JingleVelocity[3], 10);
    // Jingle7 is stored as 0,0,100: both messages are unbound, yet the velocity 100 is kept and is
    // reason enough for the key to survive a save.
    EXPECT_FALSE(midi::Bound(in.JinglePress[7]));
    EXPECT_EQ(in.JingleVelocity[7], 100);
    // Jingle1 has no key in the section, so its velocity holds the unbound mark instead of a
    // number from the file.
    EXPECT_EQ(in.JingleVelocity[1], midi::kVelocityUnbound);
    EXPECT_EQ(in.JinglePress[105], "9069");
    EXPECT_FALSE(midi::Bound(in.JinglePress[110])); // beyond the grid in use
    EXPECT_EQ(in.InPaletteScrollClockwise, "B01041");
    EXPECT_EQ(in.InPaletteScrollAntiClockwise, "B0103F");
    EXPECT_EQ(in.InMainVolume, "B007");
    // For a fader the second field is the reverse flag, not a release message: B007,1 is reversed
    // and B008,0 is not.
    EXPECT_EQ(in.InMainVolumeReverse, 1);
    EXPECT_EQ(in.InAutoMixTimeReverse, 0);
    // The two halves of a pair are independent. In 0,801300 the press is unbound while the release
    // stays bound.
    EXPECT_FALSE(midi::Bound(in.TouchPlayPress));
    EXPECT_EQ(in.TouchPlayRelease, "801300");
    EXPECT_EQ(out.OutMicONSpare, "901703");
    // An empty field in an LED key loads as an empty string and leaves its neighbours alone:
    // 901001 is still the pressed message.
    EXPECT_EQ(out.OutPaletteUpIdle, "");
    EXPECT_EQ(out.OutJingleDown[3], "904001");
    EXPECT_EQ(out.OutJingleAvail[3], "");
    EXPECT_EQ(out.OutJingleDown[110], "");
    EXPECT_EQ(sr::testing::TestEngine().state.OutJingleUnAvail[0],
              "902003"); // the engine's copy for the slot opening

    // Input and LED keys are saved by separate calls, so both must run before the whole file is
    // compared. The keys of slot 110 were not loaded, and the comparison also proves that saving
    // does not drop them.
    midi::CloseFileMIDI(mc.tables, "Pad", mc.actions, mc.settings);
    midi::CloseFileMIDIOut(mc.tables, mc.engine, mc.settings);
    EXPECT_EQ(File(), kPadSection);
    EXPECT_EQ(TakeReportedSite(), "");
}

// Edits the tables in memory and checks which keys a save deletes, which it rewrites and which it
// leaves as they are.
TEST_F(BindingsTest, UnboundKeysAreDeletedOnSave) {
    WriteMidiIni(kPadSection);
    midi::LoadMIDIdatas(mc.tables, mc.engine, "Pad", mc.settings);
    auto& in = tables->in;
    auto& out = tables->out;
    // All three fields have to be unbound before the key goes: a velocity alone would keep it, as
    // with Jingle7. An empty string and "0" both count as unbound here.
    in.JinglePress[3].clear();
    in.JingleRelease[3] = "0";
    in.JingleVelocity[3] = midi::kVelocityUnbound;
    // The missing parts are filled in on save: no release is written as 0 and an unset velocity as
    // 255, which gives 9044,0,255.
    in.JinglePress[4] = "9044"; // a new binding with only a press
    in.InMainVolume.clear();
    in.InMainVolumeReverse = 0;
    in.InAutoMixTime = "B008";
    in.InAutoMixTimeReverse = 1;
    in.InStopAllPress = "90807F"; // not a short form: stored as unbound
    in.InStopAllRelease.clear();
    out.OutJingleDown[3].clear();
    // LED messages have six hex digits and this one has four. The save writes an empty second
    // field but keeps the other three, so the key becomes 902001,,902003,902004.
    out.OutJingleAvail[0] = "9020"; // too short: made empty, in memory too
    out.OutStopAllPressed = out.OutStopAllIdle = "";
    midi::CloseFileMIDI(mc.tables, "Pad", mc.actions, mc.settings);
    midi::CloseFileMIDIOut(mc.tables, mc.engine, mc.settings);
    // The default "none" tells a deleted key from one that is present but empty. Where the key
    // must exist, the default is an empty string instead.
    EXPECT_EQ(midi::MidiFile(mc.tables).ReadValue("Jingle3", 0, "Pad", "none"), "none");
    EXPECT_EQ(midi::MidiFile(mc.tables).ReadValue("Jingle4", 0, "Pad", ""), "9044,0,255");
    EXPECT_EQ(midi::MidiFile(mc.tables).ReadValue("MainVolume", 0, "Pad", "none"), "none");
    EXPECT_EQ(midi::MidiFile(mc.tables).ReadValue("AutoMixTime", 0, "Pad", ""), "B008,1");
    EXPECT_EQ(midi::MidiFile(mc.tables).ReadValue("StopAll", 0, "Pad", "none"), "none");
    EXPECT_EQ(midi::MidiFile(mc.tables).ReadValue("OutJingle3", 0, "Pad", "none"), "none");
    EXPECT_EQ(midi::MidiFile(mc.tables).ReadValue("OutJingle0", 0, "Pad", ""), "902001,,902003,902004");
    EXPECT_EQ(out.OutJingleAvail[0], "");
    EXPECT_EQ(midi::MidiFile(mc.tables).ReadValue("OutStopAll", 0, "Pad", "none"), "none");
    EXPECT_EQ(midi::MidiFile(mc.tables).ReadValue("Jingle110", 0, "Pad", ""), "9050,905000,10"); // left alone
    EXPECT_EQ(midi::MidiFile(mc.tables).ReadValue("OutJingle110", 0, "Pad", ""),
              "905001,905002,905003,905004");
}

// Input keys are taken whole or not at all, so one bad field unbinds its neighbours too. LED keys
// with the right number of fields are judged field by field. Neither kind stops the keys after it
// from loading.
TEST_F(BindingsTest, MalformedKeysAreUnboundAndTheRestLoads) {
    WriteMidiIni("[Pad]\r\n"
                 "Jingle2=9040,904000\r\n"    // a field short
                 "Jingle3=9080,904000,10\r\n" // data byte 80
                 "Jingle4=9044,904400,300\r\n"
                 "Jingle6=9046,904600,256\r\n" // one past a byte
                 "Jingle5=903C,803C00,12\r\n"
                 "MainVolume=B007,x\r\n"
                 "PaletteUp=90,801000\r\n"
                 "PaletteDown=9011,801100\r\n"
                 "OutReset=B0000\r\n"
                 "OutJingle5=ZZZZZZ,903C02,903C03,\r\n"
                 "OutMicON=901701,901700\r\n"
                 "OutAutoMix=901401,901400,901441\r\n" // one field short
                 "OutJingle7=907001,907002,907003\r\n"
                 "AutoMixTime=B008,256\r\n");
    midi::LoadMIDIdatas(mc.tables, mc.engine, "Pad", mc.settings);
    const auto& in = tables->in;
    const auto& out = tables->out;
    // Jingle4 shows the rule best: 9044 and 904400 are well formed, but 300 does not fit a
    // velocity byte, so all three fields are dropped.
    for (int n : {2, 3, 4, 6}) {
        EXPECT_FALSE(midi::Bound(in.JinglePress[n])) << n;
        EXPECT_FALSE(midi::Bound(in.JingleRelease[n])) << n;
        EXPECT_EQ(in.JingleVelocity[n], midi::kVelocityUnbound) << n;
    }
    EXPECT_EQ(in.JinglePress[5], "903C");
    EXPECT_EQ(in.JingleVelocity[5], 12);
    // The reverse flag decides here: x is no number and 256 is out of range, so the valid messages
    // B007 and B008 are lost with it.
    EXPECT_FALSE(midi::Bound(in.InMainVolume));
    EXPECT_FALSE(midi::Bound(in.InAutoMixTime));
    // The press "90" is too short, and the good release 801000 goes with it. The next key,
    // PaletteDown, still loads.
    EXPECT_FALSE(midi::Bound(in.InPaletteUpPress));
    EXPECT_FALSE(midi::Bound(in.InPaletteUpRelease));
    EXPECT_EQ(in.InPaletteDownPress, "9011");
    EXPECT_EQ(out.OutReset, "");
    // With all four fields present, ZZZZZZ empties its own field and 903C02 beside it survives.
    EXPECT_EQ(out.OutJingleDown[5], "");
    EXPECT_EQ(out.OutJingleAvail[5], "903C02");
    EXPECT_EQ(out.OutMicONPressed, ""); // fewer fields than the key's form
    EXPECT_EQ(out.OutAutoMixPressed, "");
    EXPECT_EQ(out.OutAutoMixMode2, "");
    // Three good messages where four fields are expected empty the whole key, since a field may be
    // blank but its comma may not be missing.
    EXPECT_EQ(out.OutJingleDown[7], "");
    EXPECT_EQ(out.OutJinglePlay[7], "");
    // Bad keys do not count as a runtime error, so no failing site is reported.
    EXPECT_EQ(TakeReportedSite(), "");
}

// Loads one device and then another that has a single key. Whatever the second section does not
// mention must be gone, or the old device's messages would still be sent and obeyed.
TEST_F(BindingsTest, LoadingASectionClearsWhatTheLastDeviceLeft) {
    WriteMidiIni(std::string(kPadSection) + "[Other]\r\nJingle9=9049,804900,255\r\n");
    midi::LoadMIDIdatas(mc.tables, mc.engine, "Pad", mc.settings);
    ASSERT_EQ(tables->out.OutReset, "B00000");
    midi::LoadMIDIdatas(mc.tables, mc.engine, "Other", mc.settings);
    // Loading also switches the section that the file object works on.
    EXPECT_EQ(midi::MidiFile(mc.tables).Section(), "Other");
    EXPECT_EQ(tables->out.OutReset, "");
    EXPECT_EQ(tables->out.OutJingleDown[0], "");
    // The engine holds its own copy of this LED message, so clearing the tables alone would not be
    // enough.
    EXPECT_EQ(sr::testing::TestEngine().state.OutJingleUnAvail[0], "");
    EXPECT_FALSE(midi::Bound(tables->in.JinglePress[3]));
    EXPECT_EQ(tables->in.JinglePress[9], "9049");
}

// Starts each test with the section loaded, plus a Jingle8 whose pair 0,801300 is also that of
// TouchPlay, so that the order of the search can be seen.
class AssignedToTest : public BindingsTest {
protected:
    // The language and the INI file are written before the load, so tables and file agree when a
    // test begins.
    void SetUp() override {
        BindingsTest::SetUp();
        WriteLanguage("[English]\r\nmJingle=Jingle\r\nmHotJingle=Hot jingle\r\nmListPal=Palette list\r\n");
        WriteMidiIni(std::string(kPadSection) + "Jingle8=0,801300,255\r\n");
        midi::LoadMIDIdatas(mc.tables, mc.engine, "Pad", mc.settings);
    }
};

// The lookup is also a removal: it returns the name of the control that used the pair and unbinds
// it in the tables and in the file. Each pair is therefore asked for once per owner.
TEST_F(AssignedToTest, FindsTheControlByItsExactFields) {
    struct Case {
        std::string press, release, name, key;
    } cases[] = {
        {"9040", "904000", "Jingle 3", "Jingle3"},  {"9064", "806400", "Hot jingle 4", "Jingle100"},
        {"B007", "1", "Main volume", "MainVolume"}, {"B01041", "B0103F", "Palette list", "PaletteScroll"},
        {"0", "801300", "Jingle 8", "Jingle8"}, // before the touch-play control with the same pair
    };
    for (const auto& c : cases) {
        // Slot 100 is named "Hot jingle 4", not "Jingle 100". For a fader the second argument is
        // the reverse flag, for the encoder it is the other direction's message.
        EXPECT_EQ(midi::MIDIassignedTo(mc.tables, "Pad", c.press, c.release, mc.actions, mc.settings), c.name)
            << c.key;
        EXPECT_EQ(midi::MidiFile(mc.tables).ReadValue(c.key, 0, "Pad", "gone"), "gone") << c.key;
    }
    EXPECT_FALSE(midi::Bound(tables->in.JinglePress[3]));
    EXPECT_EQ(tables->in.JingleVelocity[3], midi::kVelocityUnbound);
    EXPECT_FALSE(midi::Bound(tables->in.InMainVolume));
    EXPECT_EQ(tables->in.InMainVolumeReverse, 0);
    EXPECT_EQ(tables->in.TouchPlayRelease, "801300"); // the jingle took the match
    // With Jingle8 unbound by the loop, the same pair now reaches the touch-play control. One call
    // frees one control, even when two share a pair.
    EXPECT_EQ(midi::MIDIassignedTo(mc.tables, "Pad", "0", "801300", mc.actions, mc.settings), "Touch play");
    EXPECT_FALSE(midi::Bound(tables->in.TouchPlayRelease));
}

// Compares field with field. A plain text search in the stored value would find all of the first
// three pairs and take the binding from Jingle3.
TEST_F(AssignedToTest, PartsOfAStoredValueDoNotMatch) {
    // "0,904000" is a part of Jingle3's "9040,904000,10": it must not unbind that jingle.
    EXPECT_EQ(midi::MIDIassignedTo(mc.tables, "Pad", "0", "904000", mc.actions, mc.settings), "");
    // "040,904000" is the tail of the stored pair without its first digit, and "9040,90400" stops
    // one digit short of its end.
    EXPECT_EQ(midi::MIDIassignedTo(mc.tables, "Pad", "040", "904000", mc.actions, mc.settings), "");
    EXPECT_EQ(midi::MIDIassignedTo(mc.tables, "Pad", "9040", "90400", mc.actions, mc.settings), "");
    // Both unbound: Jingle7 (velocity only) keeps its key.
    EXPECT_EQ(midi::MIDIassignedTo(mc.tables, "Pad", "0", "0", mc.actions, mc.settings), "");
    EXPECT_EQ(midi::MIDIassignedTo(mc.tables, "Pad", "", "", mc.actions, mc.settings), "");
    EXPECT_EQ(midi::MidiFile(mc.tables).ReadValue("Jingle3", 0, "Pad", ""), "9040,904000,10");
    EXPECT_EQ(midi::MidiFile(mc.tables).ReadValue("Jingle7", 0, "Pad", ""), "0,0,100");
    EXPECT_EQ(tables->in.JinglePress[3], "9040");
    // A binding beyond the grid in use is not searched.
    EXPECT_EQ(midi::MIDIassignedTo(mc.tables, "Pad", "9050", "905000", mc.actions, mc.settings), "");
}

// Covers the three ways the list can go: kept for a tiny file, rebuilt from the sections, and
// extended when a new device is saved.
TEST_F(BindingsTest, PresetListHoldsTheSectionsSortedAfterAnEmptyEntry) {
    actions.setPresetList({"kept"});
    WriteMidiIni("[A]\r\n");
    // The file holds 5 bytes, "[A]" and a line end, so even its one section is not listed.
    midi::LoadMIDIPresets(mc.tables, mc.actions); // under 10 bytes: the list stays
    EXPECT_EQ(actions.presetList(), (TextList{"kept"}));
    WriteMidiIni("[Zeta]\r\nJingle1=9041,804100,255\r\n[Alpha pad é]\r\nOutReset=B00000\r\n");
    midi::LoadMIDIPresets(mc.tables, mc.actions);
    // The rebuilt list replaces "kept" instead of adding to it, puts Alpha before Zeta although
    // the file has them the other way round, and keeps the accented letter intact.
    EXPECT_EQ(actions.presetList(), (TextList{"", "Alpha pad é", "Zeta"}));
    // Saving a device's bindings creates its section and lists it.
    tables->in.JinglePress[0] = "9020";
    // No second call of LoadMIDIPresets is needed: the save itself puts "New pad" in its sorted
    // place.
    midi::CloseFileMIDI(mc.tables, "New pad", mc.actions, mc.settings);
    EXPECT_EQ(actions.presetList(), (TextList{"", "Alpha pad é", "New pad", "Zeta"}));
}

} // namespace
} // namespace sr::testing

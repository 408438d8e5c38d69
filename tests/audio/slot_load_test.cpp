// Loading a button: its keys into the slot (defaults, bad keys, hot jingles, a slot still playing) and
// its streams (missing and undecodable files, captions, automatic ducking, effect values, paths).
#include "audio/slot_play.h"
#include "audio/slot_stop.h"
#include "tests/audio/engine_fixture.h"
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

// The tests write palette values with Key() and then either call openNames(), which reads the keys
// into the slot's record, or go through Load() or LoadTone() to have the streams opened as well.
// Results are read from the slot through J() and from what the button view recorded through
// Button().
class SlotLoadTest : public EngineFixture {
protected:
    // The base fixture has to be set up first, as the graph and the language text are built on
    // what it prepares.
    void SetUp() override {
        EngineFixture::SetUp();
        StartGraph();
        WriteLanguage("[English]\r\nerrMissFile=File is missing\r\nErrorHover=Cannot play\r\n");
    }
    // Returned by reference, so a test can also plant an old state, as the bad-key test does with
    // the look.
    test::ButtonState& Button(int slot) { return views.buttons.state[std::size_t(slot)]; }
};

TEST_F(SlotLoadTest, AbsentKeysTakeTheirDefaults) {
    // Key() without a section writes to the one that openNames() reads as "Test"; a test that
    // needs another section names it.
    Key(4, "Path_", dir.file("a.wav"));
    // openNames() needs the keys but not the audio: the test writes no a.wav, yet the path is
    // taken, and SlotType stays 0 because no stream was opened.
    audio::openNames(sr::testing::runState(), sr::testing::TestEngine(), 4, "Test", 0);
    const audio::JingleSlot& j = J(4);
    EXPECT_EQ(j.Path, dir.file("a.wav"));
    EXPECT_EQ(j.Volm, 100);
    EXPECT_EQ(j.StopPos, 0);
    EXPECT_EQ(j.CueStart, 0);
    EXPECT_EQ(j.FadeAttrib.load(), audio::kFadeAttribLinear);
    EXPECT_EQ(Button(4).look, "vbButtonFace");
    EXPECT_EQ(Button(4).events.back(), audio::SlotEvent::KeysRead);
    EXPECT_EQ(j.SlotType, 0);
    Key(4, "LogFadeOut_", "1");
    Key(4, "Volm_", "80");
    // j refers to the slot itself, so the second reading shows through it without fetching it
    // again.
    audio::openNames(sr::testing::runState(), sr::testing::TestEngine(), 4, "Test", 0);
    EXPECT_EQ(j.FadeAttrib.load(), audio::kFadeAttribLog);
    EXPECT_EQ(j.Volm, 80);
}

TEST_F(SlotLoadTest, UpperCaseAndAiffExtensionsAreKept) {
    for (const char* name : {"JINGLE.MP3", "bed.aiff", "sting.AIFC", "intro.Wav"}) {
        Key(1, "Path_", dir.file(name));
        audio::openNames(sr::testing::runState(), sr::testing::TestEngine(), 1, "Test", 0);
        EXPECT_EQ(J(1).Path, dir.file(name)) << name;
    }
    // The slot still holds intro.Wav from the loop, so the empty path shows that a name without an
    // audio extension clears the old path instead of leaving it.
    Key(1, "Path_", dir.file("notes.txt"));
    audio::openNames(sr::testing::runState(), sr::testing::TestEngine(), 1, "Test", 0);
    EXPECT_EQ(J(1).Path, "");
}

// A bad key is reported once, takes its default, and neither stops the load nor leaves the previous
// palette's values in the record.
TEST_F(SlotLoadTest, BadKeyIsReportedOnceAndTheLoadGoesOn) {
    // Values as an earlier palette would have left them. Seq and the look get no key below, so
    // they can return to their defaults only if the record is reset; FadeOut gets a new value.
    J(2).Seq = 1;
    J(2).FadeOut.store(9999);
    Button(2).look = "#112233";
    Key(2, "Path_", dir.file("a.wav"));
    // Two keys are bad, and the single report expected below names the first one, Loop_. Both take
    // 0.
    Key(2, "Loop_", "letters");
    Key(2, "LoopIn_", "also bad");
    Key(2, "FadeOut_", "300");
    Key(2, "PlayMod_", "3");
    std::vector<std::string> reports;
    // Reports are gathered with the palette's name in front, so the check below covers both
    // arguments.
    engineLinks.paletteError = [&reports](const std::string& palette, const std::string& text) {
        reports.push_back(palette + ": " + text);
    };
    audio::openNames(sr::testing::runState(), sr::testing::TestEngine(), 2, "Test", 0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "Test: Button 2: key Loop_2 holds \"letters\", which is not a valid value");
    EXPECT_EQ(ErrorCount, 0); // no step towards the error limit
    const audio::JingleSlot& j = J(2);
    EXPECT_EQ(j.Loop, 0);
    EXPECT_EQ(j.LoopIn, 0);
    EXPECT_EQ(j.Seq, 0);
    // FadeOut_ and PlayMod_ are valid and have to arrive in spite of the two bad keys in the same
    // section.
    EXPECT_EQ(j.FadeOut.load(), 300);
    EXPECT_EQ(j.PlayMod, 3);
    EXPECT_EQ(Button(2).look, "vbButtonFace");
}

TEST_F(SlotLoadTest, HotJingleReadsItsOwnKeyNumber) {
    cImpulse hot(sr::testing::runState().HotJinglesIniPath);
    // Slot 97 reads the keys numbered 1, and slot 100 those numbered 4: the key number is the slot
    // less 96. Path_97 is a decoy that would be taken if the slot's own number were used.
    hot.WriteValue("Path_1", 0, "HotJingles", "", dir.file("hot.wav"));
    hot.WriteValue("AutoDuck_1", 0, "HotJingles", "", "2");
    hot.WriteValue("Path_97", 0, "HotJingles", "", dir.file("wrong.wav"));
    audio::openNames(sr::testing::runState(), sr::testing::TestEngine(), 97, "HotJingles", -1);
    EXPECT_EQ(J(97).Path, dir.file("hot.wav"));
    EXPECT_EQ(J(97).AutoDuckText, "2");
    EXPECT_EQ(audio::SlotKeyNumber(100), 4);
}

TEST_F(SlotLoadTest, EmptySectionEmptiesTheButton) {
    LoadTone(0, 1);
    // Without a stream open at this point, the zero handle expected below would prove nothing.
    ASSERT_NE(J(0).play(), 0u);
    // An empty section name is enough to release the stream; no openStreams() call follows here.
    audio::openNames(sr::testing::runState(), sr::testing::TestEngine(), 0, "", 0);
    EXPECT_EQ(J(0).Path, "");
    EXPECT_EQ(J(0).play(), 0u);
    EXPECT_EQ(Button(0).load.result, audio::LoadResult::Empty);
}

TEST_F(SlotLoadTest, SlotStillPlayingKeepsItsJingle) {
    auto& s = sr::testing::TestSettings();
    s.PlayingColorAnotherPal = 0x00AA00;
    s.PlayingFColor = 0xFFFFFF;
    // The section "Other" gets a path and no FadeOut_ key, so a fade that is still 700 after the
    // reload shows that the playing jingle's record was not read over.
    Key(3, "FadeOut_", "700");
    LoadTone(3, 5);
    std::int16_t v = -1;
    audio::clPlay(sr::testing::TestEngine(), 3, v);
    Render(100);
    // The handle is kept to show later that the same stream plays on, not a new one opened in its
    // place.
    const HSTREAM stream = J(3).play();
    Key(3, "Path_", dir.file("other.wav"), "Other");
    // Both halves of a load have to hold back: openNames() marks the reload as pending and leaves
    // the record alone, then openStreams() leaves the stream alone.
    audio::openNames(sr::testing::runState(), sr::testing::TestEngine(), 3, "Other", 0);
    audio::openStreams(sr::testing::TestEngine(), 3);
    EXPECT_EQ(J(3).ReloadPending, audio::kTrue);
    EXPECT_EQ(J(3).play(), stream);
    EXPECT_EQ(J(3).FadeOut.load(), 700);
    EXPECT_EQ(J(3).Path, dir.file("tone.wav"));
    // It keeps its playing colours after the load as well as when the keys were read.
    const std::vector<audio::SlotEvent>& events = Button(3).events;
    // Guards the iterator arithmetic below, which needs at least two events.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(std::vector<audio::SlotEvent>(events.end() - 2, events.end()),
              (std::vector<audio::SlotEvent>{audio::SlotEvent::ReloadPending, audio::SlotEvent::OpenHeld}));
    Render(100);
    EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_PLAYING);
}

TEST_F(SlotLoadTest, MissingFileShowsWhyAndHoldsNoStream) {
    // The file is not written by the test. Volume and loop are set to values other than the
    // defaults, 100 and 0, so that keeping them can be told from resetting them.
    Key(5, "Path_", dir.file("gone.wav"));
    Key(5, "Volm_", "50");
    Key(5, "Loop_", "1");
    Load(5);
    const audio::JingleSlot& j = J(5);
    // The two flags tell the causes apart: a file that cannot be found sets FileMissing and not
    // DecodeFailed, and the next test expects the reverse.
    EXPECT_EQ(j.FileMissing, audio::kTrue);
    EXPECT_EQ(j.DecodeFailed, audio::kFalse);
    EXPECT_EQ(j.LoadError, BASS_ERROR_FILEOPEN);
    EXPECT_EQ(j.SlotType, 0);
    EXPECT_EQ(j.play(), 0u);
    EXPECT_EQ(j.source(), 0u);
    // An offline file keeps its stored volume and loop, so the next save does not drop them.
    EXPECT_EQ(j.Volm, 50);
    EXPECT_EQ(j.Loop, 1);
    EXPECT_EQ(Button(5).load.result, audio::LoadResult::Missing);
    EXPECT_EQ(Button(5).load.path, dir.file("gone.wav"));
    EXPECT_EQ(Button(5).events.back(), audio::SlotEvent::NotLoaded);
}

// A file that is there but holds no audio says so, not that it is missing.
TEST_F(SlotLoadTest, UndecodableFileIsMarkedWithTheLibraryError) {
    WriteLanguage("[English]\r\nerrMissFile=File is missing\r\nErrorHover=Cannot play\r\n"
                  "ErrorNotAudio=Not audio\r\nerrNotAudio=Is no audio\r\n"
                  "BASS_ERROR_FILEFORM=Unknown format\r\n");
    // The same slot takes both files in turn, so the second round also loads into a slot whose
    // previous load failed.
    for (const char* name : {"broken.wav", "words.mp3"}) {
        SCOPED_TRACE(name);
        // The stream is a temporary, closed at the end of this statement, so the text is in the
        // file before Load() opens it.
        std::ofstream(dir.file(name), std::ios::binary) << "this is not audio at all, just text";
        Key(6, "Path_", dir.file(name));
        Load(6);
        const audio::JingleSlot& j = J(6);
        EXPECT_EQ(j.FileMissing, audio::kFalse);
        EXPECT_EQ(j.DecodeFailed, audio::kTrue);
        EXPECT_EQ(j.LoadError, BASS_ERROR_FILEFORM);
        EXPECT_EQ(j.play(), 0u);
        EXPECT_EQ(Button(6).load.result, audio::LoadResult::NotAudio);
        EXPECT_EQ(Button(6).load.error, BASS_ERROR_FILEFORM);
        EXPECT_EQ(Button(6).events.back(), audio::SlotEvent::NotLoaded);
    }
}

TEST_F(SlotLoadTest, OpenedSlotHasNeutralEffectsCaptionAndLoopEnd) {
    sr::testing::TestSettings().JDispDuration = 0;
    const std::string path = dir.file("Rock & Roll.wav");
    WriteTone(path, 2);
    Key(0, "Path_", path);
    Load(0);
    const audio::JingleSlot& j = J(0);
    // SlotType 1 marks a slot whose file was opened; the missing file above leaves it at 0. The
    // later checks mean nothing without it, hence the assertion.
    ASSERT_EQ(j.SlotType, 1);
    EXPECT_EQ(j.BaseFreq, 44100);
    // With no FXV_ key the slot gets the neutral text built with the file's own rate, which is why
    // the effects marker stays hidden.
    EXPECT_EQ(j.FXV, "0,0,0,0,0,0,0,0,0,44100,0");
    EXPECT_FALSE(Button(0).markerVisible[int(audio::SlotMarker::Effects)]);
    // With no loop end stored, the loop runs to the end of the file: two seconds, expressed in
    // bytes.
    EXPECT_DOUBLE_EQ(j.LoopOut, Bytes(2.0));
    EXPECT_EQ(Button(0).load.result, audio::LoadResult::Loaded);
    EXPECT_EQ(Button(0).load.path, path);
    EXPECT_NEAR(j.Duration, 2.0, 0.001);
    EXPECT_EQ(j.AutoDuck, 0);
    // In the mixer, stopped until a press.
    EXPECT_EQ(BASS_ChannelIsActive(j.play()), BASS_ACTIVE_STOPPED);
}

TEST_F(SlotLoadTest, LongJinglesBecomeBackgroundUnlessChosen) {
    // At 121 seconds the file is long enough to be treated as background, while the two-second
    // tone in the test above keeps AutoDuck at 0.
    WriteTone(dir.file("bed.wav"), 121, 220, 0.3, 8000, 1);
    Key(0, "Path_", dir.file("bed.wav"));
    Load(0);
    EXPECT_EQ(J(0).AutoDuck, 1);
    EXPECT_EQ(J(0).NoTrigDuck, 1);
    Key(1, "Path_", dir.file("bed.wav"));
    // A stored choice wins over the length: the same file keeps AutoDuck 2, and NoTrigDuck is not
    // set along with it.
    Key(1, "AutoDuck_", "2");
    Load(1);
    EXPECT_EQ(J(1).AutoDuck, 2);
    EXPECT_EQ(J(1).NoTrigDuck, 0);
}

TEST_F(SlotLoadTest, DamagedEffectValuesStillOpenAPlayableSlot) {
    Key(0, "FXV_", "1,2,oops");
    LoadTone(0, 2);
    ASSERT_EQ(J(0).SlotType, 1);
    // The first two values are readable and not neutral, so they stay in force and the marker
    // shows, even though the third is damaged.
    EXPECT_TRUE(Button(0).markerVisible[int(audio::SlotMarker::Effects)]);
    std::int16_t v = -1;
    audio::clPlay(sr::testing::TestEngine(), 0, v);
    Render(300);
    // The level is taken after the first 100 of the 300 rendered, away from the very start of
    // playback.
    EXPECT_GT(Rms(100, 300), 0.2);
}

TEST_F(SlotLoadTest, EndOffsetAndDurationFollowTheStopPoint) {
    struct Case {
        // EndOffset is counted back from the end of the file and includes the fade. A stop at 2.0
        // with a 500 ms fade sounds until 2.5, which leaves 1.5 of the 4 seconds. A stop at 3.8
        // would reach 4.3, so the offset is held at 0. A cue at 5.0 gives a duration of 0, not -1.
        double cue, stop;
        int fade;
        double endOffset, duration;
    } cases[] = {
        {0, 0, 0, 0, 4.0},                              // no stop point: to the end of the file
        {1.0, 0, 0, 0, 3.0},   {0, 2.0, 500, 1.5, 2.5}, // the fade after the stop point still sounds
        {0, 3.8, 500, 0, 4.0},                          // the fade would run past the end
        {5.0, 0, 0, 0, 0},                              // a cue point beyond the end
    };
    WriteTone(dir.file("four.wav"), 4);
    for (const auto& c : cases) {
        Key(0, "Path_", dir.file("four.wav"));
        Key(0, "CueStart_", std::to_string(Bytes(c.cue)));
        Key(0, "StopPos_", std::to_string(Bytes(c.stop)));
        Key(0, "FadeOut_", std::to_string(c.fade));
        Load(0);
        // The offset is compared in bytes, with a little room for rounding, and the duration in
        // seconds.
        EXPECT_NEAR(J(0).EndOffset, Bytes(c.endOffset), 8) << c.cue << "/" << c.stop;
        EXPECT_NEAR(J(0).Duration, c.duration, 0.001) << c.cue << "/" << c.stop;
    }
}

TEST_F(SlotLoadTest, SyncProceduresIgnoreChannelsOfNoSlot) {
    LoadTone(0, 2);
    {
        const sync::RoleScope render(sync::renderThread); // as the audio layer calls them
        // The handle belongs to no slot, so both procedures have to return without acting on one.
        // There is no result to check; the calls coming back is the test.
        audio::FadeOutSync(0, 0xDEADBEEF, 0, &sr::testing::TestEngine().slotTable);
        audio::StopSync(0, 0xDEADBEEF, 0, &sr::testing::TestEngine().slotTable);
    }
    EXPECT_EQ(audio::FindSlotByPlayStream(sr::testing::TestEngine().slotTable, 0xDEADBEEF), -1);
    EXPECT_EQ(audio::FindSlotByPlayStream(sr::testing::TestEngine().slotTable, J(0).play()), 0);
    // Zero is what play() gives for a slot without a stream, so looking it up must not find one of
    // the empty slots.
    EXPECT_EQ(audio::FindSlotByPlayStream(sr::testing::TestEngine().slotTable, 0), -1);
}

TEST_F(SlotLoadTest, RelativePathBecomesAbsoluteInTheProgramFolder) {
    // The folder is made first so that the tone below has somewhere to go.
    QDir(QString::fromStdString(dir.path())).mkdir("Audio_Sample");
    WriteTone(dir.file("Audio_Sample/a.wav"), 1);
    Key(0, "Path_", "Audio_Sample\\a.wav");
    Load(0);
    // The key held a backslash; the path comes out absolute and with forward slashes.
    EXPECT_EQ(J(0).Path, dir.path() + "/Audio_Sample/a.wav");
    EXPECT_EQ(J(0).SlotType, 1);
}

} // namespace
} // namespace sr::testing

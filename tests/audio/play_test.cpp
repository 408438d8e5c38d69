// Presses on the manual clock: starts, stop positions with their fade, every play mode, sequence loops,
// auto mix and the velocity.
#include <functional>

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

// Presses slots and then renders a known stretch of time, so each fade, loop or restart can be
// checked by level, by position in the file and by the slot's state. What a press does depends on
// the keys read at load, on the global settings, and on the state the previous press left behind.
// Keys are therefore written before LoadTone, and tests that run several cases on one slot put it
// back to idle between them. Timers and other outside effects go through engineLinks, where a test
// can put its own function.
class PlayTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        StartGraph();
    }
    // The default of -1 means that no velocity was given, and plays at full volume.
    void Press(int slot, std::int16_t velocity = -1) {
        audio::clPlay(sr::testing::TestEngine(), std::int16_t(slot), velocity);
    }
    // True during a fade as well, since a fading channel still plays; a paused or stopped one
    // gives false.
    bool Active(int slot) { return BASS_ChannelIsActive(J(slot).play()) == BASS_ACTIVE_PLAYING; }
};

TEST_F(PlayTest, StopPositionFadesOutOverTheFadeTime) {
    Key(0, "StopPos_", std::to_string(Bytes(2.0)));
    Key(0, "FadeOut_", "500");
    LoadTone(0, 10);
    ASSERT_EQ(J(0).SlotType, 1);
    // Duration: from the cue point to the end of the stop fade.
    EXPECT_NEAR(J(0).Duration, 2.5, 0.01);
    sr::testing::TestSettings().JDispDuration = 1;
    // Set back to 0 before the slot is opened a second time, now with the duration display on, so
    // that the button view receives the length.
    J(0).SlotType = 0;
    audio::openStreams(sr::testing::TestEngine(), 0);
    EXPECT_EQ(views.buttons.state[0].load.result, audio::LoadResult::Loaded);
    EXPECT_NEAR(views.buttons.state[0].load.duration, 2.5, 0.01);

    Press(0);
    EXPECT_EQ(J(0).playing(), audio::kTrue);
    EXPECT_EQ(J(0).state(), audio::kPlayStarted);
    Render(3000);
    EXPECT_GT(Rms(50, 1950), 0.2);
    // The last 50 ms before the stop position are still at full level: the fade begins there and
    // does not end there.
    EXPECT_GT(Rms(1950, 2000), 0.2);
    EXPECT_LT(Peak(2400, 2500), 0.1);
    // The fade is over at 2.0 + 0.5 = 2.5 s; 10 ms are left as a margin.
    EXPECT_LT(Peak(2510, 3000), 1e-4);
    EXPECT_FALSE(Active(0));
}

TEST_F(PlayTest, StopPositionWithoutFadeStopsThere) {
    // No FadeOut_ key is written, so the sound ends at 1.0 s itself.
    Key(0, "StopPos_", std::to_string(Bytes(1.0)));
    LoadTone(0, 5);
    Press(0);
    Render(1500);
    EXPECT_GT(Rms(900, 995), 0.2);
    EXPECT_LT(Peak(1010, 1500), 1e-4);
}

TEST_F(PlayTest, VelocityScalesTheStartVolumeAndIsClamped) {
    LoadTone(0, 5);
    // -1 stands for no velocity and gives full volume, while other values are limited to 0 to 127:
    // 300 acts as 127 and -20 as 0.
    struct Case {
        std::int16_t velocity;
        double expected;
    } cases[] = {{-1, 1.0}, {127, 1.0}, {64, 64.0 / 127}, {300, 1.0}, {-20, 0.0}};
    for (const auto& c : cases) {
        // Starts the capture again, so that 50 to 200 ms means this round and not the first one.
        captured.clear();
        audio::clPlay(sr::testing::TestEngine(), 0, c.velocity);
        Render(200);
        // Full level is 0.5 / √2, about 0.354; velocity 64 scales it by 64/127 to about 0.178.
        EXPECT_NEAR(Rms(50, 200), 0.5 / std::sqrt(2.0) * c.expected, 0.01) << c.velocity;
        BASS_ChannelStop(J(0).play());
        // Without the idle state the next clPlay would count as a further press on a started slot.
        J(0).setState(audio::kPlayIdle);
    }
}

// Play-stop: the second press fades over the fade-out, a third during the fade stops at once.
TEST_F(PlayTest, PlayStopFadesThenStopsAtOnce) {
    Key(0, "PlayMod_", "3");
    Key(0, "FadeOut_", "1000");
    LoadTone(0, 10);
    Press(0);
    Render(500);
    Press(0);
    EXPECT_EQ(J(0).state(), audio::kPlayStopping);
    // The slot no longer counts as playing once the fade begins, although it can still be heard.
    EXPECT_EQ(J(0).playing(), audio::kFalse);
    Render(300);
    // 200 to 300 ms into a fade of 1000 ms: quieter than before, but not yet silent.
    const double fading = Rms(700, 800);
    EXPECT_GT(fading, 0.01);
    EXPECT_LT(fading, Rms(100, 500));
    Press(0);
    EXPECT_EQ(J(0).state(), audio::kPlayIdle);
    Render(100);
    // The fade would have run until 1500 ms, so silence from 810 ms on shows that the third press
    // cut it short.
    EXPECT_LT(Peak(810, 900), 1e-4);
    EXPECT_FALSE(Active(0));
}

TEST_F(PlayTest, NoStopIgnoresFurtherPresses) {
    Key(0, "PlayMod_", "4");
    LoadTone(0, 3);
    Press(0);
    Render(300);
    Press(0);
    Render(300);
    EXPECT_TRUE(Active(0));
    // The window begins 50 ms after the second press, so a fade or a restart caused by it would
    // show.
    EXPECT_GT(Rms(350, 600), 0.2);
}

TEST_F(PlayTest, TouchStopsOnReleaseAndRestartsFromTheCue) {
    Key(0, "PlayMod_", "2");
    Key(0, "FadeOut_", "200");
    Key(0, "CueStart_", std::to_string(Bytes(1.0)));
    LoadTone(0, 5);
    Press(0);
    Render(500);
    const QWORD before = BASS_ChannelGetPosition(J(0).play(), BASS_POS_BYTE);
    // Positions count from the start of the file: the cue at 1.0 s plus 0.5 s played.
    EXPECT_NEAR(double(before), Bytes(1.5), Bytes(0.05));
    std::int16_t slot = 0;
    audio::clTouchStop(sr::testing::TestEngine(), slot); // the release
    // Half of the 200 ms release fade, so the next press arrives while the slot is still stopping.
    Render(100);
    EXPECT_EQ(J(0).state(), audio::kPlayStopping);
    // Pressed again during the release fade: starts again from the cue point.
    Press(0);
    Render(100);
    EXPECT_TRUE(Active(0));
    // Cue 1.0 s plus 100 ms. Had the slot merely played on, it would be near 1.7 s.
    EXPECT_NEAR(double(BASS_ChannelGetPosition(J(0).play(), BASS_POS_BYTE)), Bytes(1.1), Bytes(0.05));
    audio::clTouchStop(sr::testing::TestEngine(), slot);
    Render(400);
    EXPECT_FALSE(Active(0));
}

TEST_F(PlayTest, AutoRepeatRestartsFromTheCueAfterAQuickFade) {
    Key(0, "PlayMod_", "1");
    LoadTone(0, 5);
    Press(0);
    Render(1000);
    Press(0); // fades over QuickFade, waits, starts again
    EXPECT_TRUE(Active(0));
    Render(100);
    // Without a restart the position would be past 1.0 s.
    EXPECT_LT(double(BASS_ChannelGetPosition(J(0).play(), BASS_POS_BYTE)), Bytes(0.2));
    // The volume must be back up too, not left where the quick fade took it.
    EXPECT_GT(Rms(NowMs() - 50, NowMs()), 0.2);
}

TEST_F(PlayTest, AutoRepeatRestartComesFromATimerAndYieldsToWhatHappenedMeanwhile) {
    // The press returns at once; the restart runs when its timer fires, unless the slot was stopped,
    // or pressed into another state, in the meantime.
    struct Case {
        const char* name;
        std::function<void(audio::JingleSlot&)> meanwhile;
        bool restarted;
    } cases[] = {{"nothing", [](audio::JingleSlot&) {}, true},
                 {"stopped", [](audio::JingleSlot& j) { BASS_ChannelStop(j.play()); }, false},
                 {"state changed", [](audio::JingleSlot& j) { j.setState(audio::kPlayStopping); }, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<int, std::function<void()>>> timers;
        // Keeps the callback instead of running it, so the test decides when the timer fires. Set
        // again in each round, because it refers to that round's list.
        engineLinks.after = [&](int ms, std::function<void()> then) {
            timers.emplace_back(ms, std::move(then));
        };
        Key(0, "PlayMod_", "1");
        LoadTone(0, 5);
        Press(0);
        Render(1000);
        Press(0);
        ASSERT_EQ(timers.size(), 1u);
        // The timer waits 10 ms longer than the quick fade, so the restart does not cut into it.
        EXPECT_EQ(timers[0].first, sr::testing::TestEngine().state.QuickFade + 10);
        EXPECT_GT(double(BASS_ChannelGetPosition(J(0).play(), BASS_POS_BYTE)), Bytes(0.9)); // not yet
        Render(timers[0].first);
        // Runs after the fade and before the timer fires, the moment in which another action can
        // overtake the restart.
        c.meanwhile(J(0));
        timers[0].second();
        Render(100);
        const double pos = double(BASS_ChannelGetPosition(J(0).play(), BASS_POS_BYTE));
        // A restart needs both: the channel plays and is near the beginning. A stopped slot fails
        // the first, one left alone near 1 s fails the second.
        EXPECT_EQ(Active(0) && pos < Bytes(0.2), c.restarted);
        BASS_ChannelStop(J(0).play());
        J(0).setState(audio::kPlayIdle);
    }
}

TEST_F(PlayTest, GlobalAutoRepeatInModeTwoStopsWithoutRestart) {
    sr::testing::TestSettings().Autorepeat = 1;
    sr::testing::TestSettings().AutoMix = 2;
    LoadTone(0, 5);
    Press(0);
    Render(300);
    // The remaining time, set by hand: 5 s less the 0.3 s played. In this mode the press stops the
    // slot, and the global auto repeat must not start it again.
    sr::testing::TestEngine().state.MinRemaining = 4.7;
    Press(0);
    Render(100);
    EXPECT_FALSE(Active(0));
}

// Sequence: loops between its points; a press inside the loop plays on to the end; the next fades.
TEST_F(PlayTest, SequenceLoopsThenPlaysOutThenFades) {
    Key(0, "Seq_", "1");
    Key(0, "LoopIn_", std::to_string(Bytes(0.5)));
    Key(0, "LoopOut_", std::to_string(Bytes(1.0)));
    Key(0, "FadeOut_", "300");
    LoadTone(0, 4);
    Press(0);
    // The first jump back comes at 1.0 s, then one every 0.5 s, so after 2.2 s the position is
    // about 0.7 s.
    Render(2200); // several rounds of the loop
    EXPECT_TRUE(Active(0));
    const double p = double(BASS_ChannelGetPosition(J(0).play(), BASS_POS_BYTE));
    EXPECT_GE(p, Bytes(0.5) - Bytes(0.02));
    EXPECT_LE(p, Bytes(1.0) + Bytes(0.02));
    Press(0); // inside the loop: released, plays on to the end
    EXPECT_EQ(J(0).state(), audio::kPlayLoopReleased);
    Render(1000);
    EXPECT_TRUE(Active(0));
    // The released loop runs on past its end point: 0.7 + 1.0 is about 1.7 s, where a loop still
    // held could not pass 1.0 s.
    EXPECT_GT(double(BASS_ChannelGetPosition(J(0).play(), BASS_POS_BYTE)), Bytes(1.4));
    Press(0); // fades
    EXPECT_EQ(J(0).state(), audio::kPlayStopping);
    Render(500);
    EXPECT_FALSE(Active(0));
    // The 300 ms fade has been over for 50 ms when this window opens.
    EXPECT_LT(Peak(NowMs() - 150, NowMs()), 1e-4);
}

TEST_F(PlayTest, ModifierKeyOnAPlayingJingleDoesNothing) {
    Key(0, "PlayMod_", "3");
    LoadTone(0, 5);
    Press(0);
    Render(200);
    // -1 is the held state of the key. Without it, a second press in mode 3 would begin the fade.
    sr::testing::TestEngine().state.CtrlDown = -1;
    Press(0);
    Render(200);
    EXPECT_TRUE(Active(0));
    EXPECT_EQ(J(0).state(), audio::kPlayStarted);
}

TEST_F(PlayTest, AutoMixOneFadesOnlyTheSlotsWithoutNoAutomix) {
    sr::testing::TestSettings().AutoMix = 1;
    sr::testing::TestSettings().AutoMixTime = 200;
    // Keeps slot 1 from being faded by other presses; its own press still fades slot 0.
    Key(1, "NoAutomix_", "1");
    LoadTone(0, 5, "a.wav");
    LoadTone(1, 5, "b.wav");
    LoadTone(2, 5, "c.wav");
    Press(0);
    Press(1); // fades slot 0
    // Twice the mix time, so the fade of slot 0 is finished.
    Render(400);
    EXPECT_FALSE(Active(0));
    EXPECT_TRUE(Active(1));
    Press(2); // slot 1 is excluded from the fades
    Render(400);
    EXPECT_TRUE(Active(1));
    EXPECT_TRUE(Active(2));
}

// Even a press on an empty button fades the others, the live source and the announcement's jingle.
TEST_F(PlayTest, AutoMixOnAnEmptyButtonFadesTheOthersAndTheLiveSource) {
    auto& s = sr::testing::TestSettings();
    s.AutoMix = 1;
    s.AutoMixTime = 150;
    // Lets the live source take part in the fades.
    s.NoAutomixLive = 0;
    LoadTone(0, 5, "a.wav");
    WriteTone(dir.file("live.wav"), 5);
    const HSTREAM live = BASS_StreamCreateFile(FALSE, dir.file("live.wav").c_str(), 0, 0, BASS_STREAM_DECODE);
    ASSERT_TRUE(BASS_Mixer_StreamAddChannel(sr::testing::TestEngine().graph.PlayerMixer, live,
                                            BASS_MIXER_CHAN_BUFFER));
    sr::testing::TestEngine().state.LiveStream = live;
    int timerMs = -1;
    // Records the time asked for, which must be the auto mix time of 150 ms.
    engineLinks.startAutoMixStreamTimer = [&timerMs](int ms) { timerMs = ms; };
    Press(0);
    Render(200);
    // No file was loaded for this slot, so the press has nothing to start and its fades are all it
    // does.
    Press(40); // an empty button
    Render(300);
    EXPECT_FALSE(Active(0));
    EXPECT_EQ(BASS_ChannelIsActive(live), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(timerMs, 150);
    EXPECT_LT(Peak(NowMs() - 100, NowMs()), 1e-4);
    // Cleared before the stream is freed, so the engine does not hold a dead handle.
    sr::testing::TestEngine().state.LiveStream = 0;
    BASS_StreamFree(live);
}

TEST_F(PlayTest, AutoMixTwoRefusesAStartWhileAnotherCountsDown) {
    sr::testing::TestSettings().AutoMix = 2;
    LoadTone(0, 5, "a.wav");
    LoadTone(1, 5, "b.wav");
    Press(0);
    Render(100);
    // Time left on slot 0, set by hand: 5 s less 0.1 s. Anything still counting down makes mode 2
    // refuse another slot.
    sr::testing::TestEngine().state.MinRemaining = 4.9;
    Press(1);
    Render(100);
    EXPECT_FALSE(Active(1));
    EXPECT_EQ(J(1).playing(), audio::kFalse);
    // With 0 nothing counts down any more, so the same press now starts the slot.
    sr::testing::TestEngine().state.MinRemaining = 0;
    Press(1);
    EXPECT_TRUE(Active(1));
}

TEST_F(PlayTest, PressOnAnEmptySlotDoesNothingButRecordsIt) {
    Press(7);
    EXPECT_EQ(sr::testing::TestEngine().state.LastPlayedJID, 7);
    // While learning, a press records its slot but starts no sound, even though slot 3 is loaded.
    sr::testing::TestEngine().state.MIDILearn = 1;
    LoadTone(3, 2);
    Press(3);
    EXPECT_EQ(sr::testing::TestEngine().state.LastPlayedJID, 3);
    EXPECT_FALSE(Active(3));
}

} // namespace
} // namespace sr::testing

// The level meters and ducking by level on the manual clock.
#include <fstream>
#include <sstream>

#include "audio/late_periods.h"
#include "audio/slot_play.h"
#include "platform/audio/audio_testing.h"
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

// Plays constant levels, whose meter reading can be worked out by hand, and calls the timer
// functions directly instead of waiting for them. Render lets the audio and its volume fades
// advance; TimerVU_Timer then reads the levels, updates the bars and decides whether background
// slots are ducked. A test therefore renders, ticks, and renders again before it looks at a
// volume. Settings, meter state and views are shared through the test engine, so SetUp gives the
// settings used here known values.
class MetersTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        StartGraph();
        auto& s = sr::testing::TestSettings();
        s.AutoDuckMode = 0;
        // In meter units: a foreground level of 0.05 × 300 = 15 just reaches it.
        s.AutoDuckThreshold = 15;
        // A percentage: a ducked bed goes to a channel volume of 0.30.
        s.AttnVol = 30;
        // Both fades take 100 ms, so the 200 ms rendered after a tick is enough for them to
        // finish.
        s.FadeOutSpeed = 100;
        s.FadeInSpeed = 100;
        s.VUPos = "r";
        s.VUpersist = 0;
        s.LevelFlags = 0;
    }
    // A slot playing a constant level (value 0.05 reads 15 meter units with a full scale of 300).
    void PlayConstant(int slot, double value, const std::string& name, bool background = false) {
        WriteConstant(dir.file(name), 10, value);
        Key(slot, "Path_", dir.file(name));
        // Marks the slot as a bed that gets ducked. Load reads the key, so it has to come first.
        if (background)
            Key(slot, "AutoDuck_", "1");
        Load(slot);
        // Velocity 127 is full volume, so the file's value reaches the meters unscaled.
        std::int16_t v = 127;
        audio::clPlay(sr::testing::TestEngine(), std::int16_t(slot), v);
    }
    // The channel's own volume, where ducking acts. The Volm_ setting is applied by an effect and
    // does not show here.
    float Volume(int slot) {
        float v = -1;
        BASS_ChannelGetAttribute(J(slot).play(), BASS_ATTRIB_VOL, &v);
        return v;
    }
};

TEST_F(MetersTest, SilenceShowsNothing) {
    audio::TimerVU_Timer(*engineShared);
    EXPECT_EQ(sr::testing::TestEngine().views.vuL->Level(), 0);
    EXPECT_EQ(sr::testing::TestEngine().views.vuR->Level(), 0);
    // With no slot playing, the trigger level is 0 and the timer reports that it has nothing left
    // to do.
    EXPECT_EQ(sr::testing::TestEngine().state.meters.AutoDuckTrigger, 0);
    EXPECT_TRUE(sr::testing::TestEngine().state.meters.AtRest)
        << "nothing to show: the meters' timer may rest";
}

TEST_F(MetersTest, ForegroundAtTheThresholdDucksOneUnitBelowRestores) {
    PlayConstant(0, 0.5, "bed.wav", true);
    PlayConstant(1, 0.05, "voice.wav");
    Render(200);
    const audio::Levels lv = audio::GetLevels(*engineShared);
    // The trigger comes from the voice alone, 0.05 × 300 = 15; the bed is a background slot and is
    // left out.
    EXPECT_EQ(lv.trigger, 15);
    // The bar shows the louder jingle, 0.5 × 300 = 150, and not the sum, which would be 165.
    EXPECT_EQ(lv.left, 150);
    audio::TimerVU_Timer(*engineShared);
    EXPECT_EQ(sr::testing::TestEngine().state.meters.AutoDuckActive, 1);
    EXPECT_EQ(sr::testing::TestEngine().views.vuL->Level(), 150);
    Render(200);
    EXPECT_NEAR(Volume(0), 0.30, 0.01);
    // The duck starts at 200 ms and is complete by 300 ms, so this window holds the steady mix:
    // 0.5 × 0.30 + 0.05 = 0.20.
    EXPECT_NEAR(Rms(350, 400), 0.5 * 0.30 + 0.05, 0.01);

    // 14 units: restored to the jingle's own volume.
    BASS_ChannelSetAttribute(J(1).play(), BASS_ATTRIB_VOL, 14.0f / 15.0f);
    Render(100);
    // The trigger follows the channel volume: 15 × 14/15 = 14, one unit under the threshold, and
    // that is enough to restore the bed.
    EXPECT_EQ(audio::GetLevels(*engineShared).trigger, 14);
    audio::TimerVU_Timer(*engineShared);
    EXPECT_EQ(sr::testing::TestEngine().state.meters.AutoDuckActive, 0);
    EXPECT_FALSE(sr::testing::TestEngine().state.meters.AtRest) << "two jingles still sound";
    Render(200);
    EXPECT_NEAR(Volume(0), 1.0, 0.01);
}

// The volume effect applies the bed's own volume; the duck's restore returns the channel to where its
// start put it, so a bed at 50 % or 150 % sounds as before the duck.
TEST_F(MetersTest, DuckRestoreReturnsEachBedToItsLevelBeforeTheDuck) {
    for (const char* volm : {"50", "150"}) {
        SCOPED_TRACE(volm);
        Key(0, "Volm_", volm);
        PlayConstant(0, 0.2, std::string("bed") + volm + ".wav", true);
        Render(200);
        // Taken while the bed plays alone, as the reference for the level after the restore.
        const double before = Rms(NowMs() - 50, NowMs());
        PlayConstant(1, 0.05, "voice.wav");
        Render(200);
        audio::TimerVU_Timer(*engineShared);
        ASSERT_EQ(sr::testing::TestEngine().state.meters.AutoDuckActive, 1);
        Render(200);
        // Stopping the voice takes the trigger to 0, so the next tick ends the duck.
        BASS_ChannelStop(J(1).play());
        Render(100);
        audio::TimerVU_Timer(*engineShared);
        ASSERT_EQ(sr::testing::TestEngine().state.meters.AutoDuckActive, 0);
        Render(300);
        // The channel returns to 1.0 and not to 0.5 or 1.5. The effect already applies the bed's
        // volume, so a bed at 50 % restored to 0.5 would sound at 0.2 × 0.5 × 0.5 = 0.05 instead
        // of 0.1.
        EXPECT_NEAR(Volume(0), 1.0, 0.01);
        EXPECT_NEAR(Rms(NowMs() - 50, NowMs()), before, 0.01);
        // Ends the bed, so that the next round starts the same slot afresh with its new volume.
        BASS_ChannelStop(J(0).play());
        Render(50);
    }
}

// Periods rendered slower than they play are counted; the first of each minute goes to Error.log.
TEST_F(MetersTest, LateRenderPeriodsAreCountedAndLoggedOncePerMinute) {
    // Counts the late-period messages in the log. A missing file reads as empty text and gives 0.
    auto logLines = [&] {
        std::ifstream in(dir.file("Error.log"), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string text = ss.str();
        int n = 0;
        for (std::size_t at = text.find("render period came late"); at != std::string::npos;
             at = text.find("render period came late", at + 1))
            ++n;
        return n;
    };
    std::uint64_t before = 0;
    // The time lies more than a minute before the 2000 used below, so a line logged here cannot
    // hold back the first one expected.
    audio::CheckLatePeriods(freshEngine.latePeriods, -100000, &before); // whatever came before this test
    // Removes what the call above may have written, so only this test's lines are counted.
    std::remove(dir.file("Error.log").c_str());
    std::uint64_t count = 0;
    sr::audioplat::testing::setRenderDelay(8000); // each 256-frame period plays for 5.8 ms
    Render(20);
    EXPECT_TRUE(audio::CheckLatePeriods(freshEngine.latePeriods, 2000, &count));
    // Rendering 20 ms takes 20 / 5.8, or about 3.4 periods, so at least three come late.
    EXPECT_GE(count, before + 3);
    EXPECT_EQ(logLines(), 1);
    Render(20);
    // 28 seconds after the logged line: the periods are still counted and reported, but no second
    // line is written.
    EXPECT_TRUE(audio::CheckLatePeriods(freshEngine.latePeriods, 30000, &count));
    EXPECT_EQ(logLines(), 1) << "one line per minute";
    Render(20);
    // Exactly 60000 ms after the first line, which already counts as a new minute.
    EXPECT_TRUE(audio::CheckLatePeriods(freshEngine.latePeriods, 62000, &count));
    EXPECT_EQ(logLines(), 2);
    // The delay is a setting of the audio platform and not of this test, so it must be taken back.
    sr::audioplat::testing::setRenderDelay(0);
}

// While periods are being lost the status icon shows the audio warning, with the count.
TEST_F(MetersTest, LateRenderPeriodsShowTheAudioWarning) {
    RecordingStatusIcon icon;
    SetStatusIconView(&icon);
    // Uses up earlier late periods; the count is optional, so null is passed.
    audio::CheckLatePeriods(freshEngine.latePeriods, -100000, nullptr); // whatever came before this test
    // Wipes what that call may have shown. The object stays at the same address, so the registered
    // pointer remains valid.
    icon = {};
    std::uint64_t count = 0;
    sr::audioplat::testing::setRenderDelay(8000);
    Render(20);
    sr::audioplat::testing::setRenderDelay(0);
    ASSERT_TRUE(audio::CheckLatePeriods(freshEngine.latePeriods, 0, &count));
    EXPECT_TRUE(icon.visible);
    EXPECT_EQ(icon.glyph, "x");
    // The tooltip carries the running total, the same number the call returned in count.
    EXPECT_EQ(icon.tooltip,
              "Audio output: render periods are coming late (" + std::to_string(count) + " so far)");
    // The icon is a local object, so the pointer to it must be withdrawn before the test returns.
    SetStatusIconView(nullptr);
}

// Only foreground jingles and the announcement count: a background bed never ducks itself, whatever
// its slot number.
TEST_F(MetersTest, BackgroundNeverTriggersDucking) {
    PlayConstant(0, 0.8, "bed.wav", true);
    PlayConstant(1, 0.01, "quiet.wav");
    // Excludes this slot from triggering although it plays in the foreground.
    Key(2, "NoTrigDuck_", "1");
    PlayConstant(2, 0.5, "loud.wav");
    Render(200);
    // Only the quiet slot counts: 0.01 × 300 = 3. The bed would read 240 and the loud slot 150,
    // both far over the threshold.
    EXPECT_EQ(audio::GetLevels(*engineShared).trigger, 3);
    audio::TimerVU_Timer(*engineShared);
    EXPECT_EQ(sr::testing::TestEngine().state.meters.AutoDuckActive, 0);
}

TEST_F(MetersTest, AnnouncementStreamDucksLikeAForegroundJingle) {
    PlayConstant(0, 0.5, "bed.wav", true);
    WriteConstant(dir.file("ta.wav"), 5, 0.2);
    const HSTREAM ta = BASS_StreamCreateFile(FALSE, dir.file("ta.wav").c_str(), 0, 0, BASS_STREAM_DECODE);
    ASSERT_NE(ta, 0u);
    ASSERT_TRUE(
        BASS_Mixer_StreamAddChannel(sr::testing::TestEngine().graph.PlayerMixer, ta, BASS_MIXER_CHAN_BUFFER));
    // The announcement is no slot; the levels find it through this handle, and 0.2 × 300 gives 60.
    sr::testing::TestEngine().state.TAStream = ta;
    Render(200);
    EXPECT_EQ(audio::GetLevels(*engineShared).trigger, 60);
    audio::TimerVU_Timer(*engineShared);
    EXPECT_EQ(sr::testing::TestEngine().state.meters.AutoDuckActive, 1);
    // Cleared before the stream is freed, so that no later tick reads a dead handle.
    sr::testing::TestEngine().state.TAStream = 0;
    BASS_StreamFree(ta);
}

TEST_F(MetersTest, HiddenMetersStillDuck) {
    // Hides the bars. The voice at 60 units must still be measured, since ducking depends on it.
    sr::testing::TestSettings().VUPos = "n";
    PlayConstant(0, 0.5, "bed.wav", true);
    PlayConstant(1, 0.2, "voice.wav");
    Render(200);
    audio::TimerVU_Timer(*engineShared);
    EXPECT_EQ(sr::testing::TestEngine().views.vuL->Level(), 0);
    EXPECT_EQ(sr::testing::TestEngine().state.meters.AutoDuckActive, 1);
}

TEST_F(MetersTest, TestBoxShowsFullScaleAndResidualFalls) {
    PlayConstant(1, 0.2, "voice.wav");
    Render(200);
    // The test box overrides the measured 60 units with the bar's full scale.
    sr::testing::TestEngine().state.TestVU = true;
    audio::TimerVU_Timer(*engineShared);
    EXPECT_EQ(sr::testing::TestEngine().views.vuL->Level(), sr::testing::TestEngine().views.vuL->MaxLevel());
    sr::testing::TestEngine().state.TestVU = false;
    EXPECT_FALSE(sr::testing::TestEngine().state.meters.AtRest);

    // With persistence on, the tick stores the shown level, 0.2 × 300 = 60, and enables the second
    // timer that lets it fall.
    sr::testing::TestSettings().VUpersist = 1;
    audio::TimerVU_Timer(*engineShared);
    EXPECT_EQ(sr::testing::TestEngine().state.meters.VUShownL, 60);
    EXPECT_TRUE(sr::testing::TestEngine().state.TimerVUFDEnabled);
    BASS_ChannelStop(J(1).play());
    Render(100);
    // Five ticks of 3 units take 60 down to 45. The bar itself changes at the TimerVU_Timer call
    // that follows.
    for (int i = 0; i < 5; ++i)
        audio::TimerVUFD_Timer(*engineShared);
    audio::TimerVU_Timer(*engineShared);
    EXPECT_EQ(sr::testing::TestEngine().views.vuL->Level(), 45); // 3 units per 10 ms
    EXPECT_FALSE(sr::testing::TestEngine().state.meters.AtRest) << "the residual still falls";
    // 45 units need 15 more ticks; the limit of 30 keeps the loop finite if the timer is not
    // switched off.
    for (int i = 0; i < 30 && sr::testing::TestEngine().state.TimerVUFDEnabled; ++i) {
        audio::TimerVUFD_Timer(*engineShared);
        audio::TimerVU_Timer(*engineShared);
    }
    EXPECT_EQ(sr::testing::TestEngine().views.vuL->Level(), 0);
    EXPECT_FALSE(sr::testing::TestEngine().state.TimerVUFDEnabled);
    EXPECT_TRUE(sr::testing::TestEngine().state.meters.AtRest) << "the bars have fallen to rest";
}

TEST_F(MetersTest, LabelClicksNeedAnAuxiliaryOutput) {
    auto& s = sr::testing::TestSettings();
    s.VUchan = 0;
    audio::MeterLabel_Click(*engineShared);
    EXPECT_EQ(s.VUchan, 0);
    // A device for output 1 is what makes the click switch the meters from channel 0 to channel 1.
    sr::testing::TestEngine().graph.OutDevice[1] = 2;
    audio::MeterLabel_Click(*engineShared);
    EXPECT_EQ(s.VUchan, 1);
    sr::testing::TestEngine().graph.OutDevice[1] = 0;
}

} // namespace
} // namespace sr::testing

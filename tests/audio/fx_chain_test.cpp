// A slot's effect chain measured on the rendered output: the volume effect above 100 %, the equaliser
// gain at a band centre, the reverb parameters, the reverb tail of a stop, and the tempo kinds.
#include "audio/fx_updates.h"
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

// Plays slots through the started graph and judges them by the sound that comes out, or reads an
// effect's parameters back through BASS. Keys are written first, because loading a slot is what
// turns them into its effects; a press then starts the slot and Render moves the clock on. Levels
// are compared as ratios or against the known amplitude of a generated tone. Several tests ask
// HasEffect first and skip themselves where the audio layer lacks the effect.
class FxChainTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        StartGraph();
    }
    // True when the audio layer offers effects of this type.
    bool HasEffect(DWORD type) {
        // BASS attaches an effect to a channel, so the probe needs a real stream; a tenth of a
        // second is enough.
        WriteTone(dir.file("probe.wav"), 0.1);
        const HSTREAM s =
            BASS_StreamCreateFile(FALSE, dir.file("probe.wav").c_str(), 0, 0, BASS_STREAM_DECODE);
        // A refused effect gives handle 0. Freeing the stream releases the effect with it, so
        // nothing else needs removing.
        const HFX fx = BASS_ChannelSetFX(s, type, 0);
        BASS_StreamFree(s);
        return fx != 0;
    }
    // Loads the slot itself, so keys that shape the sound, such as Volm_ or FXV_, must be written
    // before the call.
    double PlayedRms(int slot, const std::string& name, double frequency, double amplitude) {
        WriteTone(dir.file(name), 2, frequency, amplitude);
        Key(slot, "Path_", dir.file(name));
        Load(slot);
        std::int16_t v = -1;
        const double from = NowMs();
        audio::clPlay(sr::testing::TestEngine(), std::int16_t(slot), v);
        Render(500);
        // Skips the first 200 ms, so that the onset does not pull the level down.
        const double rms = Rms(from + 200, from + 500);
        // Silences this slot, so that a second call measures its own slot and not the sum of both.
        BASS_ChannelStop(J(slot).play());
        return rms;
    }
};

TEST_F(FxChainTest, VolumeAboveHundredRaisesTheLevel) {
    const double plain = PlayedRms(0, "plain.wav", 440, 0.2);
    Key(1, "Volm_", "150");
    const double louder = PlayedRms(1, "louder.wav", 440, 0.2);
    // A sine's rms is its amplitude over the root of two: 0.2 gives about 0.141, and 150 % of that
    // about 0.212.
    EXPECT_NEAR(plain, 0.2 / std::sqrt(2.0), 0.005);
    EXPECT_NEAR(louder / plain, 1.5, 0.02);
}

TEST_F(FxChainTest, VolumeEffectLevels) {
    LoadTone(0, 2, "v.wav", 0.2);
    const HFX vol = sr::testing::TestEngine().slotTable.arrays.VolFX[0];
    ASSERT_NE(vol, 0u);
    // The value is a percentage and the effect takes a factor, so 250 must read back as 2.5.
    audio::UpdateVol(sr::testing::TestEngine().fxParameters, vol, 250);
    BASS_BFX_VOLUME p{};
    ASSERT_TRUE(BASS_FXGetParameters(vol, &p));
    EXPECT_FLOAT_EQ(p.fVolume, 2.5f);
    // Zero must silence the output through the effect alone, as the press below starts at full
    // volume.
    audio::UpdateVol(sr::testing::TestEngine().fxParameters, vol, 0);
    std::int16_t v = -1;
    audio::clPlay(sr::testing::TestEngine(), 0, v);
    Render(300);
    EXPECT_LT(Peak(50, 300), 1e-4);
}

TEST_F(FxChainTest, EqualiserValueGivesItsGainAtTheBandCentre) {
    // GTEST_SKIP returns from the test, so nothing below runs without the effect.
    if (!HasEffect(BASS_FX_BFX_PEAKEQ))
        GTEST_SKIP() << "the audio layer has no peaking equaliser yet";
    const double plain = PlayedRms(0, "plain.wav", 400, 0.3);
    // The third field is band 2, counted from zero. It has to be in place before PlayedRms loads
    // the slot.
    Key(1, "FXV_", "0,0,-6,0,0,0,0,0,0,44100,0");
    Key(1, "Volm_", "200");
    // -6 dB is a factor of about 0.501, and twice that is about 1.002. With the equaliser alone
    // the ratio would be near 0.5, with the volume alone near 2.
    const double shaped = PlayedRms(1, "shaped.wav", 400, 0.3);
    // -6 dB at the third centre (400 Hz), then twice the level from the volume.
    EXPECT_NEAR(shaped / plain, 2.0 * std::pow(10.0, -6.0 / 20), 0.06);
}

TEST_F(FxChainTest, BandUpdateNegatesAndPublishesTheGain) {
    if (!HasEffect(BASS_FX_BFX_PEAKEQ))
        GTEST_SKIP() << "the audio layer has no peaking equaliser yet";
    // A value no update below can publish, so a hook that is not called shows up as a failure.
    float published = -99;
    engineLinks.eqGainSet = [&published](int band, float gain) {
        if (band == 2)
            published = gain;
    };
    LoadTone(0, 1);
    const HFX eq = sr::testing::TestEngine().slotTable.arrays.EqFX[0];
    // The published gain has the opposite sign of the value passed in: -6 comes out as 6.
    audio::UpdateFX(sr::testing::TestEngine(), eq, 2, -6);
    EXPECT_EQ(published, 6.0f);
    audio::UpdateFX(sr::testing::TestEngine(), eq, 2, 6);
    EXPECT_EQ(published, -6.0f);
    audio::UpdateFX(sr::testing::TestEngine(), eq, 2, 0);
    EXPECT_EQ(published, 0.0f);
}

TEST_F(FxChainTest, ReverbTimeAndMixAreSetSeparately) {
    if (!HasEffect(BASS_FX_DX8_REVERB))
        GTEST_SKIP() << "the audio layer has no reverb yet";
    LoadTone(0, 1);
    const HFX reverb = sr::testing::TestEngine().slotTable.arrays.ReverbFX[0];
    BASS_DX8_REVERB p{};
    // A time above zero sets the time and opens the mix to 0 dB.
    audio::UpdateReverb(sr::testing::TestEngine().fxParameters, reverb, 600);
    BASS_FXGetParameters(reverb, &p);
    EXPECT_FLOAT_EQ(p.fReverbTime, 600);
    EXPECT_FLOAT_EQ(p.fReverbMix, 0);
    // Zero turns the reverb off through the mix, at -96 dB, and leaves the time at 600.
    audio::UpdateReverb(sr::testing::TestEngine().fxParameters, reverb, 0);
    BASS_FXGetParameters(reverb, &p);
    EXPECT_FLOAT_EQ(p.fReverbTime, 600);
    EXPECT_FLOAT_EQ(p.fReverbMix, -96);
    // The next time above zero has to bring the mix back as well, or the reverb would stay
    // inaudible.
    audio::UpdateReverb(sr::testing::TestEngine().fxParameters, reverb, 700);
    BASS_FXGetParameters(reverb, &p);
    EXPECT_FLOAT_EQ(p.fReverbTime, 700);
    EXPECT_FLOAT_EQ(p.fReverbMix, 0);
}

// Fade-out 0 with a reverb of 800 ms: the input stops at once, the tail rings, then the channel stops.
TEST_F(FxChainTest, ReverbTailRingsForItsTimeAfterAStop) {
    if (!HasEffect(BASS_FX_DX8_REVERB))
        GTEST_SKIP() << "the audio layer has no reverb yet";
    // The eighth field is the reverb time in milliseconds, which loading copies to ReverbTail.
    Key(0, "FXV_", "0,0,0,0,0,0,0,800,0,44100,0");
    Key(0, "PlayMod_", "3");
    LoadTone(0, 5);
    ASSERT_EQ(J(0).ReverbTail, 800);
    std::int16_t v = -1;
    audio::clPlay(sr::testing::TestEngine(), 0, v);
    Render(1000);
    const double stopAt = NowMs();
    std::int16_t slot = 0;
    audio::clTouchStop(sr::testing::TestEngine(), slot);
    // A handle here marks the tail path: the channel's stop is left pending while the reverb
    // rings.
    EXPECT_NE(J(0).SyncHandle, 0);
    Render(400);
    EXPECT_GT(Rms(stopAt + 50, stopAt + 300), 1e-3); // the tail
    EXPECT_EQ(BASS_ChannelIsActive(J(0).play()), BASS_ACTIVE_PLAYING);
    // Now 1000 ms after the stop, past the 800 ms tail.
    Render(600);
    EXPECT_EQ(BASS_ChannelIsActive(J(0).play()), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(J(0).playing(), audio::kFalse);
    // The end of the tail stops the channel but leaves the slot's state at stopping.
    EXPECT_EQ(J(0).state(), audio::kPlayStopping);
    EXPECT_LT(Peak(stopAt + 850, NowMs()), 1e-4);
}

TEST_F(FxChainTest, FadeLongerThanTheReverbFades) {
    // Reverb and fade-out are both 500 ms, which tests the boundary: the tail path needs a reverb
    // longer than the fade-out.
    Key(0, "FXV_", "0,0,0,0,0,0,0,500,0,44100,0");
    Key(0, "FadeOut_", "500");
    LoadTone(0, 5);
    std::int16_t v = -1;
    audio::clPlay(sr::testing::TestEngine(), 0, v);
    Render(300);
    std::int16_t slot = 0;
    audio::clTouchStop(sr::testing::TestEngine(), slot);
    EXPECT_EQ(J(0).SyncHandle, 0); // fade-out equal to the reverb: the fade path
    Render(700);
    EXPECT_EQ(BASS_ChannelIsActive(J(0).play()), BASS_ACTIVE_STOPPED);
}

// The jingle after the time announcement: its own equaliser, and its fade at the stop position.
TEST_F(FxChainTest, AnnouncementJingleFadesAtItsStopPosition) {
    WriteTone(dir.file("ta jingle.wav"), 4, 400, 0.3);
    const HSTREAM source =
        BASS_StreamCreateFile(FALSE, dir.file("ta jingle.wav").c_str(), 0, 0, BASS_STREAM_DECODE);
    // BASS_FX_FREESOURCE ties the source to the tempo stream, so freeing ta at the end frees both.
    const HSTREAM ta = BASS_FX_TempoCreate(source, BASS_FX_FREESOURCE | BASS_STREAM_DECODE);
    ASSERT_NE(ta, 0u);
    auto& links = sr::testing::TestEngine().state;
    links.TAJingleStream.store(ta);
    links.TAJingleFadeOut.store(200);
    links.TAJingleFadeAttrib.store(audio::kFadeAttribLinear);
    std::array<float, 7> centres{60, 150, 400, 1000, 2400, 6000, 15000};
    std::array<float, 7> gains{0, 0, 6, 0, 0, 0, 0}; // minus the equaliser values: band 2 at -6 dB
    audio::SetDSP_EQtmJnStrm(sr::testing::TestEngine(), 0, 2.5f, 0, centres, gains);
    ASSERT_NE(audio::TAEqFX(), 0u);
    BASS_BFX_PEAKEQ band{};
    // BASS_FX reads one band at a time, chosen by lBand, so it must be set before the call.
    band.lBand = 2;
    BASS_FXGetParameters(audio::TAEqFX(), &band);
    EXPECT_FLOAT_EQ(band.fGain, -6);
    ASSERT_TRUE(
        BASS_Mixer_StreamAddChannel(sr::testing::TestEngine().graph.PlayerMixer, ta, BASS_MIXER_CHAN_BUFFER));
    // The sync fires at 1.0 s and the fade takes 200 ms, so the jingle still plays at 900 ms and
    // has stopped by 1300 ms.
    BASS_ChannelSetSync(ta, BASS_SYNC_POS, Bytes(1.0), audio::FadeOutSynctmJn,
                        &sr::testing::TestEngine().state);
    BASS_ChannelPlay(ta, FALSE);
    Render(900);
    EXPECT_EQ(BASS_ChannelIsActive(ta), BASS_ACTIVE_PLAYING);
    Render(400);
    EXPECT_EQ(BASS_ChannelIsActive(ta), BASS_ACTIVE_STOPPED);
    EXPECT_LT(Peak(1250, 1300), 1e-4);
    // Cleared before the stream is freed, so the shared state does not keep a dead handle.
    links.TAJingleStream.store(0);
    BASS_StreamFree(ta);
}

TEST_F(FxChainTest, UnknownTempoKindChangesNothing) {
    LoadTone(0, 1);
    const HSTREAM play = J(0).play();
    // Kind 0 sets the tempo. Kind 3 is unknown, so its 50 must not replace the 12.
    audio::UpdateTempo(play, 0, 12);
    audio::UpdateTempo(play, 3, 50);
    float tempo = -1;
    BASS_ChannelGetAttribute(play, BASS_ATTRIB_TEMPO, &tempo);
    EXPECT_FLOAT_EQ(tempo, 12);
}

} // namespace
} // namespace sr::testing

// What the editor's controls do to the sound, measured on the captured output of the manual clock with
// files made by sox: the equaliser band, the tempo, the pitch and a moved stop position.
#include <cmath>

#include "tests/effects/fx_fixture.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_window_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshSettingsAndPaths, sr::testing::FreshGridState>();
} // namespace

namespace sr::testing {
namespace {

class FxSoundTest : public FxFixture {
protected:
    // The preview started with PLAY and rendered for `ms`; returns where the capture stood at the start.
    double Preview(effects::frmFX& f, double ms) {
        const double from = NowMs();
        f.Play();
        Render(ms);
        return from;
    }
    // Where the sound ends: the last 10 ms block louder than `threshold`, in ms after `from`.
    double SoundEnd(double from, double threshold = 0.01) const {
        double end = from;
        for (double t = from; t + 10 <= NowMs(); t += 10)
            if (Peak(t, t + 10) > threshold)
                end = t + 10;
        return end - from;
    }
    // The dominant frequency of the left channel between two times, from its rising zero crossings.
    double Frequency(double fromMs, double toMs) const {
        const auto a = std::size_t(fromMs * kRate / 1000.0), b = std::size_t(toMs * kRate / 1000.0);
        int rising = 0;
        std::size_t first = 0, last = 0;
        for (std::size_t i = a + 1; i < b && 2 * i < captured.size(); ++i)
            if (captured[2 * (i - 1)] < 0 && captured[2 * i] >= 0) {
                if (rising == 0)
                    first = i;
                last = i;
                ++rising;
            }
        return rising > 1 ? (rising - 1) * double(kRate) / double(last - first) : 0;
    }
};

TEST_F(FxSoundTest, TenDecibelsOnTheKilohertzBand) {
    LoadFile(0, Sox("k1.wav", {"synth", "3", "sine", "1000", "vol", "0.1"}));
    effects::frmFX& f = Open(0);
    double from = Preview(f, 1000);
    const double plain = Rms(from + 300, from + 900);
    f.Play(); // stop
    Render(50);
    f.sldEQ[3]->simulateUserMove(10);
    EXPECT_EQ(f.lblEQV[3]->Caption(), "+10 dB");
    from = Preview(f, 1000);
    const double boosted = Rms(from + 300, from + 900);
    ASSERT_GT(plain, 0.01);
    EXPECT_NEAR(20 * std::log10(boosted / plain), 10.0, 0.5);
    f.OKfx();
    EXPECT_EQ(J(0).FXV, "0,0,0,10,0,0,0,0,0,44100,0");
}

TEST_F(FxSoundTest, TempoTenPercentShortensByAboutNinePercent) {
    LoadFile(0, Sox("t.wav", {"synth", "4", "sine", "440", "vol", "0.3"}));
    effects::frmFX& f = Open(0);
    double from = Preview(f, 4500);
    const double plain = SoundEnd(from);
    f.sldTempo[0]->simulateUserMove(10);
    EXPECT_EQ(f.lblTempoVal->Caption(), "+10 %");
    Render(20);
    from = Preview(f, 4500);
    const double faster = SoundEnd(from);
    EXPECT_NEAR(plain, 4000, 30);
    EXPECT_NEAR(1 - faster / plain, 1 - 1 / 1.1, 0.01); // about 9.1 % shorter
    f.OKfx();
}

TEST_F(FxSoundTest, PitchTwelveSemitonesDoublesTheFrequency) {
    LoadFile(0, Sox("p.wav", {"synth", "3", "sine", "440", "vol", "0.3"}));
    effects::frmFX& f = Open(0);
    double from = Preview(f, 1500);
    const double plain = Frequency(from + 500, from + 1400);
    f.Play();
    Render(50);
    f.sldTempo[2]->simulateUserMove(12);
    EXPECT_EQ(f.lblPitchVal->Caption(), "+12 semitone(s)");
    from = Preview(f, 1500);
    const double raised = Frequency(from + 500, from + 1400);
    EXPECT_NEAR(plain, 440, 3);
    EXPECT_NEAR(raised / plain, 2.0, 0.02);
    f.OKfx();
}

TEST_F(FxSoundTest, AStopMovedFromFiveToEightSecondsFadesAtEightOnly) {
    Key(0, "FadeOut_", "200");
    LoadFile(0, Sox("ten.wav", {"synth", "10", "sine", "440", "vol", "0.3"}));
    effects::frmFX& f = Open(0);
    f.optStartEnd[1]->setValue(true);
    f.pos.sec->setText("05");
    f.pos.cs->setText("00");
    ASSERT_EQ(J(0).StopPos, Bytes(5));
    f.pos.sec->setText("08");
    ASSERT_EQ(J(0).StopPos, Bytes(8));
    const double from = Preview(f, 9500);
    EXPECT_GT(Peak(from + 5000, from + 7900), 0.25); // no fade at 5 s
    EXPECT_NEAR(SoundEnd(from), 8200, 60);           // 8 s and the 200 ms fade
    EXPECT_LT(Peak(from + 8300, from + 9500), 1e-3);
    f.OKfx();
    EXPECT_EQ(J(0).StopPos, Bytes(8));
}

} // namespace
} // namespace sr::testing

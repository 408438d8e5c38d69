// The editor's window-free rules: the time triple, label texts, rates, the volume range and the
// loudest volume, the bounds of the start, the stop and the loop points, and preset names.
#include <gtest/gtest.h>

#include "effects/fx_rules.h"
#include "platform/error/vb_error.h"

namespace sr::effects {
namespace {

TEST(FxRules, TripleWritingRoundsToHundredthsFirst) {
    const struct {
        double seconds;
        TimeTriple shown;
    } rows[] = {
        {75.25, {"001", "15", "25"}}, {75.456, {"001", "15", "46"}}, {59.996, {"001", "00", "00"}},
        {125.5, {"002", "05", "50"}}, {0, {"000", "00", "00"}},      {62.05, {"001", "02", "05"}},
        {570, {"009", "30", "00"}},   {-3, {"000", "00", "00"}},     {60000.0, {"1000", "00", "00"}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(WriteTriple(r.seconds), r.shown) << r.seconds;
}

TEST(FxRules, TripleReadingAddsPartsBeyondTheirRange) {
    EXPECT_DOUBLE_EQ(ReadTriple("000", "60", "00"), 60);
    EXPECT_DOUBLE_EQ(ReadTriple("001", "-1", "00"), 59);
    EXPECT_DOUBLE_EQ(ReadTriple("000", "59", "100"), 60);
    EXPECT_DOUBLE_EQ(ReadTriple("999", "99", "99"), 999 * 60 + 99.99);
    EXPECT_THROW(ReadTriple("0a0", "00", "00"), VbError);
    EXPECT_FALSE(TripleReadable("", "00", "00"));
    EXPECT_TRUE(TripleReadable("-1", "00", "00"));
}

TEST(FxRules, LabelTexts) {
    EXPECT_EQ(GainText(3), "+3 dB");
    EXPECT_EQ(GainText(-4), "-4 dB");
    EXPECT_EQ(GainText(0), "0 dB");
    EXPECT_EQ(BandGainText(6.0f), "+6 dB");
    EXPECT_EQ(BandGainText(-1.5f), "-1.5 dB");
    EXPECT_EQ(BandGainText(0.0f), "0 dB");
    EXPECT_EQ(BandFrequencyText("60"), "60 Hz");
    EXPECT_EQ(BandFrequencyText("1000"), "1 kHz");
    EXPECT_EQ(BandFrequencyText("2400"), "2.4 kHz");
    EXPECT_EQ(BandFrequencyText("15000"), "15 kHz");
    EXPECT_EQ(RatePercentText(0), " 0.0 %");
    EXPECT_EQ(RatePercentText(10), "+10.0 %");
    EXPECT_EQ(RatePercentText(-5), "-5.0 %");
    EXPECT_EQ(ReverbText(1004, "sec."), "1.00 sec.");
    EXPECT_EQ(ReverbText(3000, "sec."), "3.00 sec.");
    EXPECT_EQ(FadeText(2500), "02.5");
    EXPECT_EQ(FadeText(0), "00.0");
    EXPECT_EQ(FadeText(10000), "10.0");
}

TEST(FxRules, RatesOfSliderStepsHalvesToEven) {
    EXPECT_EQ(RateForStep(100, 44100), 48510);
    EXPECT_EQ(RateForStep(-300, 44100), 30870);
    EXPECT_EQ(RateForStep(0, 44100), 44100);
    EXPECT_EQ(RateForStep(1, 44100), 44144); // 44144.1
    EXPECT_EQ(RateForStep(-50, 44100), 41895);
    EXPECT_EQ(RateForStep(-50, 48000), 45600);
}

TEST(FxRules, RangesAndLoudestVolume) {
    const std::pair<int, int> ranges[] = {{100, 100}, {0, 100}, {150, 200}, {300, 300}, {301, 400}, {-1, 0}};
    for (auto [volume, range] : ranges)
        EXPECT_EQ(RangeForVolume(volume), range) << volume;
    EXPECT_EQ(TempoSpan(30), 30);
    EXPECT_EQ(TempoSpan(120), 94);
    EXPECT_EQ(MaxVolumeFor(50), 200);
    EXPECT_EQ(MaxVolumeFor(100), 100);
    EXPECT_EQ(MaxVolumeFor(0), 100);      // a silent file counts as full scale
    EXPECT_EQ(MaxVolumeFor(0.01), 32767); // clamped to its 16 bits
}

TEST(FxRules, ReverbMixStaysWithinTheReverbsRange) {
    EXPECT_DOUBLE_EQ(ReverbMixInRange(0), -96);
    EXPECT_DOUBLE_EQ(ReverbMixInRange(1), -96); // -118.38 before
    EXPECT_DOUBLE_EQ(ReverbMixInRange(3), -96);
    EXPECT_NEAR(ReverbMixInRange(300), -12.76, 0.01);
    EXPECT_NEAR(ReverbMixInRange(60), -42.54, 0.01);
    EXPECT_DOUBLE_EQ(ReverbMixInRange(600), 0);
    EXPECT_DOUBLE_EQ(ReverbMixInRange(1004), 0);
}

TEST(FxRules, StartAndStopBounds) {
    const std::int64_t length = 30 * 176400, margin = EndMargin(58212, length);
    EXPECT_EQ(margin, 58212);
    EXPECT_EQ(EndMargin(1000, length), 5280);
    EXPECT_EQ(EndMargin(58212, 4000), 4000); // a file shorter than the margin
    EXPECT_EQ(BoundStart(999999999, length, margin), length - margin);
    EXPECT_EQ(BoundStart(-5, length, margin), 0);
    EXPECT_EQ(BoundStart(100, 4000, 4000), 0); // never negative
    // Stop: at least a margin; within a margin of the end (or past it) means play to the end.
    EXPECT_EQ(BoundStop(100, length, margin).stopPos, margin);
    EXPECT_EQ(BoundStop(length - 10, length, margin).stopPos, 0);
    EXPECT_EQ(BoundStop(length * 3, length, margin).shown, length * 3);
    EXPECT_EQ(BoundStop(length * 3, length, margin).stopPos, 0);
    EXPECT_EQ(BoundStop(5 * 176400, length, margin).stopPos, 5 * 176400);
}

TEST(FxRules, LoopPoints) {
    const double s = 176400, length = 10 * s, gap = 0.01 * s;
    // Locked 2 s loop: loop in typed at 9 s becomes 8 s, loop out follows to 10 s.
    LoopPoints p = CheckLoopIn(9 * s, {2 * s, 4 * s, 2 * s}, length, gap, true);
    EXPECT_EQ(p.in, 8 * s);
    EXPECT_EQ(p.out, 10 * s);
    EXPECT_EQ(p.length, 2 * s);
    // Unlocked: a loop in beyond the loop out pushes it to loop in + gap.
    p = CheckLoopIn(5 * s, {2 * s, 4 * s, 2 * s}, length, gap, false);
    EXPECT_EQ(p.out, 5 * s + gap);
    EXPECT_EQ(p.length, gap);
    // Unlocked: a loop out below the loop in pulls it down to loop out - gap.
    p = CheckLoopOut(1 * s, {2 * s, 4 * s, 2 * s}, length, gap, false, false);
    EXPECT_EQ(p.in, 1 * s - gap);
    EXPECT_EQ(p.out, 1 * s);
    // Locked: loop in follows loop out.
    p = CheckLoopOut(6 * s, {2 * s, 4 * s, 2 * s}, length, gap, true, false);
    EXPECT_EQ(p.in, 4 * s);
    // The loop-out slider at its end keeps the end of the file.
    p = CheckLoopOut(6 * s, {2 * s, 4 * s, 2 * s}, length, gap, false, true);
    EXPECT_EQ(p.out, length);
    // The end never comes at or before the start.
    p = CheckLoopIn(length, {0, length, length}, length, gap, false);
    EXPECT_LT(p.in, p.out);
    EXPECT_TRUE(OpensLocked(2 * s, 4 * s, length));
    EXPECT_FALSE(OpensLocked(0, length, length));
    EXPECT_FALSE(OpensLocked(4 * s, 2 * s, length));
}

TEST(FxRules, PresetNamesTheFileCanHold) {
    EXPECT_TRUE(ValidPresetName("Bass boost"));
    for (const char* bad : {"", "a[b", "a]b", "a\rb", "a\nb"})
        EXPECT_FALSE(ValidPresetName(bad)) << bad;
}

} // namespace
} // namespace sr::effects

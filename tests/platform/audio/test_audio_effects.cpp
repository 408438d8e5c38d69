// Effects and tempo streams, measured on rendered samples: equaliser gains, reverb parameter sets and
// tails, the volume effect, DSP volume priority, tempo, rate and pitch; the reverb and the equaliser bit
// for bit against plain loops.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include <malloc.h>

#include "audio_fixture.h"
#include "platform/audio/audio_extensions.h"

using namespace srtest;

class AudioEffects : public AudioTest {
protected:
    // A tempo stream over a decoding file, as the player opens a slot (not in a mixer here).
    HSTREAM tempoOver(const std::string& path) {
        const HSTREAM src = openDecoding(path);
        EXPECT_NE(src, 0u);
        const HSTREAM t = BASS_FX_TempoCreate(src, BASS_FX_FREESOURCE | BASS_STREAM_DECODE);
        EXPECT_NE(t, 0u);
        return t;
    }
    // With an audible reverb of 2 s at -3 dB.
    HSTREAM tempoWithReverb(const std::string& path) {
        const HSTREAM h = tempoOver(path);
        const HFX fx = BASS_ChannelSetFX(h, BASS_FX_DX8_REVERB, 10);
        BASS_DX8_REVERB p{0, -3, 2000, 0.5f};
        EXPECT_TRUE(BASS_FXSetParameters(fx, &p));
        return h;
    }
    std::string tone(const std::string& name, double freq, double seconds, double amp = 0.25) {
        std::string path = dir.file(name);
        writeWav16(path, kRate, 2, std::int64_t(seconds * kRate), sine(freq, amp, kRate));
        return path;
    }
    std::vector<float> render(HSTREAM h, int frames, int* real = nullptr) {
        std::vector<float> buf(std::size_t(frames) * 2);
        const int n = sr::audioplat::testing::renderChannel(h, buf.data(), frames);
        if (real)
            *real = n;
        return buf;
    }
    // total frames rendered in blocks of the given sizes in turn, from the first'th on.
    std::vector<float> renderInPieces(HSTREAM h, int total, const std::vector<int>& sizes, int first = 0) {
        std::vector<float> got;
        for (int done = 0, i = first; done < total; ++i) {
            const int n = std::min(sizes[std::size_t(i) % sizes.size()], total - done);
            const auto part = render(h, n);
            got.insert(got.end(), part.begin(), part.end());
            done += n;
        }
        return got;
    }
    static double worstDifference(const std::vector<float>& a, const std::vector<float>& b) {
        EXPECT_EQ(a.size(), b.size());
        double worst = 0;
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            worst = std::max(worst, double(std::fabs(a[i] - b[i])));
        return worst;
    }
    // Frames a stream renders before it ends.
    std::int64_t renderedLength(HSTREAM h) {
        std::int64_t total = 0;
        for (int i = 0; i < 1000 && BASS_ChannelIsActive(h) == BASS_ACTIVE_PLAYING; ++i) {
            int real = 0;
            render(h, 4096, &real);
            total += real;
        }
        return total;
    }
    static double db(double ratio) { return 20.0 * std::log10(ratio); }
    // Zero crossings per second of the left channel, halved: the frequency of a clean tone.
    static double frequency(const std::vector<float>& s, std::size_t from, std::size_t to) {
        int crossings = 0;
        for (std::size_t i = from + 1; i < to; ++i)
            if ((s[2 * (i - 1)] < 0) != (s[2 * i] < 0))
                ++crossings;
        return crossings / 2.0 / (double(to - from) / kRate);
    }
    HFX eq(HSTREAM h, float centre, float gain, float bandwidth) {
        const HFX fx = BASS_ChannelSetFX(h, BASS_FX_BFX_PEAKEQ, 5);
        BASS_BFX_PEAKEQ p{0, bandwidth, 0.0f, centre, gain, BASS_BFX_CHANALL};
        EXPECT_TRUE(BASS_FXSetParameters(fx, &p));
        return fx;
    }
    double gainAt(double freq, float centre, float gain, float bandwidth) {
        const HSTREAM h = tempoOver(tone("t" + std::to_string(int(freq)) + ".wav", freq, 1));
        eq(h, centre, gain, bandwidth);
        const auto out = render(h, kRate / 2);
        BASS_StreamFree(h);
        return db(rms(out, kRate / 10, kRate / 2, 2, 0) / (0.25 / std::sqrt(2.0)));
    }
};

TEST_F(AudioEffects, EqualiserBandRaisesItsCentreAndLeavesFarTonesAlone) {
    // The player's bands: 2.5 octaves wide, so half the gain at 1.25 octaves from the centre.
    EXPECT_NEAR(gainAt(1000, 1000, 6, 2.5f), 6.0, 0.5);
    EXPECT_NEAR(gainAt(1000 * std::pow(2.0, 1.25), 1000, 6, 2.5f), 3.0, 0.5);
    EXPECT_NEAR(gainAt(1000, 1000, -6, 2.5f), -6.0, 0.5);
    // A one-octave band leaves a tone two octaves away within half a decibel.
    EXPECT_NEAR(gainAt(1000, 1000, 6, 1.0f), 6.0, 0.5);
    EXPECT_NEAR(gainAt(4000, 1000, 6, 1.0f), 0.0, 0.5);
    EXPECT_NEAR(gainAt(250, 1000, 6, 1.0f), 0.0, 0.5);
}

TEST_F(AudioEffects, EqualiserBandsKeepTheirOwnSettings) {
    const HSTREAM h = tempoOver(tone("a.wav", 1000, 1));
    const HFX fx = BASS_ChannelSetFX(h, BASS_FX_BFX_PEAKEQ, 5);
    const float centres[7] = {60, 150, 400, 1000, 2400, 6000, 15000};
    BASS_BFX_PEAKEQ p{0, 2.5f, 0.0f, 0, 0, BASS_BFX_CHANALL};
    for (int b = 0; b < 7; ++b) {
        p.lBand = b;
        p.fCenter = centres[b];
        ASSERT_TRUE(BASS_FXSetParameters(fx, &p));
    }
    // All bands flat: the signal passes unchanged.
    const auto flat = render(h, 4410);
    EXPECT_NEAR(peak(flat, 1000, 4410, 2, 0), 0.25, 0.002);
    // One band changed the way the editor does it: fetch, set the gain, read back.
    p = BASS_BFX_PEAKEQ{};
    p.lBand = 2;
    ASSERT_TRUE(BASS_FXGetParameters(fx, &p));
    EXPECT_FLOAT_EQ(p.fCenter, 400);
    p.fGain = 6;
    ASSERT_TRUE(BASS_FXSetParameters(fx, &p));
    BASS_BFX_PEAKEQ back{};
    back.lBand = 2;
    ASSERT_TRUE(BASS_FXGetParameters(fx, &back));
    EXPECT_FLOAT_EQ(back.fGain, 6);
    back.lBand = 3;
    ASSERT_TRUE(BASS_FXGetParameters(fx, &back));
    EXPECT_FLOAT_EQ(back.fGain, 0);
    p.fGain = 40; // out of range
    EXPECT_FALSE(BASS_FXSetParameters(fx, &p));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
}

TEST_F(AudioEffects, ReverbRejectsAWholeSetWithOneValueOutOfRange) {
    const HSTREAM h = tempoOver(tone("a.wav", 1000, 1));
    const HFX fx = BASS_ChannelSetFX(h, BASS_FX_DX8_REVERB, 10);
    ASSERT_NE(fx, 0u);
    BASS_DX8_REVERB p{};
    ASSERT_TRUE(BASS_FXGetParameters(fx, &p));
    p.fReverbTime = 600;
    p.fReverbMix = 0;
    ASSERT_TRUE(BASS_FXSetParameters(fx, &p));
    const BASS_DX8_REVERB bad[] = {{0, -118.38f, 700, 0.001f},
                                   {0, 0, 0, 0.001f},
                                   {0, 0, 3001, 0.001f},
                                   {1, 0, 500, 0.001f},
                                   {0, 0, 500, 1.0f}};
    for (const auto& b : bad) {
        EXPECT_FALSE(BASS_FXSetParameters(fx, &b));
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
        BASS_DX8_REVERB now{};
        BASS_FXGetParameters(fx, &now);
        EXPECT_FLOAT_EQ(now.fReverbTime, 600);
        EXPECT_FLOAT_EQ(now.fReverbMix, 0);
    }
}

TEST_F(AudioEffects, ReverbRingsOnAfterTheEndAndResetClearsTheTail) {
    const HSTREAM h = tempoOver(tone("short.wav", 500, 0.3, 0.5));
    const HFX fx = BASS_ChannelSetFX(h, BASS_FX_DX8_REVERB, 10);
    BASS_DX8_REVERB p{0, 0, 1500, 0.5f};
    ASSERT_TRUE(BASS_FXSetParameters(fx, &p));
    BASS_ChannelSetAttribute(h, BASS_ATTRIB_TAIL, 1.0f);
    render(h, std::int64_t(0.3 * kRate));
    const auto tail = render(h, 4410);
    EXPECT_GT(rms(tail, 0, 4410, 2, 0), 1e-3); // the file has ended, the reverb has not
    ASSERT_TRUE(BASS_FXReset(h));
    const auto after = render(h, 4410);
    EXPECT_LT(peak(after, 0, 4410, 2, 0), 1e-6);
}

TEST_F(AudioEffects, ReverbWithTheDefaultHighFrequencyRatioDecaysOverItsTimeAndKeepsTheDryLevel) {
    // Half a second of a tone or of noise, then the tail alone, in 50 ms frames: the tail is heard and
    // falls 60 dB from where it starts in about the reverb time; the first echo comes a comb delay in,
    // so until then the output is the dry sound to the sample.
    struct Case {
        const char* name;
        bool noise;
        float ms;
        double minDecay, maxDecay;
    } cases[] = {{"tone 1 s", false, 1000, 0.6, 1.6},
                 {"noise 1 s", true, 1000, 0.6, 1.6},
                 {"tone 0.3 s", false, 300, 0.1, 0.55},
                 {"noise 0.3 s", true, 300, 0.1, 0.55}};
    double decay1s = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.noise ? "noise" : "tone") + ".wav");
        std::uint32_t seed = 12345;
        const SampleFn dry = c.noise ? SampleFn([&seed](std::int64_t, int) {
            seed = seed * 1664525u + 1013904223u;
            return (double(seed >> 8) / double(1 << 24) - 0.5) * 0.5;
        })
                                     : sine(500, 0.25, kRate);
        writeWav16(path, kRate, 2, kRate / 2, dry);
        const HSTREAM plain = tempoOver(path);
        const auto dryOut = render(plain, kRate / 2);
        BASS_StreamFree(plain);

        const HSTREAM h = tempoOver(path);
        const HFX fx = BASS_ChannelSetFX(h, BASS_FX_DX8_REVERB, 10);
        BASS_DX8_REVERB p{};
        ASSERT_TRUE(BASS_FXGetParameters(fx, &p));
        EXPECT_FLOAT_EQ(p.fHighFreqRTRatio, 0.001f); // the ratio every reverb of the program keeps
        p.fReverbTime = c.ms;
        p.fReverbMix = 0;
        ASSERT_TRUE(BASS_FXSetParameters(fx, &p));
        BASS_ChannelSetAttribute(h, BASS_ATTRIB_TAIL, 2.5f);
        const int total = kRate / 2 + kRate * 5 / 2;
        const auto out = render(h, total);
        BASS_StreamFree(h);

        for (std::size_t i = 0; i < 1200 * 2; ++i)
            ASSERT_EQ(out[i], dryOut[i]) << "sample " << i / 2;
        const std::size_t frame = kRate / 20;
        auto level = [&](std::size_t f) {
            return rms(out, kRate / 2 + f * frame, kRate / 2 + (f + 1) * frame, 2, 0);
        };
        const double dryLevel = rms(dryOut, 0, kRate / 2, 2, 0);
        const double start = level(0);
        EXPECT_GT(start, dryLevel * 0.05) << "the tail is not heard";
        std::size_t f = 1;
        while (f < 50 && level(f) > start * 1e-3)
            ++f;
        const double decay = double(f) * 0.05;
        EXPECT_GE(decay, c.minDecay);
        EXPECT_LE(decay, c.maxDecay);
        if (c.ms == 1000 && !c.noise) {
            decay1s = decay;
        } else if (!c.noise) {
            EXPECT_LT(decay, decay1s);
        }
    }
}

TEST_F(AudioEffects, ReverbTailAtEveryStartWhetherMadeAudibleByItsDefaultsOrByAChange) {
    // Its delay lines are made only once it is audible: by a parameter change, or at a start with the
    // audible defaults never changed. A change to the inaudible floor silences it.
    struct Case {
        const char* name;
        bool setDefaults; // false: the defaults as they come
        float mix;
        bool rings;
    } cases[] = {{"defaults", false, 0, true}, {"changed", true, -6, true}, {"floor", true, -96, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HSTREAM h = tempoOver(tone(std::string(c.name) + ".wav", 500, 0.3, 0.5));
        const HFX fx = BASS_ChannelSetFX(h, BASS_FX_DX8_REVERB, 10);
        if (c.setDefaults) {
            BASS_DX8_REVERB p{0, c.mix, 1500, 0.5f};
            ASSERT_TRUE(BASS_FXSetParameters(fx, &p));
        }
        BASS_ChannelSetAttribute(h, BASS_ATTRIB_TAIL, 1.0f);
        ASSERT_TRUE(BASS_ChannelPlay(h, FALSE));
        render(h, std::int64_t(0.3 * kRate));
        const auto tail = render(h, 4410);
        if (c.rings)
            EXPECT_GT(rms(tail, 0, 4410, 2, 0), 1e-3);
        else
            EXPECT_LT(peak(tail, 0, 4410, 2, 0), 1e-6);
        BASS_StreamFree(h);
    }
}

TEST_F(AudioEffects, ReverbOfAStereoStreamMatchesAMonoOneOnItsLeftWhateverTheBlockSizes) {
    // Both channels of a stereo stream go through the reverb together; a mono stream's one channel
    // alone. Their left channels have the same delays, so the same input gives the same samples, in
    // large blocks and in small uneven ones alike.
    const int frames = 3 * kRate / 2;
    auto source = [](std::int64_t i, int) {
        const double t = double(i) / kRate;
        return t < 0.5 ? 0.4 * std::sin(2 * M_PI * 330 * t) * std::sin(2 * M_PI * 3 * t) : 0.0;
    };
    writeWav16(dir.file("stereo.wav"), kRate, 2, frames, source);
    writeWav16(dir.file("mono.wav"), kRate, 1, frames, source);
    auto withReverb = [&](const char* name) {
        const HSTREAM h = tempoOver(dir.file(name));
        const HFX fx = BASS_ChannelSetFX(h, BASS_FX_DX8_REVERB, 10);
        BASS_DX8_REVERB p{-3, -6, 1200, 0.3f};
        EXPECT_TRUE(BASS_FXSetParameters(fx, &p));
        return h;
    };
    auto inPieces = [&](HSTREAM h, int chans) {
        std::vector<float> got;
        const int sizes[] = {1, 3, 256, 4096, 7, 1000, 2, 513};
        for (int done = 0, i = 0; done < frames; ++i) {
            const int n = std::min(sizes[i % 8], frames - done);
            std::vector<float> part(std::size_t(n) * std::size_t(chans));
            sr::audioplat::testing::renderChannel(h, part.data(), n);
            got.insert(got.end(), part.begin(), part.end());
            done += n;
        }
        return got;
    };
    const HSTREAM stereoWhole = withReverb("stereo.wav"), stereoPieces = withReverb("stereo.wav"),
                  mono = withReverb("mono.wav");
    const auto whole = render(stereoWhole, frames);
    const auto pieces = inPieces(stereoPieces, 2);
    const auto one = inPieces(mono, 1);
    double worstLeft = 0, worstPieces = 0;
    for (int i = 0; i < frames; ++i) {
        worstLeft = std::max(worstLeft, double(std::fabs(whole[2 * std::size_t(i)] - one[std::size_t(i)])));
        for (int c = 0; c < 2; ++c)
            worstPieces =
                std::max(worstPieces, double(std::fabs(whole[2 * std::size_t(i) + std::size_t(c)] -
                                                       pieces[2 * std::size_t(i) + std::size_t(c)])));
    }
    EXPECT_LT(worstLeft, 1e-7);
    EXPECT_LT(worstPieces, 1e-7);
    // The tail after the tone is the reverb's, on both sides.
    EXPECT_GT(rms(whole, kRate * 6 / 10, kRate, 2, 0), 1e-3);
    EXPECT_GT(rms(whole, kRate * 6 / 10, kRate, 2, 1), 1e-3);
    for (HSTREAM h : {stereoWhole, stereoPieces, mono})
        BASS_StreamFree(h);
}

TEST_F(AudioEffects, ReverbLinesFromHugePagesOrOrdinaryMemorySoundTheSameAndStartClean) {
    // Delay lines come from the huge-page regions, or from the heap when none can be had; a block of a
    // freed reverb serves the next one zeroed, and a region whose reverbs are all gone is given back.
    const std::string path = tone("arena.wav", 440, 0.4, 0.5);
    auto withReverb = [&] { return tempoWithReverb(path); };
    const std::size_t before = sr::audioplat::testing::effectArenaRegions();
    const HSTREAM first = withReverb();
    EXPECT_EQ(sr::audioplat::testing::effectArenaRegions(), before + 1);
    const auto reference = render(first, kRate);
    BASS_StreamFree(first); // its lines held a ringing tail
    EXPECT_EQ(sr::audioplat::testing::effectArenaRegions(), before);

    const HSTREAM keep = withReverb(), reused = withReverb();
    render(keep, kRate);
    BASS_StreamFree(keep); // its block, dirty, goes to the next reverb of its size
    const HSTREAM next = withReverb();
    EXPECT_EQ(render(reused, kRate), reference);
    EXPECT_EQ(render(next, kRate), reference);
    EXPECT_EQ(sr::audioplat::testing::effectArenaRegions(), before + 1);

    sr::audioplat::testing::refuseEffectArena(true);
    const HSTREAM ordinary = withReverb();
    sr::audioplat::testing::refuseEffectArena(false);
    EXPECT_EQ(render(ordinary, kRate), reference);
    for (HSTREAM h : {reused, next, ordinary})
        BASS_StreamFree(h);
    EXPECT_EQ(sr::audioplat::testing::effectArenaRegions(), before);
}

TEST_F(AudioEffects, ReverbLinesFreedUnderAHoldServeTheNextReverbsCleanAndGoBackWhenItEnds) {
    // A palette's reopen frees every reverb and makes as many again: under the hold the emptied region
    // stays mapped, the reverbs made then start from silence wherever their lines were carved before,
    // and the end of the hold gives back what none of them took.
    const std::string path = tone("held.wav", 440, 0.4, 0.5);
    auto withReverb = [&] { return tempoWithReverb(path); };
    const std::size_t before = sr::audioplat::testing::effectArenaRegions();
    const HSTREAM fresh = withReverb();
    const auto reference = render(fresh, kRate);
    BASS_StreamFree(fresh);

    const HSTREAM a = withReverb(), b = withReverb();
    render(a, kRate);
    render(b, kRate); // both leave a ringing tail in their lines
    sr::audioplat::holdEffectMemory();
    sr::audioplat::holdEffectMemory(); // holds nest
    BASS_StreamFree(a);
    BASS_StreamFree(b);
    EXPECT_EQ(sr::audioplat::testing::effectArenaRegions(), before + 1) << "kept under the hold";
    const HSTREAM again = withReverb(); // carved where a's lines were
    EXPECT_EQ(render(again, kRate), reference);
    sr::audioplat::releaseEffectMemory();
    EXPECT_EQ(sr::audioplat::testing::effectArenaRegions(), before + 1) << "the inner release keeps it";
    BASS_StreamFree(again);
    EXPECT_EQ(sr::audioplat::testing::effectArenaRegions(), before + 1);
    sr::audioplat::releaseEffectMemory();
    EXPECT_EQ(sr::audioplat::testing::effectArenaRegions(), before) << "the last release gives it back";
    const HSTREAM after = withReverb();
    EXPECT_EQ(render(after, kRate), reference);
    BASS_StreamFree(after);
    EXPECT_EQ(sr::audioplat::testing::effectArenaRegions(), before);
}

TEST_F(AudioEffects, SinglePrecisionEqualiserStaysWithinAHundredthOfADecibelOfTheExactFilter) {
    // The player's seven bands at strong gains, against the same cookbook filters in double precision:
    // the output may differ by 60 dB below the signal at most (a response off by under 0.01 dB). An even
    // and an odd number of bands in use, with flat ones between them.
    const double centres[7] = {60, 150, 400, 1000, 2400, 6000, 15000};
    const double gainSets[][7] = {{15, -15, 9, 0, -9, 12, -12}, {-12, 0, 15, -6, 0, 3, 9}};
    auto source = [](std::int64_t i, int) {
        const double t = double(i) / kRate;
        return 0.2 * std::sin(2 * M_PI * 55 * t) + 0.15 * std::sin(2 * M_PI * 997 * t) +
               0.1 * std::sin(2 * M_PI * 9000 * t);
    };
    const int frames = kRate;
    const std::string path = dir.file("mix.wav");
    writeWav16(path, kRate, 2, frames, source);
    for (const auto& gains : gainSets) {
        const HSTREAM h = tempoOver(path);
        const HFX fx = BASS_ChannelSetFX(h, BASS_FX_BFX_PEAKEQ, 5);
        for (int b = 0; b < 7; ++b) {
            BASS_BFX_PEAKEQ p{b, 2.5f, 0.0f, float(centres[b]), float(gains[b]), BASS_BFX_CHANALL};
            ASSERT_TRUE(BASS_FXSetParameters(fx, &p));
        }
        const auto out = render(h, frames);
        BASS_StreamFree(h);
        // The reference runs on the file's own 16-bit samples.
        std::vector<double> x(static_cast<std::size_t>(frames));
        for (int i = 0; i < frames; ++i)
            x[std::size_t(i)] = double(std::lrint(source(i, 0) * 32768.0)) / 32768.0;
        for (int b = 0; b < 7; ++b) {
            if (gains[b] == 0)
                continue;
            const double w0 = 2 * M_PI * centres[b] / kRate, a = std::pow(10.0, gains[b] / 40.0);
            const double alpha = std::sin(w0) * std::sinh(std::log(2.0) / 2.0 * 2.5 * w0 / std::sin(w0));
            const double a0 = 1 + alpha / a, b0 = (1 + alpha * a) / a0, b1 = -2 * std::cos(w0) / a0,
                         b2 = (1 - alpha * a) / a0, a1 = b1, a2 = (1 - alpha / a) / a0;
            double z1 = 0, z2 = 0;
            for (auto& v : x) {
                const double y = b0 * v + z1;
                z1 = b1 * v - a1 * y + z2;
                z2 = b2 * v - a2 * y;
                v = y;
            }
        }
        double worst = 0, level = 0;
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < 2; ++c) {
                const double d = double(out[2 * std::size_t(i) + std::size_t(c)]) - x[std::size_t(i)];
                worst = std::max(worst, std::fabs(d));
                level = std::max(level, std::fabs(x[std::size_t(i)]));
            }
        EXPECT_LT(db(worst / level), -60.0)
            << "bands in use: " << std::count_if(gains, gains + 7, [](double g) { return g != 0; });
    }
}

TEST_F(AudioEffects, EqualiserSoundsTheSameWhateverTheBlockSizes) {
    // The bands' state carries from block to block: one stream rendered in large blocks, another in
    // small and uneven ones (some shorter than the chain of bands), give the same samples.
    const std::string path = tone("eq-blocks.wav", 440, 0.5);
    auto withBands = [&](int count) {
        const HSTREAM h = tempoOver(path);
        const HFX fx = BASS_ChannelSetFX(h, BASS_FX_BFX_PEAKEQ, 5);
        for (int b = 0; b < count; ++b) {
            BASS_BFX_PEAKEQ p{b, 1.0f, 0.0f, 100.0f * float(b + 1), b % 2 ? 6.0f : -4.0f, BASS_BFX_CHANALL};
            EXPECT_TRUE(BASS_FXSetParameters(fx, &p));
        }
        return h;
    };
    const int total = 8192;
    for (int count : {1, 2, 5, 16}) {
        const HSTREAM whole = withBands(count), pieces = withBands(count);
        const auto expected = render(whole, total);
        const auto got = renderInPieces(pieces, total, {1, 2, 3, 5, 8, 31, 700});
        EXPECT_LT(worstDifference(got, expected), 1e-7) << count << " bands";
        EXPECT_GT(rms(expected, 0, total, 2, 1), 0.05) << count << " bands";
        BASS_StreamFree(whole);
        BASS_StreamFree(pieces);
    }
}

TEST_F(AudioEffects, VolumeEffectScalesTheLevel) {
    const HSTREAM h = tempoOver(tone("a.wav", 1000, 1));
    const HFX fx = BASS_ChannelSetFX(h, BASS_FX_BFX_VOLUME, 20);
    BASS_BFX_VOLUME v{0, 2.5f};
    ASSERT_TRUE(BASS_FXSetParameters(fx, &v));
    EXPECT_NEAR(peak(render(h, 4410), 0, 4410, 2, 0), 0.625, 0.005);
    v.fVolume = 0;
    ASSERT_TRUE(BASS_FXSetParameters(fx, &v));
    EXPECT_EQ(peak(render(h, 4410), 0, 4410, 2, 0), 0.0);
}

TEST_F(AudioEffects, DspVolumeAtHighPrioritySilencesTheInputButLetsTheReverbRing) {
    for (int priority : {50, INT_MIN}) {
        const HSTREAM h = tempoOver(tone("a.wav", 500, 2, 0.5));
        const HFX fx = BASS_ChannelSetFX(h, BASS_FX_DX8_REVERB, 10);
        BASS_DX8_REVERB p{0, 0, 1500, 0.5f};
        BASS_FXSetParameters(fx, &p);
        render(h, kRate / 2);
        BASS_ChannelSetAttribute(h, BASS_ATTRIB_VOLDSP_PRIORITY, float(priority));
        BASS_ChannelSetAttribute(h, BASS_ATTRIB_VOLDSP, 0);
        const auto out = render(h, 8820);
        if (priority == 50) {
            EXPECT_GT(rms(out, 4410, 8820, 2, 0), 1e-3); // the tail of what went in before
            EXPECT_LT(rms(out, 4410, 8820, 2, 0), 0.2);
        } else {
            EXPECT_EQ(peak(out, 0, 8820, 2, 0), 0.0); // volume after the effects: all silent
        }
        BASS_StreamFree(h);
    }
}

TEST_F(AudioEffects, TempoShortensTheRenderedDuration) {
    const HSTREAM h = tempoOver(tone("two.wav", 440, 2));
    ASSERT_TRUE(BASS_ChannelSetAttribute(h, BASS_ATTRIB_TEMPO, 10));
    const double frames = double(renderedLength(h));
    EXPECT_NEAR(frames / (2.0 * kRate), 1 / 1.1, 0.01 / 1.1);
    float t = 0;
    BASS_ChannelGetAttribute(h, BASS_ATTRIB_TEMPO, &t);
    EXPECT_FLOAT_EQ(t, 10);
}

TEST_F(AudioEffects, StretchedStreamsSoundTheSameWhateverTheBlockSizes) {
    // Each stretching stream keeps a lead of its own and is fed only what it lacks: streams made one after
    // the other (so with different leads), rendered in large blocks and in small uneven ones, give the
    // same samples, for tempo and pitch up and down (the stretcher's two orders of its stages).
    const std::string path = tone("stretch-blocks.wav", 440, 1);
    const int total = 24000;
    for (const float tempo : {12.0f, -20.0f}) {
        const float pitch = tempo > 0 ? 1.0f : -3.0f;
        auto stretched = [&] {
            const HSTREAM h = tempoOver(path);
            BASS_ChannelSetAttribute(h, BASS_ATTRIB_TEMPO, tempo);
            BASS_ChannelSetAttribute(h, BASS_ATTRIB_TEMPO_PITCH, pitch);
            return h;
        };
        const HSTREAM whole = stretched();
        const auto expected = render(whole, total);
        for (int round = 0; round < 3; ++round) {
            const HSTREAM pieces = stretched();
            const auto got = renderInPieces(pieces, total, {220, 1, 64, 7, 256, 1500, 33}, round);
            EXPECT_LT(worstDifference(got, expected), 1e-6) << "tempo " << tempo << ", round " << round;
            BASS_StreamFree(pieces);
        }
        EXPECT_GT(rms(expected, total / 2, total, 2, 0), 0.05);
        BASS_StreamFree(whole);
    }
}

// Workers stretch the playing streams ahead of the render thread, which stretches whatever they did not
// get to: the mix comes out sample for sample as when the render thread stretches everything itself,
// through starts, a reposition, a restart and ends. One stream ends on a half frame of its stretched
// length (tempo +20 % over 3 mod 6 frames), where how the feeding was split must not move the end.
TEST_F(AudioEffects, StretchingAheadOnWorkersChangesNoSample) {
    const HSTREAM mixer =
        BASS_Mixer_StreamCreate(kRate, 2, BASS_STREAM_DECODE | BASS_MIXER_NONSTOP | BASS_SAMPLE_FLOAT);
    BASS_SetDevice(1);
    const HSTREAM out = BASS_Split_StreamCreate(mixer, 0, nullptr);
    BASS_ChannelStart(out);
    BASS_SetDevice(0);
    const float settings[][2] = {{5, 1}, {-20, -3}, {20, 0}, {35, 7}, {-10, 12}, {12, -5}};
    std::vector<std::string> paths;
    for (int i = 0; i < 6; ++i) {
        paths.push_back(dir.file("ahead" + std::to_string(i) + ".wav"));
        writeWav16(paths.back(), kRate, 2, 20000 + 6 * 1500 * i + 1, sine(300 + 70 * i, 0.2, kRate));
    }
    auto mix = [&](bool ahead) {
        sr::audioplat::testing::holdStretchingAhead(!ahead);
        std::vector<HSTREAM> streams;
        for (int i = 0; i < 6; ++i) {
            streams.push_back(tempoOver(paths[std::size_t(i)]));
            BASS_ChannelSetAttribute(streams.back(), BASS_ATTRIB_TEMPO, settings[i][0]);
            BASS_ChannelSetAttribute(streams.back(), BASS_ATTRIB_TEMPO_PITCH, settings[i][1]);
            BASS_Mixer_StreamAddChannel(mixer, streams.back(), BASS_MIXER_CHAN_BUFFER);
            BASS_ChannelStop(streams.back());
        }
        std::vector<float> got;
        for (int block = 0; block < 400; ++block) {
            if (block < 12 && block % 2 == 0)
                BASS_ChannelPlay(streams[std::size_t(block / 2)], FALSE);
            if (block == 60)
                BASS_ChannelSetPosition(streams[1], 9000 * 4, BASS_POS_BYTE);
            if (block == 90)
                BASS_ChannelPlay(streams[3], TRUE);
            const auto part = play(220);
            got.insert(got.end(), part.begin(), part.end());
            // Time for the workers, as between the periods of a clock.
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        for (HSTREAM h : streams)
            BASS_StreamFree(h);
        sr::audioplat::testing::holdStretchingAhead(false);
        return got;
    };
    const auto itself = mix(false);
    const auto ahead = mix(true);
    ASSERT_EQ(ahead.size(), itself.size());
    std::size_t first = 0;
    while (first < ahead.size() &&
           std::bit_cast<std::uint32_t>(ahead[first]) == std::bit_cast<std::uint32_t>(itself[first]))
        ++first;
    EXPECT_EQ(first, ahead.size()) << "first different frame " << first / 2;
    EXPECT_GT(rms(ahead, 220 * 20, 220 * 100, 2, 0), 0.05);
    EXPECT_LT(rms(ahead, 220 * 390, 220 * 400, 2, 0), 1e-3); // every stream ended
}

TEST_F(AudioEffects, PitchUpTwelveSemitonesDoublesTheFrequency) {
    const HSTREAM h = tempoOver(tone("a440.wav", 440, 2));
    ASSERT_TRUE(BASS_ChannelSetAttribute(h, BASS_ATTRIB_TEMPO_PITCH, 12));
    const auto out = render(h, kRate);
    EXPECT_NEAR(frequency(out, kRate / 4, kRate), 880, 880 * 0.02);
}

TEST_F(AudioEffects, RateFollowsTheTempoFrequency) {
    const HSTREAM h = tempoOver(tone("a440.wav", 440, 2));
    ASSERT_TRUE(BASS_ChannelSetAttribute(h, BASS_ATTRIB_TEMPO_FREQ, 48000));
    const auto out = render(h, kRate);
    EXPECT_NEAR(frequency(out, kRate / 4, kRate), 440 * 48000.0 / 44100, 10);
    BASS_ChannelSetPosition(h, 0, BASS_POS_BYTE);
    EXPECT_NEAR(double(renderedLength(h)) / (2.0 * kRate), 44100.0 / 48000, 0.01);
}

TEST_F(AudioEffects, PrimedTempoStreamSoundsInItsFirstBlock) {
    const HSTREAM mixer =
        BASS_Mixer_StreamCreate(kRate, 2, BASS_STREAM_DECODE | BASS_MIXER_NONSTOP | BASS_SAMPLE_FLOAT);
    BASS_SetDevice(1);
    const HSTREAM out = BASS_Split_StreamCreate(mixer, 0, nullptr);
    BASS_ChannelStart(out);
    BASS_SetDevice(0);
    const HSTREAM h = tempoOver(tone("a.wav", 1000, 2));
    BASS_ChannelSetAttribute(h, BASS_ATTRIB_TEMPO, 10);
    BASS_ChannelSetAttribute(h, BASS_ATTRIB_TEMPO_PITCH, -2);
    BASS_Mixer_StreamAddChannel(mixer, h, BASS_MIXER_CHAN_BUFFER);
    BASS_ChannelStop(h);
    play(4096);
    BASS_ChannelSetPosition(h, 0, BASS_POS_BYTE);
    BASS_ChannelPlay(h, FALSE);
    const auto first = play(256);
    EXPECT_GT(peak(first, 0, 256, 2, 0), 0.05);
}

// Streams freed once their tempo is set, as the stock that serves them warms up, must not hold anything
// up, and the next stream still stretches from its first block.
TEST_F(AudioEffects, TempoStreamsFreedWhileTheirStretchersWarmUpLeaveOthersPlayable) {
    const std::string path = tone("a.wav", 1000, 1);
    for (int i = 0; i < 32; ++i) {
        const HSTREAM h = tempoOver(path);
        BASS_ChannelSetAttribute(h, BASS_ATTRIB_TEMPO, 10);
        EXPECT_TRUE(BASS_StreamFree(h));
    }
    const HSTREAM h = tempoOver(path);
    BASS_ChannelSetAttribute(h, BASS_ATTRIB_TEMPO, 25);
    int real = 0;
    const auto first = render(h, 256, &real);
    EXPECT_EQ(real, 256);
    EXPECT_GT(peak(first, 0, 256, 2, 0), 0.05);
    EXPECT_NEAR(double(256 + renderedLength(h)) / kRate, 1.0 / 1.25, 0.02);
}

// A tempo stream that has not sounded holds no stretcher of its own: a palette of tempo-changed slots
// costs about what a plain one does, and a press takes a warm stretcher from the shared stock.
TEST_F(AudioEffects, TempoStreamsHoldNoStretcherUntilTheySound) {
    const std::string path = tone("a.wav", 1000, 1);
    const auto heapBytes = [] {
        const auto m = mallinfo2();
        return double(m.uordblks + m.hblkhd);
    };
    const auto waitReady = [](const std::vector<HSTREAM>& streams) {
        for (int i = 0; i < 20000; ++i) {
            if (std::all_of(streams.begin(), streams.end(),
                            [](HSTREAM h) { return sr::audioplat::testing::readyToSound(h, true); }))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    // The stock for the format is warm before anything is measured.
    const HSTREAM first = tempoOver(path);
    BASS_ChannelSetAttribute(first, BASS_ATTRIB_TEMPO, 10);
    ASSERT_TRUE(waitReady({first}));
    constexpr int kStreams = 16;
    const auto open = [&](bool stretched) {
        const double before = heapBytes();
        std::vector<HSTREAM> streams;
        for (int i = 0; i < kStreams; ++i) {
            streams.push_back(tempoOver(path));
            if (stretched) {
                BASS_ChannelSetAttribute(streams.back(), BASS_ATTRIB_TEMPO, 5);
                BASS_ChannelSetAttribute(streams.back(), BASS_ATTRIB_TEMPO_PITCH, 1);
            }
        }
        EXPECT_TRUE(waitReady(streams));
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // a warm-up still queued would show
        EXPECT_TRUE(waitReady(streams));
        return std::pair{(heapBytes() - before) / kStreams, streams};
    };
    const auto [plainBytes, plain] = open(false);
    const auto [stretchedBytes, stretched] = open(true);
    EXPECT_LT(stretchedBytes - plainBytes, 64.0 * 1024) << plainBytes << " against " << stretchedBytes;
    // Pressed, it still sounds stretched from its first block.
    int real = 0;
    BASS_ChannelPlay(stretched[0], FALSE);
    const auto out = render(stretched[0], 256, &real);
    EXPECT_EQ(real, 256);
    EXPECT_GT(peak(out, 0, 256, 2, 0), 0.05);
    EXPECT_NEAR(double(256 + renderedLength(stretched[0])) / kRate, 1.0 / 1.05, 0.02);
    for (const auto& group : {plain, stretched})
        for (HSTREAM h : group)
            BASS_StreamFree(h);
    BASS_StreamFree(first);
}

// A tempo change on a stream that is already sounding switches to the stretcher without a gap.
TEST_F(AudioEffects, TempoChangedWhileSoundingLeavesNoGap) {
    const HSTREAM mixer =
        BASS_Mixer_StreamCreate(kRate, 2, BASS_STREAM_DECODE | BASS_MIXER_NONSTOP | BASS_SAMPLE_FLOAT);
    BASS_SetDevice(1);
    const HSTREAM out = BASS_Split_StreamCreate(mixer, 0, nullptr);
    BASS_ChannelStart(out);
    BASS_SetDevice(0);
    const HSTREAM h = tempoOver(tone("a.wav", 1000, 2));
    BASS_Mixer_StreamAddChannel(mixer, h, BASS_MIXER_CHAN_BUFFER);
    BASS_ChannelPlay(h, FALSE);
    play(1024);
    BASS_ChannelSetAttribute(h, BASS_ATTRIB_TEMPO, 20);
    const auto next = play(512);
    EXPECT_GT(peak(next, 0, 256, 2, 0), 0.05);
    EXPECT_GT(peak(next, 256, 512, 2, 0), 0.05);
}

namespace {
std::atomic<int> g_syncs{0};
void countSync(HSYNC, DWORD, DWORD, void*) {
    g_syncs.fetch_add(1);
}
} // namespace

TEST_F(AudioEffects, PositionSyncOnAStretchedStreamStillFires) {
    for (float tempo : {25.0f, -25.0f}) {
        g_syncs = 0;
        const HSTREAM h = tempoOver(tone("a.wav", 440, 2));
        BASS_ChannelSetAttribute(h, BASS_ATTRIB_TEMPO, tempo);
        for (int i = 1; i <= 8; ++i)
            BASS_ChannelSetSync(h, BASS_SYNC_POS | BASS_SYNC_ONETIME, QWORD(i) * 10007 * 4, countSync,
                                nullptr);
        renderedLength(h);
        EXPECT_EQ(g_syncs.load(), 8) << tempo;
        BASS_StreamFree(h);
    }
}

// A looping source under a tempo or rate change: the position stays inside the loop, as heard.
TEST_F(AudioEffects, LoopingStretchedStreamReportsPositionsWithinItsLoop) {
    struct Case {
        DWORD attrib;
        float value;
        double sourcePerOutput;
    } cases[] = {{BASS_ATTRIB_TEMPO, 10, 1.1}, {BASS_ATTRIB_TEMPO_FREQ, 48000, 48000.0 / 44100}};
    const std::string path = tone("one.wav", 440, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attrib);
        const HSTREAM src = openDecoding(path);
        BASS_ChannelFlags(src, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP);
        const HSTREAM h = BASS_FX_TempoCreate(src, BASS_FX_FREESOURCE | BASS_STREAM_DECODE);
        ASSERT_NE(h, 0u);
        ASSERT_TRUE(BASS_ChannelSetAttribute(h, c.attrib, c.value));
        const int played = int(5.57 * kRate);
        for (int done = 0; done < played;) {
            int real = 0;
            render(h, std::min(4096, played - done), &real);
            ASSERT_GT(real, 0);
            done += real;
        }
        const double heard = 5.57 * c.sourcePerOutput;
        const double expected = heard - std::floor(heard);
        const double position = BASS_ChannelBytes2Seconds(h, BASS_ChannelGetPosition(h, BASS_POS_BYTE));
        EXPECT_NEAR(position, expected, 0.03);
        EXPECT_LT(BASS_ChannelGetPosition(h, BASS_POS_BYTE), BASS_ChannelGetLength(h, BASS_POS_BYTE));
        BASS_StreamFree(h);
    }
}

namespace {
// The reverb and the equaliser as plain loops, one sample, line and band at a time: what the effects
// compute, in the order they compute it, so that any faster form must give the same bits.
class PlainReverb {
public:
    explicit PlainReverb(int chans) : m_chans(chans) {}
    void set(const BASS_DX8_REVERB& p) {
        if (std::pow(10.0, p.fReverbMix / 20.0) >= 4e-5 && m_lines.empty())
            makeLines();
        m_pending = p;
        m_changed = true;
    }
    void reset() { m_resetPending = true; }
    void process(float* buf, int frames) {
        if (m_resetPending) {
            m_resetPending = false;
            clear();
        }
        if (m_changed) {
            m_changed = false;
            configure(m_pending);
        }
        if (m_wetGain < 4e-5 || m_lines.empty()) {
            if (!m_idle)
                clear();
            m_idle = true;
            return;
        }
        m_idle = false;
        const float in = float(m_inGain * 0.1), wet = float(m_wetGain / 6), damp = m_damp, keep = 1.0f - damp;
        for (int c = 0; c < m_chans; ++c) {
            Channel& ch = m_lines[std::size_t(c)];
            for (int i = 0; i < frames; ++i) {
                float& s = buf[std::size_t(i) * std::size_t(m_chans) + std::size_t(c)];
                const float x = s * in;
                float acc = 0;
                for (int k = 0; k < 6; ++k) {
                    Line& l = ch.combs[std::size_t(k)];
                    const float y = l.data[std::size_t(l.pos)];
                    l.lowpass = y * keep + l.lowpass * damp;
                    l.data[std::size_t(l.pos)] = x + l.lowpass * m_feedback[k];
                    acc += y;
                    l.advance();
                }
                float v = acc;
                for (int k = 0; k < 4; ++k) {
                    Line& l = ch.allpasses[std::size_t(k)];
                    const float b = l.data[std::size_t(l.pos)];
                    l.data[std::size_t(l.pos)] = v + b * 0.5f;
                    v = b - v;
                    l.advance();
                }
                s += v * wet;
            }
            for (Line& l : ch.combs)
                l.lowpass = std::fabs(l.lowpass) < 1e-20f ? 0.0f : l.lowpass;
        }
    }

private:
    struct Line {
        std::vector<float> data;
        int pos = 0;
        float lowpass = 0;
        void advance() {
            if (++pos == int(data.size()))
                pos = 0;
        }
    };
    struct Channel {
        std::vector<Line> combs, allpasses;
    };
    static constexpr int kCombDelays[6] = {1557, 1617, 1491, 1422, 1277, 1356};
    static constexpr int kAllpassDelays[4] = {556, 441, 341, 225};
    void makeLines() {
        for (int c = 0; c < m_chans; ++c) {
            const int spread = (c % 2) * 23;
            Channel ch;
            for (int d : kCombDelays)
                ch.combs.push_back(Line{std::vector<float>(std::size_t(d + spread + 1)), 0, 0});
            for (int d : kAllpassDelays)
                ch.allpasses.push_back(Line{std::vector<float>(std::size_t(d + spread + 1)), 0, 0});
            m_lines.push_back(std::move(ch));
        }
    }
    void clear() {
        for (Channel& ch : m_lines) {
            for (Line& l : ch.combs)
                l = Line{std::vector<float>(l.data.size()), 0, 0};
            for (Line& l : ch.allpasses)
                l = Line{std::vector<float>(l.data.size()), 0, 0};
        }
    }
    void configure(const BASS_DX8_REVERB& p) {
        m_inGain = std::pow(10.0, double(p.fInGain) / 20.0);
        m_wetGain = std::pow(10.0, double(p.fReverbMix) / 20.0);
        const double rt60 = double(p.fReverbTime) / 1000.0, hfRatio = double(p.fHighFreqRTRatio);
        for (int k = 0; k < 6; ++k)
            m_feedback[k] = float(std::pow(10.0, -3.0 * (kCombDelays[k] / 44100.0) / rt60));
        const double d = kCombDelays[0] / 44100.0;
        const double g = std::pow(10.0, -3.0 * d / rt60), gHigh = std::pow(10.0, -3.0 * d / (rt60 * hfRatio));
        const double k = std::clamp(gHigh / g, 0.0, 1.0);
        m_damp = float(std::min((1.0 - k) / (1.0 + k), 0.6));
    }
    int m_chans;
    std::vector<Channel> m_lines;
    BASS_DX8_REVERB m_pending{0.0f, 0.0f, 1000.0f, 0.001f};
    bool m_changed = true, m_resetPending = false, m_idle = false;
    double m_inGain = 1.0, m_wetGain = 1.0;
    float m_feedback[6] = {};
    float m_damp = 0;
};

class PlainEqualiser {
public:
    explicit PlainEqualiser(int chans) : m_chans(chans) {}
    void set(const BASS_BFX_PEAKEQ& p) {
        const double w0 = 2.0 * M_PI * p.fCenter / 44100.0, a = std::pow(10.0, p.fGain / 40.0);
        const double alpha =
            p.fQ != 0.0f ? std::sin(w0) / (2.0 * p.fQ)
                         : std::sin(w0) * std::sinh(std::log(2.0) / 2.0 * p.fBandwidth * w0 / std::sin(w0));
        const double a0 = 1.0 + alpha / a;
        Band& b = m_bands[std::size_t(p.lBand)];
        b.pending = {float((1.0 + alpha * a) / a0), float((-2.0 * std::cos(w0)) / a0),
                     float((1.0 - alpha * a) / a0), float((-2.0 * std::cos(w0)) / a0),
                     float((1.0 - alpha / a) / a0)};
        b.pendingMask = p.lChannel;
        b.pendingActive = p.fGain != 0.0f;
        b.changed = true;
        m_count = std::max(m_count, p.lBand + 1);
    }
    void process(float* buf, int frames) {
        for (int k = 0; k < m_count; ++k) {
            Band& b = m_bands[std::size_t(k)];
            if (b.changed) {
                b.changed = false;
                b.c = b.pending;
                b.mask = b.pendingMask;
                b.active = b.pendingActive;
            }
        }
        for (int ch = 0; ch < m_chans; ++ch)
            for (int k = 0; k < m_count; ++k) {
                Band& b = m_bands[std::size_t(k)];
                if (!b.active || (b.mask != BASS_BFX_CHANALL && !(b.mask & (1 << ch))))
                    continue;
                float& z1 = b.z[std::size_t(ch)][0];
                float& z2 = b.z[std::size_t(ch)][1];
                for (int i = 0; i < frames; ++i) {
                    float& s = buf[std::size_t(i) * std::size_t(m_chans) + std::size_t(ch)];
                    const float x = s;
                    const float y = b.c[0] * x + z1;
                    z1 = (b.c[1] * x + z2) - b.c[3] * y;
                    z2 = b.c[2] * x - b.c[4] * y;
                    s = y;
                }
                z1 = std::fabs(z1) < 1e-20f ? 0.0f : z1;
                z2 = std::fabs(z2) < 1e-20f ? 0.0f : z2;
            }
    }

private:
    struct Band {
        std::array<float, 5> c{}, pending{};
        int mask = BASS_BFX_CHANALL, pendingMask = BASS_BFX_CHANALL;
        bool active = false, pendingActive = false, changed = false;
        std::array<std::array<float, 2>, 8> z{};
    };
    int m_chans;
    int m_count = 0;
    std::array<Band, 16> m_bands{};
};
} // namespace

TEST_F(AudioEffects, ReverbAndEqualiserGiveThePlainLoopsSamplesBitForBit) {
    // Five seconds of tones, noise bursts and silence (long enough for the tails to sink below the
    // denormal guard), rendered in uneven blocks while the parameters change, against the plain loops
    // above run on the same stream without effects: every output bit the same, mono and stereo.
    const int frames = 5 * kRate;
    auto source = [](std::int64_t i, int c) {
        const double t = double(i) / kRate;
        if (t > 2.4 && t < 4.6)
            return 0.0;
        const double noise =
            double((std::uint32_t(i) * 2654435761u + std::uint32_t(c) * 40503u) >> 8) / double(1 << 24) - 0.5;
        return 0.3 * std::sin(2 * M_PI * (180 + 90 * c) * t) * std::sin(2 * M_PI * 1.3 * t) +
               (std::fmod(t, 0.7) < 0.15 ? 0.4 * noise : 0.0);
    };
    const int sizes[] = {220, 1, 7, 256, 1000, 4096, 33, 513, 225, 2, 3};
    const BASS_DX8_REVERB reverbSets[] = {{0, -12, 300, 0.001f},  {-3, -6, 1200, 0.3f}, {0, -96, 1000, 0.5f},
                                          {-10, 0, 3000, 0.999f}, {0, -3, 1, 0.1f},     {-1, -20, 700, 0.7f}};
    const float centres[7] = {60, 150, 400, 1000, 2400, 6000, 15000};
    for (int chans : {2, 1}) {
        SCOPED_TRACE(chans == 2 ? "stereo" : "mono");
        const std::string path = dir.file("reference" + std::to_string(chans) + ".wav");
        writeWav16(path, kRate, chans, frames, source);
        const HSTREAM plain = tempoOver(path), reverb = tempoOver(path), equaliser = tempoOver(path);
        const HFX rfx = BASS_ChannelSetFX(reverb, BASS_FX_DX8_REVERB, 10);
        const HFX efx = BASS_ChannelSetFX(equaliser, BASS_FX_BFX_PEAKEQ, 5);
        PlainReverb plainReverb(chans);
        PlainEqualiser plainEqualiser(chans);
        auto setReverb = [&](const BASS_DX8_REVERB& p) {
            ASSERT_TRUE(BASS_FXSetParameters(rfx, &p));
            plainReverb.set(p);
        };
        auto setBand = [&](int band, float gain, float bandwidth, float q, int mask) {
            BASS_BFX_PEAKEQ p{band, bandwidth, q, centres[band % 7] * (band < 7 ? 1.0f : 1.3f), gain, mask};
            ASSERT_TRUE(BASS_FXSetParameters(efx, &p));
            plainEqualiser.set(p);
        };
        setReverb(reverbSets[0]);
        for (int b = 0; b < 7; ++b)
            setBand(b, float(b % 3) * 2.0f - 2.0f, 2.5f, 0.0f, BASS_BFX_CHANALL);
        int block = 0;
        bool quiet = false;
        std::size_t mismatches[2] = {0, 0}, changed[2] = {0, 0};
        for (int done = 0; done < frames; ++block) {
            const int n = std::min(sizes[std::size_t(block) % std::size(sizes)], frames - done);
            // Through the silence one short reverb, so that its tail sinks below the guard while it feeds
            // back.
            const bool silence = done > 2.3 * kRate && done < 4.6 * kRate;
            if (silence && !quiet)
                setReverb({0, -6, 100, 0.5f});
            else if (block % 9 == 8 && !silence)
                setReverb(reverbSets[std::size_t(block / 9) % std::size(reverbSets)]);
            quiet = silence;
            if (block == 40) {
                ASSERT_TRUE(BASS_FXReset(reverb));
                plainReverb.reset();
            }
            if (block % 5 == 4) {
                const int b = (block / 5) % 9;
                const int mask = block % 3 == 0 ? 1 : block % 3 == 1 ? BASS_BFX_CHANALL : 2;
                setBand(b, float((block * 7) % 31) - 15.0f, 0.5f + float(block % 4), block % 2 ? 0.0f : 1.5f,
                        mask);
            }
            std::vector<float> dry(std::size_t(n) * std::size_t(chans)), wet(dry.size()), eqd(dry.size());
            ASSERT_EQ(sr::audioplat::testing::renderChannel(plain, dry.data(), n), n);
            ASSERT_EQ(sr::audioplat::testing::renderChannel(reverb, wet.data(), n), n);
            ASSERT_EQ(sr::audioplat::testing::renderChannel(equaliser, eqd.data(), n), n);
            std::vector<float> expectReverb = dry, expectEq = dry;
            plainReverb.process(expectReverb.data(), n);
            plainEqualiser.process(expectEq.data(), n);
            mismatches[0] += std::size_t(std::memcmp(wet.data(), expectReverb.data(), wet.size() * 4) != 0);
            mismatches[1] += std::size_t(std::memcmp(eqd.data(), expectEq.data(), eqd.size() * 4) != 0);
            changed[0] += std::size_t(wet != dry);
            changed[1] += std::size_t(eqd != dry);
            done += n;
        }
        EXPECT_EQ(mismatches[0], 0u) << "reverb blocks differing of " << block;
        EXPECT_EQ(mismatches[1], 0u) << "equaliser blocks differing of " << block;
        // Both effects were heard, but for the silence once their tails have gone (and the reverb's mix
        // at the floor).
        EXPECT_GT(changed[0], std::size_t(block) / 3);
        EXPECT_GT(changed[1], std::size_t(block) / 2);
        for (HSTREAM h : {plain, reverb, equaliser})
            BASS_StreamFree(h);
    }
}

#include "platform/audio/fx_reverb.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/engine.h"

namespace sr::audioplat {

namespace {
// Delay lengths at 44.1 kHz, mutually prime so that the echoes do not pile up.
constexpr int kCombDelays[] = {1557, 1617, 1491, 1422, 1277, 1356};
constexpr int kAllpassDelays[] = {556, 441, 341, 225};
constexpr int kStereoSpread = 23;
constexpr float kAllpassFeedback = 0.5f;
constexpr double kInputScale = 0.1;
// The damping's pole at most: nearer 1 the loop's low-pass would pass nothing, not even the lows, and
// the combs would stop feeding back (the default ratio, 0.001, asks for highs that die at once).
constexpr double kMaxDamp = 0.6;
constexpr int kRunFrames = 256;

typedef float Four __attribute__((vector_size(16)));

inline Four load4(const float* p) noexcept {
    Four v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
inline void store4(float* p, Four v) noexcept {
    __builtin_memcpy(p, &v, sizeof v);
}
// A channel's all-passes in one pass over a run shorter than their delays: what a line gives was
// written a delay ago, so the run's samples do not depend on each other, and each goes through the
// lines in their order, four samples to a vector, in pieces that no line wraps within.
template <int Count, class Line> void allpassChain(Line* const lines[], float* sum, int run) noexcept {
    for (int j = 0; j < run;) {
        int n = run - j;
        for (int k = 0; k < Count; ++k)
            n = std::min(n, lines[k]->size - lines[k]->pos);
        float* l[Count];
        for (int k = 0; k < Count; ++k)
            l[k] = lines[k]->data + lines[k]->pos;
        float* x = sum + j;
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            Four v = load4(x + i);
#pragma GCC unroll 8
            for (int k = 0; k < Count; ++k) {
                const Four b = load4(l[k] + i);
                store4(l[k] + i, v + b * kAllpassFeedback);
                v = b - v;
            }
            store4(x + i, v);
        }
        for (; i < n; ++i) {
            float v = x[i];
            for (int k = 0; k < Count; ++k) {
                const float b = l[k][i];
                l[k][i] = v + b * kAllpassFeedback;
                v = b - v;
            }
            x[i] = v;
        }
        for (int k = 0; k < Count; ++k)
            if ((lines[k]->pos += n) == lines[k]->size)
                lines[k]->pos = 0;
        j += n;
    }
}

// Rows into columns: v[q][t] becomes v[t][q].
__attribute__((always_inline)) inline void transpose(Four v[4]) noexcept {
    const Four t0 = __builtin_shufflevector(v[0], v[1], 0, 4, 1, 5);
    const Four t1 = __builtin_shufflevector(v[0], v[1], 2, 6, 3, 7);
    const Four t2 = __builtin_shufflevector(v[2], v[3], 0, 4, 1, 5);
    const Four t3 = __builtin_shufflevector(v[2], v[3], 2, 6, 3, 7);
    v[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    v[1] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    v[2] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    v[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}
// Four comb lines over four samples: the lines' samples are turned into four vectors of one sample of
// each line so that the four low-pass recurrences run side by side, then back for the stores. Lines 0-1
// take xa and sum into accA, lines 2-3 xb and accB (in line order when both are the same sum). The
// feedback is applied before turning back, one vector for the four lines.
__attribute__((always_inline)) inline void combGroup(float* const line[4], int j, Four& lp, Four keep,
                                                     Four damp, Four fb, Four xa, Four xb, Four& accA,
                                                     Four& accB) noexcept {
    Four v[4];
#pragma GCC unroll 4
    for (int q = 0; q < 4; ++q)
        v[q] = load4(line[q] + j);
    accA = accA + v[0];
    accA = accA + v[1];
    accB = accB + v[2];
    accB = accB + v[3];
    transpose(v);
#pragma GCC unroll 4
    for (int t = 0; t < 4; ++t) {
        lp = v[t] * keep + lp * damp;
        v[t] = lp * fb;
    }
    transpose(v);
    store4(line[0] + j, xa + v[0]);
    store4(line[1] + j, xa + v[1]);
    store4(line[2] + j, xb + v[2]);
    store4(line[3] + j, xb + v[3]);
}
// A stereo run's channels apart, scaled by the input gain, and the wet sums back onto them: the same
// product and sum per sample as one sample at a time, four to a vector.
void deinterleave(const float* s, float* left, float* right, int run, float in) noexcept {
    const Four gain = Four{} + in;
    int j = 0;
    for (; j + 4 <= run; j += 4) {
        const Four a = load4(s + 2 * j), b = load4(s + 2 * j + 4);
        store4(left + j, __builtin_shufflevector(a, b, 0, 2, 4, 6) * gain);
        store4(right + j, __builtin_shufflevector(a, b, 1, 3, 5, 7) * gain);
    }
    for (; j < run; ++j) {
        left[j] = s[2 * j] * in;
        right[j] = s[2 * j + 1] * in;
    }
}
void mixInterleaved(float* s, const float* left, const float* right, int run, float wet) noexcept {
    const Four gain = Four{} + wet;
    int j = 0;
    for (; j + 4 <= run; j += 4) {
        const Four l = load4(left + j) * gain, r = load4(right + j) * gain;
        store4(s + 2 * j, load4(s + 2 * j) + __builtin_shufflevector(l, r, 0, 4, 1, 5));
        store4(s + 2 * j + 4, load4(s + 2 * j + 4) + __builtin_shufflevector(l, r, 2, 6, 3, 7));
    }
    for (; j < run; ++j) {
        s[2 * j] += left[j] * wet;
        s[2 * j + 1] += right[j] * wet;
    }
}
} // namespace

// A reverb's lines come round again only after every other sounding reverb's have passed through the
// caches, so each would wait on memory for most of what it reads. Each reverb of a render cycle leaves
// where it reads next, by its order in the cycle, and the reverb before it in the next cycle prefetches
// that while it computes its own (a prefetch is only a hint: an address gone stale costs nothing).
// Touched inside render cycles only, which run one at a time.
struct ReverbNextReads {
    static constexpr int kMaxSpans = 48;
    const char* at[kMaxSpans];
    int bytes[kMaxSpans];
    int count = 0;
};
namespace {
constexpr int kOrderSlots = 256;
ReverbNextReads g_next[kOrderSlots];
std::uint64_t g_cycleSeen = 0;
int g_order = 0;
} // namespace

// The successor's spans, a few cache lines at a time, spread over the computation.
class ReverbPrefetcher {
public:
    void start(const ReverbNextReads& next) noexcept {
        m_next = &next;
        m_span = 0;
        m_offset = 0;
    }
    void step(int lines) noexcept {
        if (!m_next)
            return;
        for (; lines > 0 && m_span < m_next->count; --lines) {
            __builtin_prefetch(m_next->at[m_span] + m_offset, 1, 3);
            if ((m_offset += 64) >= m_next->bytes[m_span] + 64) {
                ++m_span;
                m_offset = 0;
            }
        }
    }
    void finish() noexcept { step(1 << 20); }

private:
    const ReverbNextReads* m_next = nullptr;
    int m_span = 0;
    int m_offset = 0;
};

ReverbEffect::ReverbEffect(int priority) : Effect(BASS_FX_DX8_REVERB, priority) {
    m_published.write({double(m_params.fInGain), double(m_params.fReverbMix), double(m_params.fReverbTime),
                       double(m_params.fHighFreqRTRatio)});
}

void ReverbEffect::attach(int rate, int chans) {
    Effect::attach(rate, chans);
}

void ReverbEffect::beforeStart() {
    if (audible(m_params.fReverbMix))
        makeLines(); // the default set, never changed, is audible
}

bool ReverbEffect::audible(float mixDb) noexcept {
    return std::pow(10.0, mixDb / 20.0) >= 4e-5;
}

void ReverbEffect::makeLines() {
    if (m_owned)
        return;
    const double scale = m_rate / 44100.0;
    auto lines = std::make_unique<Lines>();
    std::size_t total = 0;
    auto length = [scale](int delay, int spread) { return int((delay + spread) * scale) + 1; };
    for (int c = 0; c < m_chans; ++c) {
        const int spread = (c % 2) * kStereoSpread;
        for (int d : kCombDelays)
            total += std::size_t(length(d, spread));
        for (int d : kAllpassDelays)
            total += std::size_t(length(d, spread));
    }
    lines->storage = EffectBlock(total);
    lines->combs.resize(std::size_t(m_chans));
    lines->allpasses.resize(std::size_t(m_chans));
    float* next = lines->storage.data();
    for (int c = 0; c < m_chans; ++c) {
        const int spread = (c % 2) * kStereoSpread;
        for (int i = 0; i < kCombs; ++i) {
            Line& l = lines->combs[std::size_t(c)][std::size_t(i)];
            l.data = next;
            l.size = length(kCombDelays[i], spread);
            next += l.size;
        }
        for (int i = 0; i < kAllpasses; ++i) {
            Line& l = lines->allpasses[std::size_t(c)][std::size_t(i)];
            l.data = next;
            l.size = length(kAllpassDelays[i], spread);
            next += l.size;
        }
    }
    m_lines.store(lines.get(), std::memory_order_release);
    m_owned = std::move(lines);
}

int ReverbEffect::setParameters(const void* params) noexcept {
    const auto& p = *static_cast<const BASS_DX8_REVERB*>(params);
    const bool ok = p.fInGain >= -96.0f && p.fInGain <= 0.0f && p.fReverbMix >= -96.0f &&
                    p.fReverbMix <= 0.0f && p.fReverbTime >= 0.001f && p.fReverbTime <= 3000.0f &&
                    p.fHighFreqRTRatio >= 0.001f && p.fHighFreqRTRatio <= 0.999f;
    if (!ok)
        return BASS_ERROR_ILLPARAM;
    m_params = p;
    if (audible(p.fReverbMix))
        makeLines();
    m_published.write(
        {double(p.fInGain), double(p.fReverbMix), double(p.fReverbTime), double(p.fHighFreqRTRatio)});
    return 0;
}

int ReverbEffect::getParameters(void* params) const noexcept {
    *static_cast<BASS_DX8_REVERB*>(params) = m_params;
    return 0;
}

void ReverbEffect::configure(const std::array<double, 4>& p) noexcept {
    m_inGain = std::pow(10.0, p[0] / 20.0);
    m_wetGain = std::pow(10.0, p[1] / 20.0);
    const double rt60 = p[2] / 1000.0;
    const double hfRatio = p[3];
    for (int i = 0; i < kCombs; ++i) {
        const double d = kCombDelays[i] / 44100.0;
        m_feedback[std::size_t(i)] = float(std::pow(10.0, -3.0 * d / rt60));
    }
    // The highest frequencies decay hfRatio times as fast: a one-pole low-pass in each comb's loop.
    const double d = kCombDelays[0] / 44100.0;
    const double g = std::pow(10.0, -3.0 * d / rt60);
    const double gHigh = std::pow(10.0, -3.0 * d / (rt60 * hfRatio));
    const double k = std::clamp(gHigh / g, 0.0, 1.0);
    m_damp = float(std::min((1.0 - k) / (1.0 + k), kMaxDamp));
}

void ReverbEffect::clear() noexcept {
    Lines* lines = m_lines.load(std::memory_order_acquire);
    if (!lines)
        return;
    std::fill(lines->storage.begin(), lines->storage.end(), 0.0f);
    for (auto& ch : lines->combs)
        for (auto& l : ch) {
            l.pos = 0;
            l.lowpass = 0;
        }
    for (auto& ch : lines->allpasses)
        for (auto& l : ch)
            l.pos = 0;
}

void ReverbEffect::run(float* buf, int frames, int chans) noexcept {
    std::array<double, 4> p;
    if (m_published.readIfNew(m_seen, p))
        configure(p);
    Lines* lines = m_lines.load(std::memory_order_acquire);
    if (m_wetGain < 4e-5 || !lines) { // -88 dB and below
        if (!m_idle)
            clear();
        m_idle = true;
        return;
    }
    m_idle = false;
    const int n = std::min<int>(chans, int(lines->combs.size()));
    const float in = float(m_inGain * kInputScale);
    const float wet = float(m_wetGain / kCombs);
    const float damp = m_damp;
    const float keep = 1.0f - damp;
    Gains g{in, wet, damp, keep, {}};
    for (int k = 0; k < kCombs; ++k)
        g.feedback[k] = m_feedback[std::size_t(k)];
    ReverbPrefetcher ahead;
    int order = -1;
    if (insideRenderCycle()) {
        const std::uint64_t cycle = currentRenderCycle();
        if (cycle != g_cycleSeen) {
            g_cycleSeen = cycle;
            g_order = 0;
        }
        order = g_order++;
        if (order + 1 < kOrderSlots)
            ahead.start(g_next[order + 1]);
    }
    int c = 0;
    for (; c + 1 < n; c += 2)
        runPair(*lines, c, buf, frames, chans, g, ahead);
    for (; c < n; ++c)
        runOne(*lines, c, buf, frames, chans, g, ahead);
    ahead.finish();
    if (order >= 0 && order < kOrderSlots)
        leaveNextReads(*lines, n, frames, g_next[order]);
}

void ReverbEffect::leaveNextReads(const Lines& lines, int chans, int frames,
                                  ReverbNextReads& next) const noexcept {
    next.count = 0;
    auto add = [&next](const void* at, int bytes) {
        if (next.count < ReverbNextReads::kMaxSpans) {
            next.at[next.count] = static_cast<const char*>(at);
            next.bytes[next.count++] = bytes;
        }
    };
    add(this, int(sizeof *this));
    auto addLine = [&](const Line& l) {
        const int first = std::min(frames, l.size - l.pos);
        add(l.data + l.pos, first * int(sizeof(float)));
        if (first < frames)
            add(l.data, (frames - first) * int(sizeof(float)));
    };
    for (int c = 0; c < chans && c < 2; ++c) {
        add(lines.combs[std::size_t(c)].data(), int(sizeof(lines.combs[0])));
        add(lines.allpasses[std::size_t(c)].data(), int(sizeof(lines.allpasses[0])));
        for (const Line& l : lines.combs[std::size_t(c)])
            addLine(l);
        for (const Line& l : lines.allpasses[std::size_t(c)])
            addLine(l);
    }
}

void ReverbEffect::runOne(Lines& lines, int c, float* buf, int frames, int chans, const Gains& g,
                          ReverbPrefetcher& ahead) noexcept {
    const float in = g.in, wet = g.wet, damp = g.damp, keep = g.keep;
    float feedback[kCombs]; // local, so that the stores into the lines cannot alias it
    for (int k = 0; k < kCombs; ++k)
        feedback[k] = g.feedback[k];
    {
        auto& combs = lines.combs[std::size_t(c)];
        auto& alls = lines.allpasses[std::size_t(c)];
        float lowpass[kCombs];
        for (int k = 0; k < kCombs; ++k)
            lowpass[k] = combs[std::size_t(k)].lowpass;
        // In runs that no comb wraps within, so that the loops below have no branch. Every comb's delay is
        // longer than a run, so within one a comb is only read where it was written a delay ago: only
        // the combs' low-pass filters carry a recurrence (the six run side by side), and the all-passes
        // take the whole run, four samples to a vector, in pieces that their lines do not wrap within.
        for (int i = 0; i < frames;) {
            int run = std::min(frames - i, kRunFrames);
            float* cp[kCombs];
            for (int k = 0; k < kCombs; ++k) {
                Line& l = combs[std::size_t(k)];
                run = std::min(run, l.size - l.pos);
                cp[k] = l.data + l.pos;
            }
            float* s = buf + std::size_t(i) * chans + c;
            alignas(16) float sum[kRunFrames];
            for (int j = 0; j < run; ++j) {
                if ((j & 3) == 0)
                    ahead.step(1);
                const float x = s[std::size_t(j) * chans] * in;
                float acc = 0;
#pragma GCC unroll 8
                for (int k = 0; k < kCombs; ++k) {
                    const float y = cp[k][j];
                    lowpass[k] = y * keep + lowpass[k] * damp;
                    cp[k][j] = x + lowpass[k] * feedback[k];
                    acc += y;
                }
                sum[j] = acc;
            }
            Line* chain[kAllpasses];
            for (int k = 0; k < kAllpasses; ++k)
                chain[k] = &alls[std::size_t(k)];
            allpassChain<kAllpasses>(chain, sum, run);
            for (int j = 0; j < run; ++j)
                s[std::size_t(j) * chans] += sum[j] * wet;
            for (auto& l : combs)
                if ((l.pos += run) == l.size)
                    l.pos = 0;
            i += run;
        }
        for (int k = 0; k < kCombs; ++k)
            combs[std::size_t(k)].lowpass = std::fabs(lowpass[k]) < 1e-20f ? 0.0f : lowpass[k];
    }
}

void ReverbEffect::runPair(Lines& lines, int c, float* buf, int frames, int chans, const Gains& g,
                           ReverbPrefetcher& ahead) noexcept {
    // Both channels' twelve combs at once, as three groups of four lines: a run of four samples of each
    // line is turned into four vectors of one sample of each line, so that the low-pass recurrences run
    // four lines to a vector, and back. Every lane does exactly the arithmetic of the one-line form.
    Line* comb[2 * kCombs];
    Line* all[2][kAllpasses];
    for (int h = 0; h < 2; ++h) {
        for (int k = 0; k < kCombs; ++k)
            comb[h * kCombs + k] = &lines.combs[std::size_t(c) + std::size_t(h)][std::size_t(k)];
        for (int k = 0; k < kAllpasses; ++k)
            all[h][k] = &lines.allpasses[std::size_t(c) + std::size_t(h)][std::size_t(k)];
    }
    // The groups' lines: left combs 0-3, right combs 0-3, left 4-5 with right 4-5.
    constexpr int kGroup[3][4] = {{0, 1, 2, 3}, {6, 7, 8, 9}, {4, 5, 10, 11}};
    float lpStart[2 * kCombs];
    for (int q = 0; q < 2 * kCombs; ++q)
        lpStart[q] = comb[q]->lowpass;
    Four lp[3], fb[3];
    for (int gi = 0; gi < 3; ++gi)
        for (int q = 0; q < 4; ++q) {
            lp[gi][q] = lpStart[kGroup[gi][q]];
            fb[gi][q] = g.feedback[kGroup[gi][q] % kCombs];
        }
    const Four keep = Four{} + g.keep, damp = Four{} + g.damp;
    for (int i = 0; i < frames;) {
        int run = std::min(frames - i, kRunFrames);
        float* cp[2 * kCombs];
        for (int q = 0; q < 2 * kCombs; ++q) {
            run = std::min(run, comb[q]->size - comb[q]->pos);
            cp[q] = comb[q]->data + comb[q]->pos;
        }
        float* s = buf + std::size_t(i) * chans + c;
        alignas(16) float x[2][kRunFrames];
        alignas(16) float sum[2][kRunFrames];
        if (chans == 2) {
            deinterleave(s, x[0], x[1], run, g.in);
        } else {
            for (int j = 0; j < run; ++j) {
                x[0][j] = s[std::size_t(j) * chans] * g.in;
                x[1][j] = s[std::size_t(j) * chans + 1] * g.in;
            }
        }
        float* const groups[3][4] = {
            {cp[0], cp[1], cp[2], cp[3]}, {cp[6], cp[7], cp[8], cp[9]}, {cp[4], cp[5], cp[10], cp[11]}};
        int j = 0;
        for (; j + 4 <= run; j += 4) {
            ahead.step(5);
            const Four xl = load4(x[0] + j), xr = load4(x[1] + j);
            // The combs' outputs summed in the one-line form's order, 0 to 5.
            Four accL = Four{}, accR = Four{};
            combGroup(groups[0], j, lp[0], keep, damp, fb[0], xl, xl, accL, accL);
            combGroup(groups[1], j, lp[1], keep, damp, fb[1], xr, xr, accR, accR);
            combGroup(groups[2], j, lp[2], keep, damp, fb[2], xl, xr, accL, accR);
            store4(sum[0] + j, accL);
            store4(sum[1] + j, accR);
        }
        if (j < run) {
            // The last few samples before a comb wraps or the block ends: one line at a time.
            float lpq[2 * kCombs];
            for (int gi = 0; gi < 3; ++gi)
                for (int q = 0; q < 4; ++q)
                    lpq[kGroup[gi][q]] = lp[gi][q];
            for (; j < run; ++j)
                for (int h = 0; h < 2; ++h) {
                    float acc = 0;
                    for (int k = 0; k < kCombs; ++k) {
                        const int line = h * kCombs + k;
                        const float yv = cp[line][j];
                        lpq[line] = yv * g.keep + lpq[line] * g.damp;
                        cp[line][j] = x[h][j] + lpq[line] * g.feedback[k];
                        acc += yv;
                    }
                    sum[h][j] = acc;
                }
            for (int gi = 0; gi < 3; ++gi)
                for (int q = 0; q < 4; ++q)
                    lp[gi][q] = lpq[kGroup[gi][q]];
        }
        for (int h = 0; h < 2; ++h)
            allpassChain<kAllpasses>(all[h], sum[h], run);
        if (chans == 2) {
            mixInterleaved(s, sum[0], sum[1], run, g.wet);
        } else {
            for (int h = 0; h < 2; ++h)
                for (int jj = 0; jj < run; ++jj)
                    s[std::size_t(jj) * chans + h] += sum[h][jj] * g.wet;
        }
        for (int q = 0; q < 2 * kCombs; ++q)
            if ((comb[q]->pos += run) == comb[q]->size)
                comb[q]->pos = 0;
        i += run;
    }
    for (int gi = 0; gi < 3; ++gi)
        for (int q = 0; q < 4; ++q)
            comb[kGroup[gi][q]]->lowpass = std::fabs(lp[gi][q]) < 1e-20f ? 0.0f : lp[gi][q];
}

} // namespace sr::audioplat

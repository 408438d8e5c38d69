#include "platform/audio/fx_reverb.h"

#include <algorithm>
#include <cmath>

namespace sraudio {

namespace {
// Delay lengths at 44.1 kHz, mutually prime so that the echoes do not pile up.
constexpr int kCombDelays[] = {1557, 1617, 1491, 1422, 1277, 1356};
constexpr int kAllpassDelays[] = {556, 441, 341, 225};
constexpr int kStereoSpread = 23;
constexpr float kAllpassFeedback = 0.5f;
constexpr double kInputScale = 0.1;
constexpr int kRunFrames = 256;

typedef float Four __attribute__((vector_size(16)));

// One all-pass over a run shorter than its delay: what it reads was written a delay ago, so the samples
// of the run do not depend on each other.
void allpassRun(float* line, float* sum, int run) noexcept {
    int j = 0;
    for (; j + 4 <= run; j += 4) {
        Four b, x;
        __builtin_memcpy(&b, line + j, sizeof b);
        __builtin_memcpy(&x, sum + j, sizeof x);
        const Four stored = x + b * kAllpassFeedback;
        const Four out = b - x;
        __builtin_memcpy(line + j, &stored, sizeof stored);
        __builtin_memcpy(sum + j, &out, sizeof out);
    }
    for (; j < run; ++j) {
        const float b = line[j];
        line[j] = sum[j] + b * kAllpassFeedback;
        sum[j] = b - sum[j];
    }
}
} // namespace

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
    lines->storage.assign(total, 0.0f);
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
    m_damp = float((1.0 - k) / (1.0 + k));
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
    float feedback[kCombs]; // local, so that the stores into the lines cannot alias it
    for (int k = 0; k < kCombs; ++k)
        feedback[k] = m_feedback[std::size_t(k)];
    for (int c = 0; c < n; ++c) {
        auto& combs = lines->combs[std::size_t(c)];
        auto& alls = lines->allpasses[std::size_t(c)];
        float lowpass[kCombs];
        for (int k = 0; k < kCombs; ++k)
            lowpass[k] = combs[std::size_t(k)].lowpass;
        // In runs that no delay line wraps within, so that the loops below have no branch. Every delay is
        // longer than a run, so within one a line is only read where it was written a delay ago: only
        // the combs' low-pass filters carry a recurrence (the six run side by side), and the all-passes
        // take a whole run at a time, four samples to a vector.
        for (int i = 0; i < frames;) {
            int run = std::min(frames - i, kRunFrames);
            float* cp[kCombs];
            float* ap[kAllpasses];
            for (int k = 0; k < kCombs; ++k) {
                Line& l = combs[std::size_t(k)];
                run = std::min(run, l.size - l.pos);
                cp[k] = l.data + l.pos;
            }
            for (int k = 0; k < kAllpasses; ++k) {
                Line& l = alls[std::size_t(k)];
                run = std::min(run, l.size - l.pos);
                ap[k] = l.data + l.pos;
            }
            float* s = buf + std::size_t(i) * chans + c;
            alignas(16) float sum[kRunFrames];
            for (int j = 0; j < run; ++j) {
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
            for (int k = 0; k < kAllpasses; ++k)
                allpassRun(ap[k], sum, run);
            for (int j = 0; j < run; ++j)
                s[std::size_t(j) * chans] += sum[j] * wet;
            for (auto& l : combs)
                if ((l.pos += run) == l.size)
                    l.pos = 0;
            for (auto& l : alls)
                if ((l.pos += run) == l.size)
                    l.pos = 0;
            i += run;
        }
        for (int k = 0; k < kCombs; ++k)
            combs[std::size_t(k)].lowpass = std::fabs(lowpass[k]) < 1e-20f ? 0.0f : lowpass[k];
    }
}

} // namespace sraudio

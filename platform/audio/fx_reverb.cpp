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
}  // namespace

ReverbEffect::ReverbEffect(int priority) : Effect(BASS_FX_DX8_REVERB, priority) {
    m_published.write({double(m_params.fInGain), double(m_params.fReverbMix), double(m_params.fReverbTime),
                       double(m_params.fHighFreqRTRatio)});
}

void ReverbEffect::attach(int rate, int chans) {
    Effect::attach(rate, chans);
    const double scale = rate / 44100.0;
    m_combs.assign(std::size_t(chans), {});
    m_allpasses.assign(std::size_t(chans), {});
    for (int c = 0; c < chans; ++c) {
        const int spread = (c % 2) * kStereoSpread;
        for (int i = 0; i < kCombs; ++i)
            m_combs[std::size_t(c)][std::size_t(i)].data.assign(std::size_t((kCombDelays[i] + spread) * scale) + 1, 0.0f);
        for (int i = 0; i < kAllpasses; ++i)
            m_allpasses[std::size_t(c)][std::size_t(i)].data.assign(std::size_t((kAllpassDelays[i] + spread) * scale) + 1, 0.0f);
    }
}

int ReverbEffect::setParameters(const void* params) noexcept {
    const auto& p = *static_cast<const BASS_DX8_REVERB*>(params);
    const bool ok = p.fInGain >= -96.0f && p.fInGain <= 0.0f && p.fReverbMix >= -96.0f && p.fReverbMix <= 0.0f &&
                    p.fReverbTime >= 0.001f && p.fReverbTime <= 3000.0f && p.fHighFreqRTRatio >= 0.001f &&
                    p.fHighFreqRTRatio <= 0.999f;
    if (!ok) return BASS_ERROR_ILLPARAM;
    m_params = p;
    m_published.write({double(p.fInGain), double(p.fReverbMix), double(p.fReverbTime), double(p.fHighFreqRTRatio)});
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
    for (auto& ch : m_combs)
        for (auto& l : ch) {
            std::fill(l.data.begin(), l.data.end(), 0.0f);
            l.lowpass = 0;
        }
    for (auto& ch : m_allpasses)
        for (auto& l : ch) std::fill(l.data.begin(), l.data.end(), 0.0f);
}

void ReverbEffect::run(float* buf, int frames, int chans) noexcept {
    std::array<double, 4> p;
    if (m_published.readIfNew(m_seen, p)) configure(p);
    if (m_wetGain < 4e-5) {  // -88 dB and below
        if (!m_idle) clear();
        m_idle = true;
        return;
    }
    m_idle = false;
    const int n = std::min<int>(chans, int(m_combs.size()));
    const float in = float(m_inGain * kInputScale);
    const float wet = float(m_wetGain / kCombs);
    for (int c = 0; c < n; ++c) {
        auto& combs = m_combs[std::size_t(c)];
        auto& alls = m_allpasses[std::size_t(c)];
        for (int i = 0; i < frames; ++i) {
            float& s = buf[std::size_t(i) * chans + c];
            const float x = s * in;
            float sum = 0;
            for (int k = 0; k < kCombs; ++k) {
                Line& l = combs[std::size_t(k)];
                const float y = l.data[l.pos];
                l.lowpass = y * (1.0f - m_damp) + l.lowpass * m_damp;
                l.data[l.pos] = x + l.lowpass * m_feedback[std::size_t(k)];
                if (++l.pos == l.data.size()) l.pos = 0;
                sum += y;
            }
            for (int k = 0; k < kAllpasses; ++k) {
                Line& l = alls[std::size_t(k)];
                const float b = l.data[l.pos];
                l.data[l.pos] = sum + b * kAllpassFeedback;
                if (++l.pos == l.data.size()) l.pos = 0;
                sum = b - sum;
            }
            s += sum * wet;
        }
        for (auto& l : combs)
            if (std::fabs(l.lowpass) < 1e-20f) l.lowpass = 0;
    }
}

}  // namespace sraudio

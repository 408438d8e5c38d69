#include "platform/audio/fx_peak_eq.h"

#include <cmath>

namespace sraudio {

int PeakEqEffect::setParameters(const void* params) noexcept {
    const auto& p = *static_cast<const BASS_BFX_PEAKEQ*>(params);
    if (p.lBand < 0 || p.lBand >= kMaxBands) return BASS_ERROR_ILLPARAM;
    if (!(p.fGain >= -15.0f && p.fGain <= 15.0f)) return BASS_ERROR_ILLPARAM;
    if (!(p.fCenter > 0.0f && p.fCenter < 0.5f * float(m_rate))) return BASS_ERROR_ILLPARAM;
    if (p.fQ == 0.0f ? !(p.fBandwidth >= 0.1f && p.fBandwidth <= 4.0f) : !(p.fQ > 0.0f && p.fQ <= 100.0f))
        return BASS_ERROR_ILLPARAM;
    m_settings[std::size_t(p.lBand)] = Settings{true, p};

    const double w0 = 2.0 * M_PI * p.fCenter / m_rate;
    const double a = std::pow(10.0, p.fGain / 40.0);
    const double alpha = p.fQ != 0.0f ? std::sin(w0) / (2.0 * p.fQ)
                                      : std::sin(w0) * std::sinh(std::log(2.0) / 2.0 * p.fBandwidth * w0 / std::sin(w0));
    const double a0 = 1.0 + alpha / a;
    const double mask = p.lChannel == BASS_BFX_CHANALL ? -1.0 : double(p.lChannel);
    m_published[std::size_t(p.lBand)].write({(1.0 + alpha * a) / a0, (-2.0 * std::cos(w0)) / a0, (1.0 - alpha * a) / a0,
                                             (-2.0 * std::cos(w0)) / a0, (1.0 - alpha / a) / a0, mask,
                                             p.fGain == 0.0f ? 0.0 : 1.0});  // a flat band is the identity: skip it
    if (p.lBand + 1 > m_bandCount.load()) m_bandCount.store(p.lBand + 1, std::memory_order_release);
    return 0;
}

int PeakEqEffect::getParameters(void* params) const noexcept {
    auto& p = *static_cast<BASS_BFX_PEAKEQ*>(params);
    if (p.lBand < 0 || p.lBand >= kMaxBands || !m_settings[std::size_t(p.lBand)].used) return BASS_ERROR_ILLPARAM;
    p = m_settings[std::size_t(p.lBand)].p;
    return 0;
}

void PeakEqEffect::clear() noexcept {
    for (auto& band : m_state)
        for (auto& ch : band) ch = {0.0, 0.0};
}

void PeakEqEffect::run(float* buf, int frames, int chans) noexcept {
    const int bands = m_bandCount.load(std::memory_order_acquire);
    for (int b = 0; b < bands; ++b) {
        m_published[std::size_t(b)].readIfNew(m_seen[std::size_t(b)], m_coeffs[std::size_t(b)]);
        const Coeffs& c = m_coeffs[std::size_t(b)];
        if (c[6] == 0.0) continue;
        const auto mask = std::int64_t(c[5]);
        for (int ch = 0; ch < chans && ch < 8; ++ch) {
            if (mask != -1 && !(mask & (std::int64_t(1) << ch))) continue;
            double z1 = m_state[std::size_t(b)][std::size_t(ch)][0];
            double z2 = m_state[std::size_t(b)][std::size_t(ch)][1];
            for (int i = 0; i < frames; ++i) {
                float& s = buf[std::size_t(i) * chans + ch];
                const double x = s;
                const double y = c[0] * x + z1;
                z1 = c[1] * x - c[3] * y + z2;
                z2 = c[2] * x - c[4] * y;
                s = float(y);
            }
            // Keep denormals out of the feedback path during silence.
            if (std::fabs(z1) < 1e-20) z1 = 0;
            if (std::fabs(z2) < 1e-20) z2 = 0;
            m_state[std::size_t(b)][std::size_t(ch)] = {z1, z2};
        }
    }
}

}  // namespace sraudio

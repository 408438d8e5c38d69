#include "platform/audio/fx_peak_eq.h"

#include <cmath>
#include <utility>

namespace sraudio {

int PeakEqEffect::setParameters(const void* params) noexcept {
    const auto& p = *static_cast<const BASS_BFX_PEAKEQ*>(params);
    if (p.lBand < 0 || p.lBand >= kMaxBands)
        return BASS_ERROR_ILLPARAM;
    if (!(p.fGain >= -15.0f && p.fGain <= 15.0f))
        return BASS_ERROR_ILLPARAM;
    if (!(p.fCenter > 0.0f && p.fCenter < 0.5f * float(m_rate)))
        return BASS_ERROR_ILLPARAM;
    if (p.fQ == 0.0f ? !(p.fBandwidth >= 0.1f && p.fBandwidth <= 4.0f) : !(p.fQ > 0.0f && p.fQ <= 100.0f))
        return BASS_ERROR_ILLPARAM;
    m_settings[std::size_t(p.lBand)] = Settings{true, p};

    const double w0 = 2.0 * M_PI * p.fCenter / m_rate;
    const double a = std::pow(10.0, p.fGain / 40.0);
    const double alpha =
        p.fQ != 0.0f ? std::sin(w0) / (2.0 * p.fQ)
                     : std::sin(w0) * std::sinh(std::log(2.0) / 2.0 * p.fBandwidth * w0 / std::sin(w0));
    const double a0 = 1.0 + alpha / a;
    const double mask = p.lChannel == BASS_BFX_CHANALL ? -1.0 : double(p.lChannel);
    m_published[std::size_t(p.lBand)].write(
        {(1.0 + alpha * a) / a0, (-2.0 * std::cos(w0)) / a0, (1.0 - alpha * a) / a0,
         (-2.0 * std::cos(w0)) / a0, (1.0 - alpha / a) / a0, mask,
         p.fGain == 0.0f ? 0.0 : 1.0}); // a flat band is the identity: skip it
    if (p.lBand + 1 > m_bandCount.load())
        m_bandCount.store(p.lBand + 1, std::memory_order_release);
    return 0;
}

int PeakEqEffect::getParameters(void* params) const noexcept {
    auto& p = *static_cast<BASS_BFX_PEAKEQ*>(params);
    if (p.lBand < 0 || p.lBand >= kMaxBands || !m_settings[std::size_t(p.lBand)].used)
        return BASS_ERROR_ILLPARAM;
    p = m_settings[std::size_t(p.lBand)].p;
    return 0;
}

void PeakEqEffect::clear() noexcept {
    for (auto& band : m_state)
        for (auto& ch : band)
            ch = {0.0f, 0.0f};
}

namespace {
struct Band {
    float b0, b1, b2, a1, a2;
    float* z; // z1, z2 of this band and channel
};

// All the bands of one channel, sample by sample: the bands' recursions overlap in the pipeline
// where a band at a time would wait on each sample's predecessor.
void runChannel(float* buf, int frames, int stride, Band* bands, int count) noexcept {
    float z1[PeakEqEffect::kMaxBands], z2[PeakEqEffect::kMaxBands];
    for (int k = 0; k < count; ++k) {
        z1[k] = bands[k].z[0];
        z2[k] = bands[k].z[1];
    }
    for (int i = 0; i < frames; ++i) {
        float x = buf[std::size_t(i) * stride];
#pragma GCC unroll 4
        for (int k = 0; k < count; ++k) {
            const Band& b = bands[k];
            const float y = b.b0 * x + z1[k];
            z1[k] = (b.b1 * x + z2[k]) - b.a1 * y;
            z2[k] = b.b2 * x - b.a2 * y;
            x = y;
        }
        buf[std::size_t(i) * stride] = x;
    }
    for (int k = 0; k < count; ++k) {
        // Keep denormals out of the feedback path during silence.
        bands[k].z[0] = std::fabs(z1[k]) < 1e-20f ? 0.0f : z1[k];
        bands[k].z[1] = std::fabs(z2[k]) < 1e-20f ? 0.0f : z2[k];
    }
}
// Up to four channels side by side in one vector, every band applying to all of them: a channel's
// samples stay in their lanes, so the result is the per-channel one.
typedef float Lanes __attribute__((vector_size(16)));

template <int N, int C>
void runLanes(float* buf, int frames, int chans, const Band* bands, int bandOf) noexcept {
    if constexpr (C > 0)
        chans = C;
    Lanes b0[N], b1[N], b2[N], a1[N], a2[N], z1[N], z2[N];
    for (int k = 0; k < N; ++k) {
        const Band& b = bands[k];
        b0[k] = Lanes{} + b.b0;
        b1[k] = Lanes{} + b.b1;
        b2[k] = Lanes{} + b.b2;
        a1[k] = Lanes{} + b.a1;
        a2[k] = Lanes{} + b.a2;
        z1[k] = z2[k] = Lanes{};
        for (int c = 0; c < chans; ++c) {
            z1[k][c] = bands[k + c * bandOf].z[0];
            z2[k][c] = bands[k + c * bandOf].z[1];
        }
    }
    for (int i = 0; i < frames; ++i) {
        float* f = buf + std::size_t(i) * chans;
        Lanes x{};
        if constexpr (C == 2)
            __builtin_memcpy(&x, f, 2 * sizeof(float));
        else
            for (int c = 0; c < chans; ++c)
                x[c] = f[c];
#pragma GCC unroll 16
        for (int k = 0; k < N; ++k) {
            // The terms without y first: only one product and one subtraction wait on it.
            const Lanes y = b0[k] * x + z1[k];
            z1[k] = (b1[k] * x + z2[k]) - a1[k] * y;
            z2[k] = b2[k] * x - a2[k] * y;
            x = y;
        }
        if constexpr (C == 2)
            __builtin_memcpy(f, &x, 2 * sizeof(float));
        else
            for (int c = 0; c < chans; ++c)
                f[c] = x[c];
    }
    for (int k = 0; k < N; ++k)
        for (int c = 0; c < chans; ++c) {
            bands[k + c * bandOf].z[0] = std::fabs(z1[k][c]) < 1e-20f ? 0.0f : z1[k][c];
            bands[k + c * bandOf].z[1] = std::fabs(z2[k][c]) < 1e-20f ? 0.0f : z2[k][c];
        }
}

using LanesFn = void (*)(float*, int, int, const Band*, int) noexcept;
template <int C, int... I>
constexpr std::array<LanesFn, sizeof...(I)> lanesTable(std::integer_sequence<int, I...>) {
    return {&runLanes<I + 1, C>...};
}
constexpr auto kLanesStereo = lanesTable<2>(std::make_integer_sequence<int, PeakEqEffect::kMaxBands>{});
constexpr auto kLanesAny = lanesTable<0>(std::make_integer_sequence<int, PeakEqEffect::kMaxBands>{});

} // namespace

void PeakEqEffect::run(float* buf, int frames, int chans) noexcept {
    const int bands = m_bandCount.load(std::memory_order_acquire);
    for (int b = 0; b < bands; ++b)
        m_published[std::size_t(b)].readIfNew(m_seen[std::size_t(b)], m_coeffs[std::size_t(b)]);
    Band active[kMaxBands * 8];
    int counts[8] = {};
    bool shared = chans <= 4; // every active band on every channel
    for (int ch = 0; ch < chans && ch < 8; ++ch) {
        for (int b = 0; b < bands; ++b) {
            const Coeffs& c = m_coeffs[std::size_t(b)];
            if (c[6] == 0.0)
                continue; // a flat band is the identity
            const auto mask = std::int64_t(c[5]);
            if (mask != -1)
                shared = false;
            if (mask != -1 && !(mask & (std::int64_t(1) << ch)))
                continue;
            active[ch * kMaxBands + counts[ch]++] =
                Band{float(c[0]), float(c[1]), float(c[2]),
                     float(c[3]), float(c[4]), m_state[std::size_t(b)][std::size_t(ch)].data()};
        }
    }
    if (counts[0] == 0 && shared)
        return;
    if (shared) {
        (chans == 2 ? kLanesStereo : kLanesAny)[std::size_t(counts[0] - 1)](buf, frames, chans, active,
                                                                            kMaxBands);
        return;
    }
    for (int ch = 0; ch < chans && ch < 8; ++ch)
        if (counts[ch] > 0)
            runChannel(buf + ch, frames, chans, active + ch * kMaxBands, counts[ch]);
}

} // namespace sraudio

#include "platform/audio/fx_peak_eq.h"

#include <bit>
#include <cmath>
#include <utility>

namespace sr::audioplat {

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
// Mono or up to four channels (stereo takes the wave below) side by side in one vector, every band
// applying to all of them: a channel's samples stay in their lanes, so the result is the per-channel one.
typedef float Lanes __attribute__((vector_size(16)));

template <int N> void runLanes(float* buf, int frames, int chans, const Band* bands, int bandOf) noexcept {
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
        for (int c = 0; c < chans; ++c)
            f[c] = x[c];
    }
    for (int k = 0; k < N; ++k)
        for (int c = 0; c < chans; ++c) {
            bands[k + c * bandOf].z[0] = std::fabs(z1[k][c]) < 1e-20f ? 0.0f : z1[k][c];
            bands[k + c * bandOf].z[1] = std::fabs(z2[k][c]) < 1e-20f ? 0.0f : z2[k][c];
        }
}

// A stereo chain of 2V bands as a wave through V vectors: vector v holds band 2v (lanes 0-1, left and
// right) and band 2v+1 (lanes 2-3), and band j works on frame n - j at step n, fed what band j-1 gave one
// step before. The bands' recursions then run side by side without waiting on each other, and each lane
// does exactly the arithmetic of the band-by-band form, so the output is the same to the bit. A missing
// last band is the identity (b0 = 1), which passes its input through exactly.
// Lanes move with __builtin_shufflevector, which GCC and clang both compile.
typedef int LaneMask __attribute__((vector_size(16)));
typedef double Halves __attribute__((vector_size(16)));

// A stereo frame into the low lanes in one 8-byte load (a copy into part of a vector in memory would
// stall on the store's forwarding).
inline Lanes loadFrame(const float* f) noexcept {
    double d;
    __builtin_memcpy(&d, f, sizeof d);
    return Lanes(Halves{d, 0.0});
}

template <int V> struct Wave {
    Lanes b0[V], b1[V], b2[V], a1[V], a2[V], z1[V], z2[V], y[V];

    template <bool Edge> __attribute__((always_inline)) void step(Lanes src, int n, int frames) noexcept {
        Lanes x[V];
        x[0] = __builtin_shufflevector(src, y[0], 0, 1, 4, 5);
#pragma GCC unroll 8
        for (int v = 1; v < V; ++v)
            x[v] = __builtin_shufflevector(y[v - 1], y[v], 2, 3, 4, 5);
#pragma GCC unroll 8
        for (int v = 0; v < V; ++v) {
            const Lanes out = b0[v] * x[v] + z1[v];
            const Lanes n1 = (b1[v] * x[v] + z2[v]) - a1[v] * out;
            const Lanes n2 = b2[v] * x[v] - a2[v] * out;
            y[v] = out;
            if constexpr (Edge) {
                // Only the bands that have a frame at this step keep their new state.
                const int lo = n - 2 * v, hi = lo - 1;
                const int keepLo = -int(lo >= 0 && lo < frames), keepHi = -int(hi >= 0 && hi < frames);
                const LaneMask m{keepLo, keepLo, keepHi, keepHi};
                z1[v] = std::bit_cast<Lanes>((std::bit_cast<LaneMask>(n1) & m) |
                                             (std::bit_cast<LaneMask>(z1[v]) & ~m));
                z2[v] = std::bit_cast<Lanes>((std::bit_cast<LaneMask>(n2) & m) |
                                             (std::bit_cast<LaneMask>(z2[v]) & ~m));
            } else {
                z1[v] = n1;
                z2[v] = n2;
            }
        }
    }
};

template <int V> void runWaveStereo(float* buf, int frames, const Band* bands, int count) noexcept {
    // bands[k] is band k's left channel, bands[k + kMaxBands] its right.
    constexpr int kLag = 2 * V - 1; // steps from a frame's first band to its last
    Wave<V> w;
    for (int v = 0; v < V; ++v) {
        float c[5][4], s[2][4];
        for (int h = 0; h < 2; ++h) {
            const int k = 2 * v + h;
            for (int ch = 0; ch < 2; ++ch) {
                const int lane = 2 * h + ch;
                if (k < count) {
                    const Band& b = bands[k + ch * PeakEqEffect::kMaxBands];
                    c[0][lane] = b.b0, c[1][lane] = b.b1, c[2][lane] = b.b2, c[3][lane] = b.a1,
                    c[4][lane] = b.a2;
                    s[0][lane] = b.z[0], s[1][lane] = b.z[1];
                } else {
                    c[0][lane] = 1, c[1][lane] = c[2][lane] = c[3][lane] = c[4][lane] = 0;
                    s[0][lane] = s[1][lane] = 0;
                }
            }
        }
        __builtin_memcpy(&w.b0[v], c[0], sizeof(Lanes));
        __builtin_memcpy(&w.b1[v], c[1], sizeof(Lanes));
        __builtin_memcpy(&w.b2[v], c[2], sizeof(Lanes));
        __builtin_memcpy(&w.a1[v], c[3], sizeof(Lanes));
        __builtin_memcpy(&w.a2[v], c[4], sizeof(Lanes));
        __builtin_memcpy(&w.z1[v], s[0], sizeof(Lanes));
        __builtin_memcpy(&w.z2[v], s[1], sizeof(Lanes));
        w.y[v] = Lanes{};
    }
    auto emit = [&](int n) {
        if (n - kLag >= 0) {
            const Lanes out = __builtin_shufflevector(w.y[V - 1], w.y[V - 1], 2, 3, 2, 3);
            __builtin_memcpy(buf + 2 * std::size_t(n - kLag), &out, 2 * sizeof(float));
        }
    };
    const int steps = frames + kLag;
    const int bodyEnd = frames; // steps before this one have their frame's input
    const int bodyStart = kLag; // from this step on every band has a frame
    int n = 0;
    for (; n < steps && (n < bodyStart || n >= bodyEnd); ++n) {
        w.template step<true>(n < frames ? loadFrame(buf + 2 * std::size_t(n)) : Lanes{}, n, frames);
        emit(n);
    }
    for (; n < bodyEnd; ++n) {
        w.template step<false>(loadFrame(buf + 2 * std::size_t(n)), n, frames);
        const Lanes out = __builtin_shufflevector(w.y[V - 1], w.y[V - 1], 2, 3, 2, 3);
        __builtin_memcpy(buf + 2 * std::size_t(n - kLag), &out, 2 * sizeof(float));
    }
    for (; n < steps; ++n) {
        w.template step<true>(Lanes{}, n, frames);
        emit(n);
    }
    for (int v = 0; v < V; ++v)
        for (int h = 0; h < 2; ++h) {
            const int k = 2 * v + h;
            if (k >= count)
                continue;
            for (int ch = 0; ch < 2; ++ch) {
                const int lane = 2 * h + ch;
                float* z = bands[k + ch * PeakEqEffect::kMaxBands].z;
                z[0] = std::fabs(w.z1[v][lane]) < 1e-20f ? 0.0f : w.z1[v][lane];
                z[1] = std::fabs(w.z2[v][lane]) < 1e-20f ? 0.0f : w.z2[v][lane];
            }
        }
}

using WaveFn = void (*)(float*, int, const Band*, int) noexcept;
template <int... I> constexpr std::array<WaveFn, sizeof...(I)> waveTable(std::integer_sequence<int, I...>) {
    return {&runWaveStereo<I + 1>...};
}
constexpr auto kWaveStereo = waveTable(std::make_integer_sequence<int, PeakEqEffect::kMaxBands / 2>{});

using LanesFn = void (*)(float*, int, int, const Band*, int) noexcept;
template <int... I> constexpr std::array<LanesFn, sizeof...(I)> lanesTable(std::integer_sequence<int, I...>) {
    return {&runLanes<I + 1>...};
}
constexpr auto kLanes = lanesTable(std::make_integer_sequence<int, PeakEqEffect::kMaxBands>{});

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
        if (chans == 2)
            kWaveStereo[std::size_t((counts[0] + 1) / 2 - 1)](buf, frames, active, counts[0]);
        else
            kLanes[std::size_t(counts[0] - 1)](buf, frames, chans, active, kMaxBands);
        return;
    }
    for (int ch = 0; ch < chans && ch < 8; ++ch)
        if (counts[ch] > 0)
            runChannel(buf + ch, frames, chans, active + ch * kMaxBands, counts[ch]);
}

} // namespace sr::audioplat

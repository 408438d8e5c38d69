// The peaking equaliser: any number of bands (up to kMaxBands) in one effect, each a biquad peaking
// filter (the audio-EQ cookbook form) with a centre, a bandwidth in octaves or a Q, a gain and a
// channel selection. Coefficients are computed on the UI thread and published per band.
#pragma once

#include <array>
#include <atomic>

#include "platform/audio/bass_api.h"
#include "platform/audio/effect.h"
#include "platform/audio/seq_record.h"

namespace sr::audioplat {

class PeakEqEffect final : public Effect {
public:
    static constexpr int kMaxBands = 16;
    explicit PeakEqEffect(int priority) noexcept : Effect(BASS_FX_BFX_PEAKEQ, priority) {}

    int setParameters(const void* params) noexcept override;
    int getParameters(void* params) const noexcept override;
    void prepare(int, int) noexcept SR_RENDER_THREAD override {}

protected:
    void clear() noexcept SR_RENDER_THREAD override;
    void run(float* buf, int frames, int chans) noexcept SR_RENDER_THREAD override;

private:
    struct Settings {
        bool used = false;
        BASS_BFX_PEAKEQ p{};
    };
    // b0, b1, b2, a1, a2 (normalised), channel mask, active flag
    using Coeffs = std::array<double, 7>;
    std::array<Settings, kMaxBands> m_settings{}; // UI thread
    std::array<SeqRecord<7>, kMaxBands> m_published{};
    std::atomic<int> m_bandCount{0};

    // Render thread.
    std::array<std::uint32_t, kMaxBands> m_seen{};
    std::array<Coeffs, kMaxBands> m_coeffs{};
    // Single precision: its rounding stays some 100 dB below the signal, far under what can be heard.
    std::array<std::array<std::array<float, 2>, 8>, kMaxBands> m_state{};
};

} // namespace sr::audioplat

// The volume effect: one gain for all channels or for one channel, from its parameter record.
#pragma once

#include <atomic>

#include "platform/audio/bass_api.h"
#include "platform/audio/effect.h"

namespace sr::audioplat {

// Scales interleaved float samples in place by a gain. setParameters leaves the channel selector
// and the gain in two atomics and run loads each once per call, so a block uses one gain
// throughout. No signal history is kept, so prepare and clear have nothing to do.
class VolumeEffect final : public Effect {
public:
    explicit VolumeEffect(int priority) noexcept : Effect(BASS_FX_BFX_VOLUME, priority) {}

    int setParameters(const void* params) noexcept override {
        const auto* p = static_cast<const BASS_BFX_VOLUME*>(params);
        // Written as a negated comparison so that NaN is rejected too; a rejected record leaves
        // the old values in place.
        if (!(p->fVolume >= 0))
            return BASS_ERROR_ILLPARAM;
        // Stored before the gain's release store: a run that sees the new gain also sees its
        // channel.
        m_channel.store(p->lChannel, std::memory_order_relaxed);
        m_volume.store(p->fVolume, std::memory_order_release);
        return 0;
    }
    int getParameters(void* params) const noexcept override {
        auto* p = static_cast<BASS_BFX_VOLUME*>(params);
        p->lChannel = m_channel.load();
        p->fVolume = m_volume.load();
        return 0;
    }
    void prepare(int, int) noexcept SR_RENDER_THREAD override {}

protected:
    void clear() noexcept SR_RENDER_THREAD override {}
    void run(float* buf, int frames, int chans) noexcept SR_RENDER_THREAD override {
        const float g = m_volume.load(std::memory_order_acquire);
        const int sel = m_channel.load(std::memory_order_relaxed);
        if (g == 1.0f)
            return;
        // Zero or below selects all channels, otherwise the count starts at 1: in stereo, 2 scales
        // buf[1], buf[3] and so on.
        if (sel <= 0) {
            for (std::size_t i = 0; i < std::size_t(frames) * std::size_t(chans); ++i)
                buf[i] *= g;
            return;
        }
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < chans; ++c)
                if (sel <= 0 || (sel - 1) == c)
                    buf[i * chans + c] *= g;
    }

private:
    std::atomic<int> m_channel{0};
    std::atomic<float> m_volume{1.0f};
};

} // namespace sr::audioplat

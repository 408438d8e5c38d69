// Split streams: each split of a source receives the whole source. The source is rendered once, into a
// buffer shared by its splits, and every split reads it at its own pace.
#pragma once

#include <atomic>
#include <vector>

#include "platform/audio/channel.h"

namespace sr::audioplat {

struct SplitSource {
    explicit SplitSource(Channel* src);
    static constexpr int kFrames = 16384;
    Channel* source;
    std::vector<float> ring;
    std::vector<float> scratch;
    std::int64_t produced = 0; // render thread
    int splitCount = 0;        // UI thread
};

class SplitStream final : public Channel {
public:
    SplitStream(SplitSource* shared, DWORD flags);
    SplitSource* shared() const noexcept { return m_shared; }

    std::int64_t positionFrames() const noexcept override { return m_posPub.load(std::memory_order_acquire); }
    int setPositionFrames(std::int64_t) noexcept override { return BASS_ERROR_NOTAVAIL; }
    std::int64_t lengthFrames() const noexcept override { return -1; }
    bool mayBeAudible() const noexcept SR_RENDER_THREAD override {
        return state() == int(BASS_ACTIVE_PLAYING) && m_shared->source->mayBeAudible();
    }

protected:
    int produce(float* out, int frames) noexcept SR_RENDER_THREAD override;
    std::int64_t nextFrame() const noexcept override { return m_pos; }
    bool sourceEnded() const noexcept override { return false; }

private:
    SplitSource* m_shared;
    std::int64_t m_pos;
    std::atomic<std::int64_t> m_posPub{0};
};

} // namespace sr::audioplat

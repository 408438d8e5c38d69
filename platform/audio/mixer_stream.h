// A mixer: a never-ending float stereo stream that sums its input channels (each converted to the
// mixer's rate, with its own volume). Inputs are added and removed by swapping the input list.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "platform/audio/channel.h"
#include "platform/audio/input_port.h"

namespace sr::audioplat {

class MixerStream final : public Channel {
public:
    MixerStream(int rate, DWORD flags);
    ~MixerStream() override { delete inputs.load(std::memory_order_acquire); }
    MixerStream(const MixerStream&) = delete;
    MixerStream& operator=(const MixerStream&) = delete;

    struct InputList {
        std::vector<InputPort*> ports;
    };
    std::atomic<const InputList*> inputs{nullptr};
    std::vector<std::unique_ptr<InputPort>> ownedPorts; // UI thread

    std::int64_t positionFrames() const noexcept override {
        return m_producedPub.load(std::memory_order_acquire);
    }
    int setPositionFrames(std::int64_t frame) noexcept override {
        return frame == 0 ? 0 : BASS_ERROR_NOTAVAIL;
    }
    std::int64_t lengthFrames() const noexcept override { return -1; }
    bool mayBeAudible() const noexcept SR_RENDER_THREAD override;

protected:
    int produce(float* out, int frames) noexcept SR_RENDER_THREAD override;
    std::int64_t nextFrame() const noexcept override { return m_produced; }
    bool sourceEnded() const noexcept override { return false; }

private:
    std::int64_t m_produced = 0;
    std::atomic<std::int64_t> m_producedPub{0};
};

} // namespace sr::audioplat

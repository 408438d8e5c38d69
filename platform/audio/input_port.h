// How a consumer (a mixer, or an output device) takes one channel: it renders the channel with its volume,
// maps its channels to stereo and converts its rate to the consumer's, keeping the conversion state
// between blocks. Render thread only, no allocation after construction.
#pragma once

#include <vector>

#include "platform/sync/lock.h"

struct SwrContext;

namespace sr::audioplat {

class Channel;

class InputPort {
public:
    InputPort(Channel* channel, int destRate);
    ~InputPort();
    InputPort(const InputPort&) = delete;
    InputPort& operator=(const InputPort&) = delete;

    Channel* channel() const noexcept { return m_channel; }

    // Adds `frames` stereo frames at the destination rate, scaled by gain, into dest.
    void mixInto(float* dest, int frames, float gain) noexcept SR_RENDER_THREAD;

private:
    int pullStereo(float* stereo, int frames) noexcept SR_RENDER_THREAD;

    Channel* m_channel;
    int m_destRate;
    SwrContext* m_swr = nullptr;
    std::vector<float> m_raw;
    std::vector<float> m_stereo;
    std::vector<float> m_out;
};

} // namespace sr::audioplat

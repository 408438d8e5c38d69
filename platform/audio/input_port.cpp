/*
 * Adds a channel's audio to a consumer's stereo buffer at the consumer's rate. mixInto has
 * pullStereo render the channel and map it to two channels, then scales and sums the result,
 * passing it through libswresample first when the rates differ. The converter lives as long as the
 * port, so its filter history carries over from one block to the next.
 */
#include "platform/audio/input_port.h"

#include <algorithm>

#include "platform/audio/channel.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace sr::audioplat {

InputPort::InputPort(Channel* channel, int destRate)
    : m_channel(channel), m_destRate(destRate), m_stereo(std::size_t(kMaxBlock) * 2) {
    // A stereo channel renders straight into the stereo block; a resampled one needs an output block.
    if (channel->chans() != 2)
        m_raw.resize(std::size_t(kMaxBlock) * std::size_t(channel->chans()));
    if (channel->rate() != destRate) {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        // Stereo on both sides, because pullStereo has already mapped the channels: only the rate
        // changes here.
        if (swr_alloc_set_opts2(&m_swr, &stereo, AV_SAMPLE_FMT_FLT, destRate, &stereo, AV_SAMPLE_FMT_FLT,
                                channel->rate(), 0, nullptr) < 0 ||
            swr_init(m_swr) < 0) {
            // This also nulls m_swr, which sends mixInto down its unconverted path.
            swr_free(&m_swr);
        }
        if (m_swr)
            m_out.resize(std::size_t(kMaxBlock) * 2);
    }
}

InputPort::~InputPort() {
    swr_free(&m_swr);
}

int InputPort::pullStereo(float* stereo, int frames) noexcept {
    const int ch = m_channel->chans();
    if (ch == 2)
        return m_channel->render(stereo, frames, true);
    const int real = m_channel->render(m_raw.data(), frames, true);
    const float* raw = m_raw.data();
    if (ch == 1) {
        for (int i = 0; i < frames; ++i)
            stereo[2 * i] = stereo[2 * i + 1] = raw[i];
    } else {
        // With more than two channels, the first two are kept and the rest dropped.
        for (int i = 0; i < frames; ++i) {
            stereo[2 * i] = raw[std::size_t(i) * ch];
            stereo[2 * i + 1] = raw[std::size_t(i) * ch + 1];
        }
    }
    return real;
}

void InputPort::mixInto(float* dest, int frames, float gain) noexcept {
    // The scratch buffers hold kMaxBlock frames, so nothing is added past that.
    frames = std::min(frames, kMaxBlock);
    if (m_channel->rate() == m_destRate || !m_swr) {
        pullStereo(m_stereo.data(), frames);
        const float* s = m_stereo.data();
        for (int i = 0; i < frames * 2; ++i)
            dest[i] += s[i] * gain;
        return;
    }
    const double ratio = double(m_channel->rate()) / m_destRate;
    int have = 0;
    // The converter may hold frames back and return fewer than asked, so more input is pulled
    // until the block is full; the guard bounds the work per call.
    for (int guard = 0; have < frames && guard < 16; ++guard) {
        const int need = frames - have;
        // From 48000 to 44100, 512 wanted frames take int(557.3) + 1 = 558 source frames, before
        // the cap. Input beyond what the output needs stays inside the converter for the next
        // call.
        int in = std::clamp(int(need * ratio) + 1, 1, kMaxBlock);
        pullStereo(m_stereo.data(), in);
        auto* outPtr = reinterpret_cast<std::uint8_t*>(m_out.data() + std::size_t(have) * 2);
        const auto* inPtr = reinterpret_cast<const std::uint8_t*>(m_stereo.data());
        const int got = swr_convert(m_swr, &outPtr, need, &inPtr, in);
        if (got < 0)
            break;
        have += got;
    }
    const float* o = m_out.data();
    for (int i = 0; i < have * 2; ++i)
        dest[i] += o[i] * gain;
}

} // namespace sr::audioplat

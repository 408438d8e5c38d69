/*
 * Mixes the playing inputs into a zeroed stereo buffer and counts the frames handed out. Each call
 * loads the input list once, so a swapped list counts from the next call. m_produced is the
 * running count, and m_producedPub is its copy for positionFrames().
 */
#include "platform/audio/mixer_stream.h"

#include <cstring>

namespace sr::audioplat {

MixerStream::MixerStream(int rate, DWORD flags)
    : Channel(BASS_CTYPE_STREAM_MIXER, rate, 2, flags | BASS_SAMPLE_FLOAT) {}

bool MixerStream::mayBeAudible() const noexcept {
    if (state() != int(BASS_ACTIVE_PLAYING))
        return false;
    if (const InputList* list = inputs.load(std::memory_order_acquire))
        for (const InputPort* port : list->ports)
            if (port->channel()->mayBeAudible())
                return true;
    return false;
}

int MixerStream::produce(float* out, int frames) noexcept {
    std::memset(out, 0, sizeof(float) * std::size_t(frames) * 2);
    bool any = false;
    if (const InputList* list = inputs.load(std::memory_order_acquire)) {
        for (InputPort* port : list->ports) {
            Channel* ch = port->channel();
            if (ch->state() != int(BASS_ACTIVE_PLAYING))
                continue;
            any = true;
            port->mixInto(out, frames, 1.0f);
        }
    }
    // With no input playing, BASS_MIXER_NONSTOP decides: set, the silence counts as output; clear,
    // 0 is returned and the position stands still.
    if (!any && !(flags() & BASS_MIXER_NONSTOP))
        return 0;
    m_produced += frames;
    m_producedPub.store(m_produced, std::memory_order_release);
    return frames;
}

} // namespace sr::audioplat

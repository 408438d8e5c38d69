#include "platform/audio/record_stream.h"

#include <portaudio.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/jack/jack_clients.h"

namespace sr::audioplat {

RecordStream::RecordStream(int rate, int chans, DWORD flags, double fakeFrequency, double fakeAmplitude)
    : Channel(BASS_CTYPE_RECORD, rate, chans, flags | BASS_STREAM_DECODE), m_fake(true),
      m_fakeFrequency(fakeFrequency), m_fakeAmplitude(fakeAmplitude),
      m_ring(kRingFrames * std::size_t(this->chans())),
      m_callbackBuffer(std::size_t(kMaxBlock) * std::size_t(this->chans())) {}

RecordStream::~RecordStream() {
    // A stream that went inactive without ending itself lost its server: stopping or closing it would wait
    // for a callback that never comes.
    if (!m_stream || !(m_ended.load() || Pa_IsStreamActive(m_stream) == 1))
        return;
    // The audio library learns late that a JACK server went away, and its close of such a stream asserts
    // on the ports it can no longer unregister, which would end the program: only a server that answers
    // gets the close.
    if (m_onJack && !jackplat::serverAnswers())
        return;
    Pa_StopStream(m_stream);
    Pa_CloseStream(m_stream);
}

int RecordStream::openHardware(int portAudioIndex) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(portAudioIndex);
    if (!info)
        return BASS_ERROR_DEVICE;
    PaStreamParameters in{};
    in.device = portAudioIndex;
    in.channelCount = std::min(chans(), info->maxInputChannels);
    in.sampleFormat = paFloat32;
    in.suggestedLatency = info->defaultLowInputLatency;
    if (in.channelCount != chans())
        return BASS_ERROR_FORMAT;
    const PaHostApiInfo* api = Pa_GetHostApiInfo(info->hostApi);
    m_onJack = api && api->type == paJACK;
    auto cb = [](const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                 PaStreamCallbackFlags, void* user) { return captured(input, output, frames, user); };
    if (Pa_OpenStream(&m_stream, &in, nullptr, rate(), 256, paNoFlag, cb, this) != paNoError) {
        m_stream = nullptr;
        return BASS_ERROR_FORMAT;
    }
    if (Pa_StartStream(m_stream) != paNoError) {
        Pa_CloseStream(m_stream);
        m_stream = nullptr;
        return BASS_ERROR_START;
    }
    m_fake = false;
    return 0;
}

int RecordStream::captured(const void* input, void*, unsigned long frames, void* user) {
    auto* self = static_cast<RecordStream*>(user);
    const auto* src = static_cast<const float*>(input);
    const int ch = self->chans();
    if (!src)
        return paContinue;
    if (self->m_proc) {
        // A callback receives the recording in 16-bit samples, block by block.
        const std::size_t n = std::min<std::size_t>(frames, kMaxBlock);
        for (std::size_t i = 0; i < n * std::size_t(ch); ++i)
            self->m_callbackBuffer[i] = std::int16_t(std::lrint(std::clamp(src[i], -1.0f, 1.0f) * 32767.0f));
        if (!self->m_proc(self->handle(), self->m_callbackBuffer.data(), DWORD(n * std::size_t(ch) * 2),
                          self->m_user)) {
            self->m_ended.store(true);
            return paComplete;
        }
    }
    const std::uint64_t w = self->m_written.load(std::memory_order_relaxed);
    for (unsigned long i = 0; i < frames; ++i) {
        const std::size_t idx = std::size_t((w + i) % kRingFrames);
        std::memcpy(&self->m_ring[idx * std::size_t(ch)], src + i * std::size_t(ch),
                    sizeof(float) * std::size_t(ch));
    }
    self->m_written.store(w + frames, std::memory_order_release);
    return paContinue;
}

int RecordStream::produce(float* out, int frames) noexcept {
    const int ch = chans();
    if (m_fake) {
        // The fake capture device: a steady tone, made as it is pulled, so that tests are exact.
        for (int i = 0; i < frames; ++i) {
            const double v =
                m_fakeAmplitude * std::sin(2.0 * M_PI * m_fakeFrequency * double(m_read + i) / rate());
            for (int c = 0; c < ch; ++c)
                out[std::size_t(i) * ch + c] = float(v);
        }
        m_read += frames;
        m_readPub.store(m_read, std::memory_order_release);
        return frames;
    }
    const std::uint64_t w = m_written.load(std::memory_order_acquire);
    if (std::uint64_t(m_read) + kRingFrames < w)
        m_read = std::int64_t(w - kRingFrames / 2); // overrun: skip ahead
    const int n = int(std::min<std::uint64_t>(std::uint64_t(frames), w - std::uint64_t(m_read)));
    for (int i = 0; i < n; ++i) {
        const std::size_t idx = std::size_t((std::uint64_t(m_read) + std::uint64_t(i)) % kRingFrames);
        std::memcpy(out + std::size_t(i) * ch, &m_ring[idx * std::size_t(ch)],
                    sizeof(float) * std::size_t(ch));
    }
    m_read += n;
    m_readPub.store(m_read, std::memory_order_release);
    return n;
}

} // namespace sr::audioplat

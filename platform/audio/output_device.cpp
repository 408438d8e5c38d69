#include "platform/audio/output_device.h"

#include <portaudio.h>

#include <algorithm>
#include <cstring>

#include "platform/audio/bass_api.h"
#include "platform/audio/channel.h"
#include "platform/audio/engine.h"

namespace sr::audioplat {

namespace {
constexpr std::size_t kQueueFrames = 16384;
}

OutputDevice::OutputDevice(int number, int rate, std::string name)
    : m_number(number), m_rate(rate), m_name(std::move(name)), m_mix(std::size_t(kMaxBlock) * 2) {}

OutputDevice::~OutputDevice() {
    stopHardware();
    delete roots.load(); // retired with the device: no render cycle can reach it any more
}

void OutputDevice::stopHardware() {
    if (m_jack)
        m_jack->stop();
    if (!m_stream)
        return;
    // A stream whose server went away is left as it is: stopping or closing it waits for a callback that
    // never comes, and would freeze the program on its way out.
    if (Pa_IsStreamActive(m_stream) == 1) {
        Pa_StopStream(m_stream);
        Pa_CloseStream(m_stream);
    }
    m_stream = nullptr;
}

bool OutputDevice::failed() const noexcept {
    if (m_jack)
        return m_jack->lost();
    return isHardware() && (!m_stream || Pa_IsStreamActive(m_stream) != 1);
}

void OutputDevice::startCapture(const std::string& folder) {
    std::string safe;
    for (char c : m_name)
        safe += (std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    auto cap = std::make_unique<WavCapture>(
        folder + "/output-" + std::to_string(m_number) + "-" + safe + ".wav", m_rate);
    if (cap->ok())
        m_capture = std::move(cap);
}

int OutputDevice::reopenHardware() {
    if (!failed())
        return 0;
    if (m_jack) // its watch opens it again once the server is back; the caller must not wait for that
        return BASS_ERROR_START;
    // Closing a stream whose server went away waits for a callback that never comes: it is dropped.
    m_stream = nullptr;
    return openHardware(m_portAudioIndex);
}

int OutputDevice::openJack(const std::string& device) {
    if (m_queue.empty())
        m_queue.assign(kQueueFrames * 2, 0.0f);
    auto jack = std::make_unique<JackOutput>(device, &OutputDevice::fill, this);
    if (const int rc = jack->open(); rc != 0)
        return rc;
    m_rate = jack->rate();
    m_jack = std::move(jack);
    return 0;
}

int OutputDevice::openHardware(int portAudioIndex) {
    m_portAudioIndex = portAudioIndex;
    if (m_queue.empty())
        m_queue.assign(kQueueFrames * 2, 0.0f);
    PaStreamParameters out{};
    out.device = portAudioIndex;
    out.channelCount = 2;
    out.sampleFormat = paFloat32;
    const PaDeviceInfo* info = Pa_GetDeviceInfo(portAudioIndex);
    if (!info)
        return BASS_ERROR_DEVICE;
    out.suggestedLatency = info->defaultLowOutputLatency;
    auto open = [&](int rate) {
        return Pa_OpenStream(
            &m_stream, nullptr, &out, rate, 256, paNoFlag,
            [](const void*, void* o, unsigned long frames, const PaStreamCallbackTimeInfo*,
               PaStreamCallbackFlags status, void* user) {
                if (status & paOutputUnderflow)
                    Engine::instance().latePeriods.fetch_add(1, std::memory_order_relaxed);
                OutputDevice::fill(user, static_cast<float*>(o), int(frames));
                return int(paContinue);
            },
            this);
    };
    PaError err = open(m_rate);
    // A device that takes only its own rate (a JACK server runs at one) is opened at that rate; the
    // graph's inputs are resampled to the device, as for any channel of another rate.
    const int own = int(info->defaultSampleRate);
    if (err != paNoError && own > 0 && own != m_rate) {
        m_stream = nullptr;
        err = open(own);
        if (err == paNoError)
            m_rate = own;
    }
    if (err != paNoError) {
        m_stream = nullptr;
        return err == paInvalidSampleRate ? BASS_ERROR_FORMAT : BASS_ERROR_DRIVER;
    }
    if (Pa_StartStream(m_stream) != paNoError) {
        Pa_CloseStream(m_stream);
        m_stream = nullptr;
        return BASS_ERROR_DRIVER;
    }
    return 0;
}

void OutputDevice::fill(void* user, float* dst, int frames) noexcept {
    auto* self = static_cast<OutputDevice*>(user);
    if (Engine::instance().driveFromDevice(self, dst, frames))
        return;
    const std::uint64_t r = self->m_queueRead.load(std::memory_order_relaxed);
    const std::uint64_t w = self->m_queueWrite.load(std::memory_order_acquire);
    const std::uint64_t avail = w - r;
    const std::uint64_t n = std::min<std::uint64_t>(avail, std::uint64_t(frames));
    for (std::uint64_t i = 0; i < n; ++i) {
        const std::size_t idx = std::size_t((r + i) % kQueueFrames);
        dst[2 * i] = self->m_queue[idx * 2];
        dst[2 * i + 1] = self->m_queue[idx * 2 + 1];
    }
    std::memset(dst + 2 * n, 0, sizeof(float) * 2 * (std::uint64_t(frames) - n));
    self->m_queueRead.store(r + n, std::memory_order_release);
}

int OutputDevice::framesFor(double seconds) noexcept {
    m_fraction += seconds * m_rate;
    const int n = int(m_fraction);
    m_fraction -= n;
    return n;
}

void OutputDevice::skip(int frames) noexcept {
    if (!m_capture || frames <= 0)
        return;
    std::memset(m_mix.data(), 0, sizeof(float) * std::size_t(std::min(frames, kMaxBlock)) * 2);
    for (int done = 0; done < frames;) {
        const int n = std::min(frames - done, kMaxBlock);
        m_capture->write(m_mix.data(), n);
        done += n;
    }
}

void OutputDevice::render(int frames, float gain, float* out) noexcept {
    for (int done = 0; done < frames;) {
        const int n = std::min(frames - done, kMaxBlock);
        float* mix = out ? out + std::size_t(done) * 2 : m_mix.data();
        std::memset(mix, 0, sizeof(float) * std::size_t(n) * 2);
        if (const PortList* list = roots.load(std::memory_order_acquire)) {
            for (InputPort* port : list->ports) {
                if (port->channel()->state() != int(BASS_ACTIVE_PLAYING))
                    continue;
                port->mixInto(mix, n, gain);
            }
        }
        if (m_capture)
            m_capture->write(mix, n);
        if (keepCapture.load(std::memory_order_relaxed))
            captured.insert(captured.end(), mix, mix + std::size_t(n) * 2);
        // A lost JACK output takes nothing meanwhile: what it would play once back is long past.
        if (isHardware() && !out && !(m_jack && m_jack->lost())) {
            const std::uint64_t w = m_queueWrite.load(std::memory_order_relaxed);
            const std::uint64_t r = m_queueRead.load(std::memory_order_acquire);
            if (w - r + std::uint64_t(n) <= kQueueFrames / 2) { // a queue that runs full drops this block
                for (int i = 0; i < n; ++i) {
                    const std::size_t idx = std::size_t((w + std::uint64_t(i)) % kQueueFrames);
                    m_queue[idx * 2] = mix[2 * i];
                    m_queue[idx * 2 + 1] = mix[2 * i + 1];
                }
                m_queueWrite.store(w + std::uint64_t(n), std::memory_order_release);
            }
        }
        done += n;
    }
}

} // namespace sr::audioplat

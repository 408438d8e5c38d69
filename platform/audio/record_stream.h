// A recording channel: frames captured by a PortAudio input stream (or made by the fake capture device
// of the tests) and pulled by whatever reads the channel, typically a tempo stream in a mixer.
#pragma once

#include <atomic>
#include <vector>

#include "platform/audio/channel.h"

typedef void PaStream;

namespace sr::audioplat {

class RecordStream final : public Channel {
public:
    // portAudioIndex < 0: the fake capture device, a sine of the given frequency and amplitude.
    RecordStream(int rate, int chans, DWORD flags, double fakeFrequency, double fakeAmplitude);
    ~RecordStream() override;
    // UI thread. Returns a BASS error code or 0.
    int openHardware(int portAudioIndex);
    void setCallback(RECORDPROC* proc, void* user) noexcept {
        m_proc = proc;
        m_user = user;
    }

    std::int64_t positionFrames() const noexcept override {
        return m_readPub.load(std::memory_order_acquire);
    }
    int setPositionFrames(std::int64_t) noexcept override { return BASS_ERROR_NOTAVAIL; }
    std::int64_t lengthFrames() const noexcept override { return -1; }

protected:
    int produce(float* out, int frames) noexcept SR_RENDER_THREAD override;
    std::int64_t nextFrame() const noexcept override { return m_read; }
    bool sourceEnded() const noexcept override { return false; }

private:
    static int captured(const void* in, void* out, unsigned long frames, void* user);
    static constexpr std::size_t kRingFrames = 32768;

    bool m_fake;
    double m_fakeFrequency;
    double m_fakeAmplitude;
    PaStream* m_stream = nullptr;
    bool m_onJack = false; // the stream is a client of a JACK server
    RECORDPROC* m_proc = nullptr;
    void* m_user = nullptr;
    std::vector<float> m_ring;
    std::vector<std::int16_t> m_callbackBuffer;
    std::atomic<std::uint64_t> m_written{0};
    std::int64_t m_read = 0;
    std::atomic<std::int64_t> m_readPub{0};
    std::atomic<bool> m_ended{false}; // the callback ended the stream itself
};

} // namespace sr::audioplat

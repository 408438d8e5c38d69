// An initialised output device: the playable channels created on it, summed at the device's rate and
// handed to its sink (PortAudio, or nothing for the silent device and the null output), plus the
// optional WAV capture and the in-memory capture of the manual-clock test seam.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/input_port.h"
#include "platform/audio/wav_capture.h"
#include "platform/sync/lock.h"

typedef void PaStream;

namespace sr::audioplat {

class OutputDevice {
public:
    OutputDevice(int number, int rate, std::string name);
    ~OutputDevice();

    int number() const noexcept { return m_number; }
    int rate() const noexcept { return m_rate; }
    const std::string& name() const noexcept { return m_name; }

    // UI thread: open the PortAudio stream of a hardware device, at the rate asked or, when the device
    // refuses that, at the device's own (rate() tells which). Returns a BASS error code or 0.
    int openHardware(int portAudioIndex);
    bool isHardware() const noexcept { return m_portAudioIndex >= 0; }
    // UI thread: a failed hardware stream is left behind and the device opened again on its server (back
    // or not). Returns a BASS error code or 0.
    int reopenHardware();
    // UI thread: the hardware stream ended without being stopped (its server or card went away), or did
    // not open again after that.
    bool failed() const noexcept;
    // UI thread: stop and close the hardware stream; returns once its callback cannot run any more.
    void stopHardware();
    void startCapture(const std::string& folder);

    struct PortList {
        std::vector<InputPort*> ports;
    };
    std::atomic<const PortList*> roots{nullptr};
    std::vector<std::unique_ptr<InputPort>> ownedPorts; // UI thread

    // Render thread: render `frames` frames of this device. With `out` (a hardware callback buffer) the
    // result goes there, otherwise into the device's own queue for its callback.
    void render(int frames, float gain, float* out) noexcept SR_RENDER_THREAD;
    // Render thread: `frames` frames of silence pass without rendering the graph (only the captures see
    // them).
    void skip(int frames) noexcept SR_RENDER_THREAD;
    // Fractional frame accounting for cycles given in seconds.
    int framesFor(double seconds) noexcept;

    // Test seam (manual clock): keep everything rendered.
    std::atomic<bool> keepCapture{false};
    std::vector<float> captured;

private:
    static int callback(const void* in, void* out, unsigned long frames, const void* timeInfo,
                        unsigned long status, void* user);

    int m_number;
    int m_rate;
    std::string m_name;
    double m_fraction = 0;
    std::vector<float> m_mix;
    std::unique_ptr<WavCapture> m_capture;

    PaStream* m_stream = nullptr;
    int m_portAudioIndex = -1;
    std::vector<float> m_queue;
    std::atomic<std::uint64_t> m_queueWrite{0};
    std::atomic<std::uint64_t> m_queueRead{0};
};

} // namespace sr::audioplat

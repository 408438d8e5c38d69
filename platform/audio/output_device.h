// An initialised output device: the playable channels created on it, summed at the device's rate and
// handed to its sink (a JACK server through a client of our own, PortAudio for the other hosts, or nothing
// for the silent device and the null output), plus the optional WAV capture and the in-memory capture of
// the manual-clock test seam.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/input_port.h"
#include "platform/audio/jack_output.h"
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
    // UI thread: open the output on the JACK server, joined to the playback ports of its client `device`,
    // at the server's rate. Returns a BASS error code or 0.
    int openJack(const std::string& device);
    bool isHardware() const noexcept { return m_portAudioIndex >= 0 || m_jack; }
    // UI thread: a failed PortAudio stream is left behind and the device opened again on its server (back
    // or not). An output on JACK is opened again by its own watch. Returns a BASS error code or 0.
    int reopenHardware();
    // UI thread: the hardware stream ended without being stopped (its server or card went away), or did
    // not open again after that.
    bool failed() const noexcept;
    // UI thread: how often the JACK server shut this output down (0 for other devices).
    unsigned losses() const noexcept { return m_jack ? m_jack->losses() : 0; }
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
    // The sink's thread: a period of the first hardware device drives the graph, any other's reads the queue.
    static void fill(void* self, float* out, int frames) noexcept;

    int m_number;
    int m_rate;
    std::string m_name;
    double m_fraction = 0;
    std::vector<float> m_mix;
    std::unique_ptr<WavCapture> m_capture;

    PaStream* m_stream = nullptr;
    int m_portAudioIndex = -1;
    std::unique_ptr<JackOutput> m_jack;
    std::vector<float> m_queue;
    std::atomic<std::uint64_t> m_queueWrite{0};
    std::atomic<std::uint64_t> m_queueRead{0};
};

} // namespace sr::audioplat

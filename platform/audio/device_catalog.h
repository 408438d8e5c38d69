// The output and recording devices offered to the program. Output device 0 is the silent device; 1 and
// on are PortAudio's output devices (those of its JACK host played through a client of our own), or a
// null output that consumes frames in real time when there is no sound hardware (or hardware is switched
// off for tests).
#pragma once

#include <string>
#include <vector>

namespace sr::audioplat {

struct DeviceEntry {
    std::string name;
    std::string driver;
    int portAudioIndex = -1; // -1: null output (or fake capture)
    bool isDefault = false;
    int defaultRate = 44100;
    int maxChannels = 2;
    bool onJack = false; // a JACK client's ports: `name` is the client's
};

class DeviceCatalog {
public:
    static DeviceCatalog& instance();
    // UI thread. Lists are built on first use.
    const std::vector<DeviceEntry>& outputs();
    const std::vector<DeviceEntry>& inputs();
    bool hardwareEnabled() const noexcept { return m_hardware; }
    void setHardwareEnabled(bool on); // before first use
    bool portAudioReady() const noexcept { return m_paReady; }

private:
    DeviceCatalog();
    void build();
    bool m_built = false;
    bool m_hardware = true;
    bool m_paReady = false;
    std::vector<DeviceEntry> m_outputs;
    std::vector<DeviceEntry> m_inputs;
};

} // namespace sr::audioplat

#pragma once
// The backends under the MIDI functions: a list of input and output devices by stable name, and ports
// opened by position in that list. Internal to platform/midi.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sr::midiplat {

// Where an open input delivers. Called on the backend's thread.
class InputSink {
public:
    virtual ~InputSink() = default;
    // False when the input is not started (the message is not delivered).
    virtual bool onShort(std::uint32_t packed) noexcept = 0;
    virtual bool onLong(const std::uint8_t* data, std::size_t size) noexcept = 0;
};

// An open input: destroying it closes it, after which the sink is never called again.
class InputPort {
public:
    virtual ~InputPort() = default;
    // False once the device it was opened on went away, also when one of its name came back since.
    virtual bool connected() const = 0;
};

class OutputPort {
public:
    virtual ~OutputPort() = default;
    virtual bool connected() const = 0;
    // False when the device is gone.
    virtual bool sendShort(std::uint32_t packed) = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual std::vector<std::string> inputNames() = 0;
    virtual std::vector<std::string> outputNames() = 0;
    // Null when the device cannot be opened.
    virtual std::unique_ptr<InputPort> openInput(std::size_t index, InputSink* sink) = 0;
    virtual std::unique_ptr<OutputPort> openOutput(std::size_t index) = 0;
};

// The backend in use (chosen at the first call).
Backend& backend();
// "alsa": RtMidi on the ALSA sequencer; "jack": the JACK server's MIDI ports (makeJackBackend).
std::unique_ptr<Backend> makeRtMidiBackend(const std::string& api);
std::unique_ptr<Backend> makeJackBackend();
// Both: the ALSA sequencer's ports, then the JACK server's.
std::unique_ptr<Backend> makeMachineBackend();
std::unique_ptr<Backend> makeLoopbackBackend();

// A port name without the sequencer's trailing "client:port" numbers, cut to 31 bytes on a character
// boundary.
std::string stableDeviceName(const std::string& portName);

// Test seam: midiInPrepareHeader fails while this is above 0 (and counts it down).
bool takeBufferFailure();
void setBufferFailures(int count);

// A JACK port name as a device name: the server numbers a second client of the same name ("Pad-01"), as
// it does for a controller's input and output opened as two clients, so the number is dropped and both
// directions list under one name.
std::string jackDeviceName(const std::string& portName);

// The number of bytes a short message with this status byte has (1 to 3).
std::size_t shortMessageLength(std::uint8_t status);

} // namespace sr::midiplat

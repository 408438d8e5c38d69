#pragma once
// The one MIDI input (the controller) and the two output ports (the LED port, named like the input, and
// the fixed port other software follows); the device lists; MIDIOut, the only way anything is sent.
//
// Thread contract: user-interface thread only; the input's callback (midi_in_ring.h) runs on the
// driver's thread.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/midi/midi_api.h"

namespace sr::midi {

struct MidiContext;

struct MidiPorts {
    midiplat::HMIDIIN MidiInHandle = 0;
    midiplat::HMIDIOUT MidiOutHandle = 0;      // the LED port
    midiplat::HMIDIOUT MidiOutFixedHandle = 0; // the fixed port
    // Long-data buffers queued at every opening of the input (system-exclusive data is read by no one).
    std::array<midiplat::MIDIHDR, 31> MidiInBuffers{};
    std::array<std::array<char, 100>, 31> MidiInBufferData{};
};

class MidiInRing;
struct MidiContext;

// Sends a six-digit message to the port whose handle is `port`: nothing while the port is the fixed port
// of `midi` and MIDIOutFixedEnabled is 0, or its LED port and MIDIEnabled is 0; nothing for a text that
// is empty or not six characters long; a six-character text that is not a valid message (hex digits,
// status 80 to FF, data below 80) is logged once and not sent.
void MIDIOut(const MidiContext& midi, const std::string& text, std::int32_t port);

// The device names in id order (the mapper first for outputs, when the platform has one).
struct DeviceEntry {
    std::string name;
    std::int32_t id = 0; // -1 = the MIDI mapper
};
std::vector<DeviceEntry> ListMidiOutDevices();
std::vector<DeviceEntry> ListMidiInDevices();

// Closes the input, opens device `id` with MidiInCallback storing into `ring`, queues the buffers and
// empties the ring. A failure leaves the input closed, silently.
void OpenMidiInDevice(const MidiContext& midi, std::int32_t id);
void CloseMidiInDevice(MidiPorts& ports);
// `port` is one of the two output handles of `midi`'s ports; `id` -1 = the mapper. Failures show the
// platform's error text. Either way the engine is told the LED port's handle.
void OpenMidiOutDevice(const MidiContext& midi, std::int32_t id, midiplat::HMIDIOUT& port);
void CloseMidiOutDevice(const MidiContext& midi, midiplat::HMIDIOUT& port);

} // namespace sr::midi

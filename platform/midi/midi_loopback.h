#pragma once
// The in-process MIDI loopback: named devices that a test adds and removes while the program runs
// ("plugged in", "unplugged"), input messages injected from any thread (the injecting thread plays the
// driver's thread), and a record of every short message sent to each output device.
#include <cstdint>
#include <string>
#include <vector>

namespace sr::midiplat::testing {

// Switches the MIDI functions to the loopback (true) or back to the environment's backend. Closes
// nothing: call it before opening devices.
void UseLoopbackBackend(bool on);

// Devices keep the order they were added in. A name may be an input, an output or both.
void AddInput(const std::string& name);
void AddOutput(const std::string& name);
void AddDevice(const std::string& name); // input and output of the same name (a controller)
// Unplugs every device of that name: an open input receives nothing more, sends to an open output fail,
// and both count as no longer connected, also once the name is added again.
void Remove(const std::string& name);
// Removes every device and forgets every record.
void Reset();

// Delivers a short message (status in bits 0-7) to the started input of that name. Any thread. False
// when no such input is open and started.
bool Inject(const std::string& inputName, std::uint32_t packed);
bool InjectLong(const std::string& inputName, const std::vector<std::uint8_t>& bytes);
bool InputOpen(const std::string& inputName);

// The short messages sent to an output device since the last Take/Reset, oldest first.
std::vector<std::uint32_t> Sent(const std::string& outputName);
std::vector<std::uint32_t> TakeSent(const std::string& outputName);
bool OutputOpen(const std::string& outputName);

// The next opening of a device of that name fails (once).
void FailNextOpen(const std::string& name);
// The next `count` midiInPrepareHeader calls fail (whatever the backend).
void FailNextBufferPreparations(int count);

} // namespace sr::midiplat::testing

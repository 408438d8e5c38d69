#pragma once
// Device supervision: the 2-second tick TimerMIDIDevices keeps the chosen input device, the output of
// the same name (the LED port) and the fixed port open across unplugging and plugging in, and starts
// and stops the dispatcher TimerMIDI. A port whose device went away (also one back already under its
// name) is closed at the next tick and the device opened again by name, the LED port with the whole
// LED picture. A pass runs in full only when the number of devices changed, MIDIReopen is 1 or a device
// is to be opened again. User-interface thread only.
#include <cstdint>
#include <string>

namespace sr::ui {
class Timer;
}

namespace sr::midi {

struct SupervisionState {
    std::uint8_t MIDIReopen = 0; // set by the settings dialog: force a full pass
    std::uint8_t MIDIInOpen = 0; // 1 when SetMIDIDevice left the input open
    std::uint8_t MIDIInLost = 0; // 1 while the open controller is gone (until it is open again)
    // 1 while the open fixed port's device is gone: only such a port is opened again with the device
    // count unchanged, not one the user closed in the settings dialog.
    std::uint8_t MIDIOutFixedLost = 0;
    std::string MIDIDeviceCaption, MIDIOutFixedCaption;
    std::int16_t LedPortDeviceId = -100; // -100: none
};

struct MidiContext;

// The main window's timers: TimerMIDI (10 ms, the dispatcher) and TimerMIDIDevices (2 s), both off
// until started. Created on first use; they tick once BindMidiTimers handed them MIDI control's objects.
ui::Timer& TimerMIDI();
ui::Timer& TimerMIDIDevices();
// The timers' ticks and the dispatcher's wake-up run on `midi` from now on (the assembly, a test).
void BindMidiTimers(const MidiContext& midi);

void TimerMIDIDevices_Timer(const MidiContext& midi);
void SetMIDIDevice(const MidiContext& midi);
void SetMIDIOutFixedDevice(const MidiContext& midi);

} // namespace sr::midi

#pragma once
// The dispatcher: the main window's 10 ms tick TimerMIDI drains the input ring while messages come (and
// rests while none does) and handles every short message in arrival order, feeding the open learn dialog in
// learn mode and otherwise acting on the bindings (palette up/down with the hold to the first/last palette,
// the scroll encoder, the play-mode toggles, STOP ALL, talk-over, the microphone, the two faders, jingle
// presses and releases), with the LED and fixed-port echoes. User-interface thread only.
#include <cstdint>

#include "platform/midi/midi_api.h"

namespace sr::midi {

struct MidiContext;

// The dispatcher's own state, kept in MidiControlState.
struct DispatcherState {
    // The palette press waiting at the head of the ring for the list, already lit.
    struct Waiting {
        std::uint32_t at = ~0u;
        midiplat::DWORD_PTR message = 0, stamp = 0;
        bool operator==(const Waiting&) const = default;
    };
    Waiting waiting;
    bool ticking = false; // a tick runs (a handler pumped events)
};

// The full scale of the auto-mix-time fader (AutoMixTimeMax).
inline constexpr int kAutoMixTimeMax = 5000;

// The drain's pace while messages come.
inline constexpr int kDrainMs = 10;

// One tick. A tick that finds nothing to read puts the timer to rest (interval 0) until WakeTimerMIDI.
// The read position moves past a message before it is handled, so a message whose handling
// fails is dropped, not handled again; the one exception is a palette press while the palette list is
// disabled, which waits in the ring (its pressed LED and note-on sent once, when it first comes). A tick that
// starts while another is running (a handler pumped events) returns at once.
void TimerMIDI_Timer(const MidiContext& midi);
// The input callback's wake-up: the timer at its pace again, and a tick at once while it is enabled.
void WakeTimerMIDI(const MidiContext& midi);

// The press velocity for a velocity setting (1 to 128: sensitivity; 129 to 255: sensitivity + 128,
// limited; 0: the value unchanged) and a received value, rounded half to even and held within 0 to 127.
std::int16_t ScaleVelocity(std::uint8_t setting, int value);
// The main volume in percent (0 to 100) for a fader value.
int MainVolumeFromFader(int value, bool reverse);
// The auto-mix time in ms for a fader value: to the nearest 50 ms (ties to the multiple of 100), at least 1.
int AutoMixTimeFromFader(int value, bool reverse);

} // namespace sr::midi

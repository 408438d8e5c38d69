#pragma once
// LED feedback on the controller's port and the fixed port's note table: one note per jingle slot
// (00 to 77) and per main control (78 to 7F), on the channel and with the velocity of the settings.
// User-interface thread only.
#include <array>
#include <string>

#include "audio/jingle_slot.h"

namespace sr::config {
struct Settings;
}

namespace sr::midi {

struct FixedMessages {
    std::array<std::string, audio::kSlotCount> MIDIOutFixedNoteOn{}, MIDIOutFixedNoteOff{};
    std::string MIDIOutFixedTalkOverOn, MIDIOutFixedTalkOverOff, MIDIOutFixedMicOn, MIDIOutFixedMicOff;
    std::string MIDIOutFixedPaletteUpOn, MIDIOutFixedPaletteUpOff, MIDIOutFixedPaletteDownOn,
        MIDIOutFixedPaletteDownOff;
    std::string MIDIOutFixedAutoRepeatOn, MIDIOutFixedAutoRepeatOff, MIDIOutFixedTouchPlayOn,
        MIDIOutFixedTouchPlayOff;
    std::string MIDIOutFixedAutoMixOn, MIDIOutFixedAutoMixOff, MIDIOutFixedStopAllOn, MIDIOutFixedStopAllOff;
};

struct MidiContext;

// Rebuilds every fixed-port text from MIDIOutFixedChanHex and MIDIOutFixedVelHex.
void LoadMIDIOutFixeddatas(FixedMessages& fixed, const config::Settings& settings);

// Resends every LED message of the present state to the LED port, the reset message first when asked.
void MIDIOutRefresh(const MidiContext& midi, bool withReset);

// Sends the state LED of every play-mode toggle ("ckAutoRep", "ckTouch", "ckAutoMix") except `leaveOut`.
void PlayModesTogglesMIDIOut(const MidiContext& midi, const std::string& leaveOut);

} // namespace sr::midi

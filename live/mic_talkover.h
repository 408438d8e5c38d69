#pragma once
// The presenter's microphone: the momentary push (btMicPush) that opens it and ducks the programme while
// held, and the talk-over latch (btMicTO) that keeps both after the push is released. Levels are slides of
// the player splits (the programme) and the input splits (the microphone) into both output mixers; each
// change of state goes to the controller's LEDs and the fixed MIDI port.
//
// Thread contract: user-interface thread only (the buttons, the MIDI dispatcher's timer, TimerTOrelease).
#include <cstdint>
#include <string>

#include "live/live_context.h"
#include "platform/ui/timer.h"

namespace sr::config {
struct Settings;
}

namespace sr::live {

// What the microphone needs of the MIDI subsystem; the program implements it.
class MicLinks {
public:
    virtual ~MicLinks() = default;
    // A feedback text by its variable name ("OutMicONPressed", "MIDIOutFixedTalkOverOn", ...).
    virtual std::string midiText(const std::string& name) = 0;
    // Whether the control ("btMicPush", "btMicTO") already has a learned press message.
    virtual bool hasLearnedPress(const std::string& control) = 0;
    // The button menu showing "MIDI control" alone, checked when `checked`.
    virtual void openMidiMenu(bool checked) = 0;
};

// The push and talk-over flags, TimerTOrelease (AttachMicButtons binds it), the MIDI side the buttons
// reach and the other subsystems' state they read (the splits, the buttons' off face, the ports). app/
// builds the program's one, on the user-interface thread, with its links, and hands it to the buttons,
// MIDI's actions and the devices window.
struct MicState {
    MicState(MicLinks& micLinks, const LiveContext& liveContext) : links(micLinks), context(liveContext) {}
    std::uint8_t MicPushed = 0;
    std::uint8_t TalkOverOn = 0;
    // One shot: restores the outputs unless the push is held (started when the live input is switched off).
    ui::Timer TimerTOrelease{nullptr, 1000, false};
    MicLinks& links;
    LiveContext context;
};

// Each changes `mic` and reads the push's levels, the fade speeds and the buttons' colours from `settings`
// (the player's, app/'s one object) as it runs.
void MicPush(MicState& mic, const config::Settings& settings);
void MicRelease(MicState& mic, const config::Settings& settings);
void TalkOverTog(MicState& mic, const config::Settings& settings);

// The buttons' mouse events on the grid's window, and mic's TimerTOrelease; call once it exists. They act
// on `mic` and read `settings`.
void AttachMicButtons(MicState& mic, const config::Settings& settings);
void btMicPush_MouseDown(MicState& mic, const config::Settings& settings, int button);
void btMicPush_MouseUp(MicState& mic, const config::Settings& settings);
void btMicTO_MouseDown(MicState& mic, const config::Settings& settings, int button);

} // namespace sr::live

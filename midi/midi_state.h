#pragma once
// MIDI control's state besides the binding tables and the input ring: the ports, the device supervision,
// the settings dialog's device choices, the fixed port's messages, the learn state and the dispatcher's
// own. app/ builds the program's one; tests make a fresh one each. MIDI control's procedures are handed
// it (MidiContext) by their callers and find nothing themselves.
//
// Thread contract: user-interface thread only; built before any port opens.
#include <array>

#include "audio/engine_links.h"
#include "audio/jingle_slot.h"
#include "midi/midi_actions.h"
#include "midi/midi_bindings.h"
#include "midi/midi_device_choices.h"
#include "midi/midi_devices.h"
#include "midi/midi_dispatcher.h"
#include "midi/midi_feedback.h"
#include "midi/midi_in_ring.h"
#include "midi/midi_learn.h"
#include "midi/midi_supervision.h"

namespace sr::config {
struct Settings;
}

namespace sr::midi {

struct MidiControlState {
    MidiPorts ports;
    SupervisionState supervision;
    DeviceChoices choices;
    FixedMessages fixed;
    LearnState learn;
    DispatcherState dispatcher;
};

// What MIDI control's procedures read and change: the objects app/ built, handed in by their caller (the
// assembly and the wiring, the timers' ticks bound to it, a window's handler through what the assembly
// handed that window, a test).
struct MidiContext {
    MidiTables& tables;
    MidiControlState& control;
    MidiInRing& ring;
    MidiActions& actions; // what it drives on the windows
    // The player's settings, app/'s one object: the device names, which ports are enabled, the grid's
    // size, the touch mode and what the faders set. Read at each use, so a change in the settings
    // window acts at once.
    config::Settings& settings;
    // The engine's shared values (the learn flag, the LED port and the slot LED messages it sends) and
    // its slot table, whose play streams tell which LED message a slot's button shows.
    audio::EngineState& engine;
    const std::array<audio::JingleSlot, audio::kSlotCount>& jingles;
    // The engine's device graph, whose main output mixer the main-volume fader slides.
    const audio::AudioGraph& graph;
};

} // namespace sr::midi

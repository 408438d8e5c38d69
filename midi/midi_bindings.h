#pragma once
// The binding tables of the open controller and their MIDI.ini section: what each message does (input
// tables) and which message lights each LED (output tables).
//
// A binding field holds a message text or nothing (unbound; the file form of unbound is "0"). Press and
// fader fields are four-digit short forms, release and scroll fields whole six-digit messages; anything
// else read from the file counts as unbound (input) or empty (output) and is logged once.
//
// Thread contract: user-interface thread only.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/jingle_slot.h"
#include "core/cimpulse.h"
#include "midi/midi_log.h"

namespace sr::config {
struct Settings;
struct RunState;
} // namespace sr::config
namespace sr::audio {
struct EngineState;
}

namespace sr::midi {

inline constexpr std::uint8_t kVelocityUnbound = 255;

struct InBindings {
    std::array<std::string, audio::kSlotCount> JinglePress{}, JingleRelease{};
    std::array<std::uint8_t, audio::kSlotCount> JingleVelocity{};
    std::string InPaletteUpPress, InPaletteUpRelease, InPaletteDownPress, InPaletteDownRelease;
    std::string InPaletteScrollClockwise, InPaletteScrollAntiClockwise;
    std::string InMainVolume, InAutoMixTime;
    std::uint8_t InMainVolumeReverse = 0, InAutoMixTimeReverse = 0;
    std::string InAutoRepeatPress, InAutoRepeatRelease, TouchPlayPress, TouchPlayRelease;
    std::string InAutoMixPress, InAutoMixRelease, InStopAllPress, InStopAllRelease;
    std::string InTalkOverPress, InTalkOverRelease, InMicONPress, InMicONRelease;
    InBindings() { JingleVelocity.fill(kVelocityUnbound); }
};

struct OutMessages {
    std::string OutReset;
    std::array<std::string, audio::kSlotCount> OutJingleDown{}, OutJingleAvail{}, OutJingleUnAvail{},
        OutJinglePlay{};
    std::string OutPaletteUpPressed, OutPaletteUpIdle, OutPaletteDownPressed, OutPaletteDownIdle;
    std::string OutStopAllPressed, OutStopAllIdle;
    std::string OutTalkOverPressed, OutTalkOverIdle, OutTalkOverOn;
    std::string OutMicONPressed, OutMicONIdle, OutMicONOn, OutMicONSpare;
    std::string OutAutoRepeatPressed, OutAutoRepeatOff, OutAutoRepeatOn;
    std::string OutTouchPlayPressed, OutTouchPlayOff, OutTouchPlayOn;
    std::string OutAutoMixPressed, OutAutoMixMode0, OutAutoMixMode1, OutAutoMixMode2;
};

// The binding tables of the open controller. The program owns them and hands them over at assembly; a test
// installs a fresh object of its own.
struct MidiTables {
    InBindings in;
    OutMessages out;
    // MIDI.ini, its current section the device last loaded; MidiFile binds it to the path start-up
    // recorded in `run` (app/ points it at the program's run state).
    cImpulse MIDIini;
    const config::RunState* run = nullptr;
    // What the file and the sends of its messages got wrong, logged once a run.
    MidiFaultLog faults;
};
cImpulse& MidiFile(MidiTables& tables);

// Built by the assembly, which hands them on in MidiContext.

class MidiActions;
struct MidiContext;

// True for a field that matches messages (not empty, not "0").
inline bool Bound(const std::string& field) {
    return !field.empty() && field != "0";
}

// The last slot whose keys are read and written: 95 + 2 x JinglesCols.
int LastBindingSlot(const config::Settings& settings);

// Opens the input named MIDIDevice (first exact match in the input list), starts it and loads its
// section. A device not listed is neither opened nor loaded.
void LoadMIDI(const MidiContext& midi);
// Makes `section` current in the tables' MIDIini; clears every table, then fills them from the section.
void LoadMIDIdatas(MidiTables& tables, audio::EngineState& engine, const std::string& section,
                   const config::Settings& settings);
// Lists the sections of MIDI.ini (an empty entry first) in the preset list `actions` shows; a file under
// 10 bytes leaves the list as it is.
void LoadMIDIPresets(MidiTables& tables, MidiActions& actions);
// Writes the input keys of `section` from the input tables, then LoadMIDIPresets.
void CloseFileMIDI(MidiTables& tables, const std::string& section, MidiActions& actions,
                   const config::Settings& settings);
// Writes the output keys of the tables' MIDIini's current section from the output tables (a message that is
// not valid is cleared in the table and stored empty).
void CloseFileMIDIOut(MidiTables& tables, audio::EngineState& engine, const config::Settings& settings);
// Finds the binding stored in `section` whose press and release fields equal `press` and `release`,
// unbinds it in memory and in the file and returns its display name (the captions `actions` gives); ""
// when none (or both unbound).
std::string MIDIassignedTo(MidiTables& tables, const std::string& section, const std::string& press,
                           const std::string& release, MidiActions& actions,
                           const config::Settings& settings);

// Everything unbound and empty (before a section is read).
void ClearBindings(MidiTables& tables);

// The engine's copies of the avail and unavail LED messages (it sends them when it opens a slot).
void PublishSlotLeds(audio::EngineState& engine, const OutMessages& out);

} // namespace sr::midi

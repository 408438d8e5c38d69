#pragma once
// Fresh MIDI binding tables for a test (everything unbound and empty), installed for its lifetime over the
// ones before. Header only: tests that link midi/ include it.
#include "midi/midi_bindings.h"

namespace sr::testing {

struct FreshMidiTables : midi::MidiTables {
    FreshMidiTables() : m_before(midi::InstalledMidiTables()) { midi::InstallMidiTables(this); }
    ~FreshMidiTables() {
        if (midi::InstalledMidiTables() == this)
            midi::InstallMidiTables(m_before);
    }
    FreshMidiTables(const FreshMidiTables&) = delete;
    FreshMidiTables& operator=(const FreshMidiTables&) = delete;

private:
    midi::MidiTables* m_before;
};

} // namespace sr::testing

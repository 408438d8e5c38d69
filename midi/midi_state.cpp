/*
 * Keeps one shared pointer to the installed state, null until set; nothing here owns or frees it.
 */
#include "midi/midi_state.h"

namespace sr::midi {
namespace {

MidiControlState* g_state = nullptr;

} // namespace

void InstallMidiControlState(MidiControlState* state) {
    g_state = state;
}
MidiControlState* InstalledMidiControlState() {
    return g_state;
}

} // namespace sr::midi

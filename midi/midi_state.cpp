#include "midi/midi_state.h"

#include "core/state_owner.h"

namespace sr::midi {
namespace {

StateOwner<MidiControlState>& owner() {
    static StateOwner<MidiControlState> o;
    return o;
}

} // namespace

void InstallMidiControlState(MidiControlState* state) {
    owner().install(state);
}
MidiControlState* InstalledMidiControlState() {
    return owner().installed();
}

MidiPorts& midiPorts() {
    return owner().get().ports;
}
SupervisionState& midiSupervision() {
    return owner().get().supervision;
}
DeviceChoices& deviceChoices() {
    return owner().get().choices;
}
FixedMessages& fixedMessages() {
    return owner().get().fixed;
}
LearnState& learnState() {
    return owner().get().learn;
}

} // namespace sr::midi

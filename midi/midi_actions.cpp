#include "midi/midi_actions.h"

#include <map>

#include "core/installed.h"

namespace sr::midi {
namespace {
MidiActions* g_actions = nullptr;
} // namespace

std::string DesignCaption(const std::string& control) {
    static const std::map<std::string, std::string> kDesign = {{"btUp", "Up"},
                                                               {"btDn", "Down"},
                                                               {"btStop", "STOP ALL"},
                                                               {"ckAutoRep", "Auto repeat"},
                                                               {"ckTouch", "Touch play"},
                                                               {"ckAutoMix", "Auto mix"},
                                                               {"btMicTO", "Talk over"},
                                                               {"btMicPush", "Mic"},
                                                               {"lblGenVol", "Main volume"},
                                                               {"lblAmx", "Auto Mix time (ms)"}};
    auto it = kDesign.find(control);
    return it == kDesign.end() ? control : it->second;
}

void InstallMidiActions(MidiActions* actions) {
    g_actions = actions;
}

MidiActions& midiActions() {
    return Installed(g_actions);
}

MidiActions* InstalledMidiActions() {
    return g_actions;
}

} // namespace sr::midi

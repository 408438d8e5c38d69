#include "midi/midi_actions.h"

#include <map>

#include "audio/slot_play.h"
#include "audio/slot_stop.h"
#include "platform/ui/message_box.h"

namespace sr::midi {
namespace {
MidiActions g_defaults;
MidiActions* g_actions = nullptr;
} // namespace

void MidiActions::clPlay(std::int16_t slot, std::int16_t velocity) {
    sr::clPlay(slot, velocity);
}

void MidiActions::clTouchStop(std::int16_t slot) {
    sr::clTouchStop(slot);
}

std::string MidiActions::caption(const std::string& control) {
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

int MidiActions::messageBox(const std::string& text, int flags, const std::string& title) {
    return ui::MsgBox(QString::fromStdString(text), flags, QString::fromStdString(title));
}

bool MidiActionsInstalled() {
    return g_actions != nullptr;
}

MidiActions& Actions() {
    return g_actions ? *g_actions : g_defaults;
}

void SetMidiActions(MidiActions* actions) {
    g_actions = actions;
}

} // namespace sr::midi

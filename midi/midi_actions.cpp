#include "midi/midi_actions.h"

#include <map>

namespace sr::midi {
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

} // namespace sr::midi

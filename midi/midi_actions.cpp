#include "midi/midi_actions.h"

#include <array>

namespace sr::midi {
std::string DesignCaption(CaptionOf control) {
    // In CaptionOf's order; the reset button has no design text and is named by its name.
    static constexpr std::array<const char*, 11> kDesign = {
        "Up",        "Down", "STOP ALL",    "Auto repeat",        "Touch play",    "Auto mix",
        "Talk over", "Mic",  "Main volume", "Auto Mix time (ms)", "btMIDIOutReset"};
    return kDesign.at(std::size_t(control));
}

} // namespace sr::midi

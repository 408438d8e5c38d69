#include "midi/midi_in_ring.h"

namespace sr::midi {

MidiInRing& MidiInRingBuffer() {
    static MidiInRing ring;
    return ring;
}

void MidiInCallback(HMIDIIN, std::uint32_t message, DWORD_PTR, DWORD_PTR param1, DWORD_PTR param2) noexcept {
    if (message == MIM_DATA) {
        if (param1 == 0xF8)
            return; // timing clock
        MidiInRingBuffer().push({MIM_DATA, param1, param2});
    } else if (message == MIM_LONGDATA) {
        MidiInRingBuffer().push({MIM_LONGDATA, param1, param2});
    }
}

} // namespace sr::midi

#pragma once
// The look of each jingle button: its BTNCol_ key as the palette holds it, and the face and text colours
// the windows last gave it. Read by the palette files (saving the key) and by every window that paints a
// button; the engine knows none of it. The palette files' state holds the program's one.
//
// Thread contract: user-interface thread only.
#include <array>
#include <cstdint>
#include <string>

#include "audio/jingle_slot.h"

namespace sr::audio {
class ButtonKeyText;
}

namespace sr::palette {

struct SlotLook {
    std::string BTNCol; // the BTNCol_ key, "vbButtonFace" for the theme's face
    std::int32_t FaceColor = 0;
    std::int32_t TextColor = 0;
};

struct SlotLooks {
    std::array<SlotLook, audio::kSlotCount> looks;
    // The entry of `slot` (0 <= slot < audio::kSlotCount).
    SlotLook& operator[](int slot) { return looks[std::size_t(slot)]; }
    const SlotLook& operator[](int slot) const { return looks[std::size_t(slot)]; }
};

// Takes the button's BTNCol_ key from the keys the engine read (nullptr: an emptied slot, which goes back to
// the theme's face).
void ReadLook(SlotLooks& looks, int slot, const audio::ButtonKeyText* keys);

} // namespace sr::palette

/*
 * Turns a button's stored colour key into its look, treating null keys and empty text alike.
 */
#include "palette/slot_looks.h"

#include "audio/engine_links.h"

namespace sr::palette {

void ReadLook(SlotLooks& looks, int slot, const audio::ButtonKeyText* keys) {
    const std::string key = keys ? keys->text("BTNCol_") : std::string();
    looks[slot].BTNCol = key.empty() ? "vbButtonFace" : key;
}

} // namespace sr::palette

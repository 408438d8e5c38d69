#include "palette/slot_looks.h"

#include "core/state_owner.h"

namespace sr::palette {
namespace {

StateOwner<SlotLooks>& owner() {
    static StateOwner<SlotLooks> o;
    return o;
}

} // namespace

void InstallSlotLooks(SlotLooks* looks) {
    owner().install(looks);
}
SlotLooks* InstalledSlotLooks() {
    return owner().installed();
}
SlotLook& slotLook(int slot) {
    return owner().get().looks[std::size_t(slot)];
}

void ReadLook(int slot, const audio::ButtonKeyText* keys) {
    const std::string key = keys ? keys->text("BTNCol_") : std::string();
    slotLook(slot).BTNCol = key.empty() ? "vbButtonFace" : key;
}

} // namespace sr::palette

#include "audio/jingle_slot.h"

#include "audio/engine_links.h"
#include "core/config/settings_values.h"
#include "core/state_owner.h"

namespace sr::audio {

namespace {
StateOwner<SlotTable>& owner() {
    static StateOwner<SlotTable> o;
    return o;
}
} // namespace

void InstallSlotTable(SlotTable* table) {
    owner().install(table);
}
SlotTable* InstalledSlotTable() {
    return owner().installed();
}

std::array<JingleSlot, kSlotCount>& Jingles() {
    return owner().get().jingles;
}

SlotArrays& slotArrays() {
    return owner().get().arrays;
}

int SlotKeyNumber(int slot) noexcept {
    return slot >= kHotSlotBase ? slot - kHotSlotBase : slot;
}

int LastSlotInUse() noexcept {
    const int last = kHotSlotBase - 1 + 2 * int(engineSettings().JinglesCols);
    return last < kSlotCount ? last : kSlotCount - 1;
}

SlotPlayback& PlaybackAt(int slot) noexcept {
    return owner().get().jingles[std::size_t(slot)];
}

int FindSlotByPlayStream(std::uint32_t channel) noexcept {
    if (channel == 0)
        return -1;
    for (int i = 0; i < kSlotCount; ++i)
        if (PlaybackAt(i).play() == channel)
            return i;
    return -1;
}

} // namespace sr::audio

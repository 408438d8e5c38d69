#include "audio/jingle_slot.h"

#include "audio/engine_links.h"
#include "core/config/settings_values.h"

namespace sr::audio {

int SlotKeyNumber(int slot) noexcept {
    return slot >= kHotSlotBase ? slot - kHotSlotBase : slot;
}

int LastSlotInUse() noexcept {
    const int last = kHotSlotBase - 1 + 2 * int(engineSettings().JinglesCols);
    return last < kSlotCount ? last : kSlotCount - 1;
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

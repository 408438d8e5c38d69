/*
 * Maps slot numbers to key numbers, bounds the slot loops and finds a slot by its stream.
 */
#include "audio/jingle_slot.h"

#include "core/config/settings_values.h"

namespace sr::audio {

int SlotKeyNumber(int slot) noexcept {
    return slot >= kHotSlotBase ? slot - kHotSlotBase : slot;
}

int LastSlotInUse(const config::Settings& settings) noexcept {
    // 12 columns give 95 + 24 = 119, the table's last slot; more columns are cut to that.
    const int last = kHotSlotBase - 1 + 2 * int(settings.JinglesCols);
    return last < kSlotCount ? last : kSlotCount - 1;
}

SlotPlayback& PlaybackAt(SlotTable& table, int slot) noexcept {
    return table.jingles[std::size_t(slot)];
}

int FindSlotByPlayStream(SlotTable& table, std::uint32_t channel) noexcept {
    // Slots without a stream hold 0 too, so 0 would match the first of them.
    if (channel == 0)
        return -1;
    for (int i = 0; i < kSlotCount; ++i)
        if (PlaybackAt(table, i).play() == channel)
            return i;
    return -1;
}

} // namespace sr::audio

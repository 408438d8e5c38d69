/*
 * Issues and withdraws handles through a cursor that moves on past occupied slots. Both methods
 * order their two stores for find(), which loads the object first and the handle second.
 */
#include "platform/audio/object_table.h"

namespace sr::audioplat {

std::uint32_t ObjectTable::insert(Object* obj) noexcept {
    for (std::uint32_t tries = 0; tries < kSlots; ++tries) {
        const std::uint32_t slot = m_next;
        m_next = (m_next + 1) & (kSlots - 1);
        if (m_next == 0)
            m_next = 1; // slot 0 is never used, so handle 0 never exists
        Entry& e = m_entries[slot];
        if (e.object.load(std::memory_order_relaxed))
            continue;
        e.generation = std::uint16_t(e.generation + 1);
        if (e.generation == 0)
            e.generation = 1;
        // Generation 1 in slot 5 gives 0x00010005.
        const std::uint32_t h = (std::uint32_t(e.generation) << 16) | slot;
        obj->setHandle(h);
        e.handle.store(h, std::memory_order_release);
        // Stored last, so a lookup that sees the object also sees its handle.
        e.object.store(obj, std::memory_order_release);
        return h;
    }
    return 0;
}

void ObjectTable::erase(std::uint32_t handle) noexcept {
    Entry& e = m_entries[handle & (kSlots - 1)];
    if (e.handle.load(std::memory_order_relaxed) != handle)
        return;
    e.object.store(nullptr, std::memory_order_release);
    e.handle.store(0, std::memory_order_release);
}

} // namespace sr::audioplat

// Handles of channels, syncs and effects. A handle is the table slot in its low 16 bits and that slot's
// generation above; slots are handed out round-robin, so a handle is not issued again within a run and a
// stale handle finds nothing. Lookups are lock-free (safe on the render thread); insert and erase are
// made by one thread at a time under the engine's API lock.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace sr::audioplat {

enum class ObjectKind { Channel, Effect };

class Object {
public:
    explicit Object(ObjectKind kind) noexcept : m_kind(kind) {}
    virtual ~Object() = default;
    ObjectKind kind() const noexcept { return m_kind; }
    std::uint32_t handle() const noexcept { return m_handle; }
    void setHandle(std::uint32_t h) noexcept { m_handle = h; }

private:
    ObjectKind m_kind;
    std::uint32_t m_handle = 0;
};

class ObjectTable {
public:
    static constexpr std::uint32_t kSlots = 1u << 16;

    // API lock held. Returns 0 when the table is full.
    std::uint32_t insert(Object* obj) noexcept;
    // API lock held.
    void erase(std::uint32_t handle) noexcept;
    // Any thread.
    Object* find(std::uint32_t handle) const noexcept {
        if (handle == 0)
            return nullptr;
        const Entry& e = m_entries[handle & (kSlots - 1)];
        Object* obj = e.object.load(std::memory_order_acquire);
        if (!obj || e.handle.load(std::memory_order_acquire) != handle)
            return nullptr;
        return obj;
    }

private:
    struct Entry {
        std::atomic<std::uint32_t> handle{0};
        std::atomic<Object*> object{nullptr};
        std::uint16_t generation = 0;
    };
    std::array<Entry, kSlots> m_entries{};
    std::uint32_t m_next = 1;
};

} // namespace sr::audioplat

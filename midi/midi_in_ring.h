#pragma once
// The input ring between the MIDI driver's thread (the producer, MidiInCallback) and the dispatcher on
// the user-interface thread (the consumer): single producer, single consumer, 1,024 entries, no lock.
// The producer stores the entry and then publishes its write count with a release store; the consumer
// reads it with an acquire load, and publishes its read count the same way. When the ring is full a new
// message is dropped and counted; a full ring never reads as empty (the counts run on past the size).
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/midi/midi_api.h"

namespace sr::midi {

struct RingEntry {
    std::uint32_t kind = 0;         // MIM_DATA (963) or MIM_LONGDATA (964)
    midiplat::DWORD_PTR param1 = 0; // the packed short message, or the returned buffer's address
    midiplat::DWORD_PTR param2 = 0; // the driver's time stamp
};

class MidiInRing {
public:
    static constexpr std::uint32_t kSize = 1024;

    // Producer side (the driver's thread). False when the ring was full and the entry was dropped.
    bool push(const RingEntry& e) noexcept {
        const std::uint32_t w = m_write.load(std::memory_order_relaxed);
        const std::uint32_t r = m_read.load(std::memory_order_acquire);
        if (w - r >= kSize) {
            m_dropped.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        m_entries[w % kSize] = e;
        m_write.store(w + 1, std::memory_order_release);
        return true;
    }

    // Consumer side (the user-interface thread). The oldest unread entry without taking it; false when
    // the ring is empty.
    bool peek(RingEntry& e) const noexcept {
        const std::uint32_t r = m_read.load(std::memory_order_relaxed);
        if (m_write.load(std::memory_order_acquire) == r)
            return false;
        e = m_entries[r % kSize];
        return true;
    }
    // Takes the entry peek returned.
    void advance() noexcept {
        m_read.store(m_read.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    // Any thread; a snapshot.
    std::uint32_t unread() const noexcept {
        return m_write.load(std::memory_order_acquire) - m_read.load(std::memory_order_acquire);
    }
    bool empty() const noexcept { return unread() == 0; }
    std::uint64_t dropped() const noexcept { return m_dropped.load(std::memory_order_relaxed); }

    // The write and read positions (0 to 1,023).
    std::uint32_t writeIndex() const noexcept { return m_write.load(std::memory_order_acquire) % kSize; }
    std::uint32_t readIndex() const noexcept { return m_read.load(std::memory_order_acquire) % kSize; }

    // Empties the ring. Only while no producer runs (the input is closed).
    void clear() noexcept {
        m_entries.fill(RingEntry{});
        m_write.store(0, std::memory_order_release);
        m_read.store(0, std::memory_order_release);
        m_dropped.store(0, std::memory_order_relaxed);
    }

private:
    std::array<RingEntry, kSize> m_entries{};
    alignas(64) std::atomic<std::uint32_t> m_write{0};
    alignas(64) std::atomic<std::uint32_t> m_read{0};
    alignas(64) std::atomic<std::uint64_t> m_dropped{0};
};

// The program's ring: app/ builds it and hands it on in MidiContext, tests make one each. The input is
// opened with the ring's address as the callback's instance data, so the driver's thread finds the ring
// without a lock and without looking it up.

// The input callback (the driver's thread): stores short messages, except the timing clock F8, and
// returned long-data buffers into the ring at `instance` (none: nothing is stored), and wakes the
// dispatcher when it sleeps; ignores every other message. Takes no lock, allocates nothing.
void MidiInCallback(midiplat::HMIDIIN handle, std::uint32_t message, midiplat::DWORD_PTR instance,
                    midiplat::DWORD_PTR param1, midiplat::DWORD_PTR param2) noexcept;

// The dispatcher's sleep: while no message comes it lets its timer rest, and the first stored message
// wakes it through a descriptor that the user-interface thread watches (an eventfd; -1 when none could
// be made, and the dispatcher then never sleeps).
// Any thread, after a message is stored: signals the descriptor when the dispatcher sleeps. No lock.
void WakeDispatcher() noexcept;
// User-interface thread: the dispatcher goes to sleep unless a message was stored meanwhile in `ring`;
// true when it sleeps now.
bool SleepDispatcher(const MidiInRing& ring) noexcept;
int DispatcherWakeFd();
// User-interface thread: clears the signalled descriptor.
void TakeDispatcherWake() noexcept;

} // namespace sr::midi

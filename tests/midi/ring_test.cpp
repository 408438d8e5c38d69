// The input ring between a driver thread and the consumer, built with ThreadSanitizer: 100,000 messages
// through the callback arrive complete and in order while the consumer keeps up; when it falls behind,
// every dropped message is counted and a full ring never reads as empty; a consumer that sleeps while the
// ring is empty is woken by the first message after it fell asleep.
#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <thread>
#include <vector>

#include "midi/midi_in_ring.h"

namespace sr::midi {
namespace {

constexpr std::uint32_t kMessages = 100000;

// A note-on whose data bytes and time stamp carry the sequence number.
midiplat::DWORD_PTR Packed(std::uint32_t i) {
    return 0x90 | ((i & 0x7F) << 8) | (((i >> 7) & 0x7F) << 16);
}

// The callback as the driver calls it, with the ring the input was opened with.
void Drive(MidiInRing& ring, std::uint32_t i) {
    MidiInCallback(1, midiplat::MIM_DATA, midiplat::DWORD_PTR(&ring), Packed(i), i);
}

TEST(MidiRing, ConsumerThatKeepsUpLosesNothing) {
    MidiInRing ring;
    std::thread driver([&] {
        for (std::uint32_t i = 0; i < kMessages; ++i) {
            while (ring.unread() > MidiInRing::kSize / 2)
                std::this_thread::yield(); // a driver is never faster than the wire; keep the consumer ahead
            Drive(ring, i);
        }
    });
    std::uint32_t next = 0;
    bool inOrder = true;
    while (next < kMessages) {
        RingEntry e;
        if (!ring.peek(e)) {
            std::this_thread::yield();
            continue;
        }
        inOrder = inOrder && e.kind == midiplat::MIM_DATA && e.param2 == next && e.param1 == Packed(next);
        ring.advance();
        ++next;
    }
    driver.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(ring.dropped(), 0u);
    EXPECT_TRUE(ring.empty());
}

TEST(MidiRing, ConsumerThatFallsBehindCountsEveryDropAndNeverSeesAFullRingEmpty) {
    MidiInRing ring;
    std::atomic<bool> filled{false};
    std::thread driver([&] {
        for (std::uint32_t i = 0; i < kMessages; ++i)
            Drive(ring, i);
        filled.store(true, std::memory_order_release);
    });
    while (!filled.load(std::memory_order_acquire))
        std::this_thread::yield(); // the consumer is busy elsewhere
    driver.join();
    EXPECT_FALSE(ring.empty());
    EXPECT_EQ(ring.unread(), MidiInRing::kSize);
    EXPECT_EQ(ring.dropped(), kMessages - MidiInRing::kSize);
    // The oldest entries are kept; what came after the ring filled was dropped.
    std::uint32_t next = 0;
    RingEntry e;
    while (ring.peek(e)) {
        ASSERT_EQ(e.param2, next);
        ring.advance();
        ++next;
    }
    EXPECT_EQ(next, MidiInRing::kSize);
}

TEST(MidiRing, SlowConsumerAndFloodingDriverAccountForEveryMessage) {
    MidiInRing ring;
    std::atomic<bool> done{false};
    std::thread driver([&] {
        for (std::uint32_t i = 0; i < kMessages; ++i)
            Drive(ring, i);
        done.store(true, std::memory_order_release);
    });
    std::uint64_t received = 0;
    midiplat::DWORD_PTR last = 0;
    bool increasing = true, first = true;
    for (;;) {
        const bool finished = done.load(std::memory_order_acquire);
        RingEntry e;
        if (ring.peek(e)) {
            increasing = increasing && (first || e.param2 > last);
            first = false;
            last = e.param2;
            ring.advance();
            ++received;
            for (volatile int spin = 0; spin < 200;)
                spin = spin + 1;
            continue;
        }
        if (finished)
            break;
        std::this_thread::yield();
    }
    driver.join();
    EXPECT_TRUE(increasing);
    EXPECT_EQ(received + ring.dropped(), kMessages);
}

TEST(MidiRing, ClockBytesNeverEnterTheRing) {
    MidiInRing ring;
    std::thread driver([&ring] {
        for (int i = 0; i < 1000; ++i)
            MidiInCallback(1, midiplat::MIM_DATA, midiplat::DWORD_PTR(&ring), 0xF8, midiplat::DWORD_PTR(i));
        MidiInCallback(1, midiplat::MIM_DATA, midiplat::DWORD_PTR(&ring), 0xFE, 0);
    });
    driver.join();
    EXPECT_EQ(ring.unread(), 1u);
    EXPECT_EQ(ring.dropped(), 0u);
}

TEST(MidiRing, ASleepingConsumerIsWokenForEveryMessageThatFindsItAsleep) {
    MidiInRing ring;
    ASSERT_GE(DispatcherWakeFd(), 0);
    TakeDispatcherWake();
    constexpr std::uint32_t kBursts = 2000;
    std::atomic<std::uint32_t> taken{0};
    std::thread driver([&] {
        for (std::uint32_t i = 0; i < kBursts; ++i) {
            Drive(ring, i);
            while (taken.load() <= i)
                std::this_thread::yield(); // the next message once this one is taken, asleep or not
        }
    });
    // The consumer drains, then sleeps; asleep, it waits for nothing but the descriptor.
    bool lost = false;
    std::uint32_t got = 0;
    while (got < kBursts && !lost) {
        RingEntry e;
        while (ring.peek(e)) {
            ring.advance();
            taken.store(++got);
        }
        if (got == kBursts || !SleepDispatcher(ring))
            continue;
        pollfd p{DispatcherWakeFd(), POLLIN, 0};
        lost = poll(&p, 1, 10000) != 1; // a message stored meanwhile with no wake-up would hang here
        TakeDispatcherWake();
    }
    driver.join();
    EXPECT_FALSE(lost) << "a wake-up was lost after " << got << " messages";
    EXPECT_EQ(got, kBursts);
}

} // namespace
} // namespace sr::midi

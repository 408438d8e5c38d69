// A wake-up that worker threads sleep on and any thread, the render thread included, gives without a
// lock. A waiter passes the count it saw before its round of work, so a wake-up given during the round
// is not lost; it sleeps in the kernel at once (no spinning first, as the standard semaphore does, which
// costs a busy worker more than its work when 120 streams are opened in a row), and a wake-up costs a
// system call only while some thread sleeps.
#pragma once

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace sr::audioplat {

class WakeSignal {
public:
    // Any thread, no lock.
    void notify() noexcept {
        m_count.fetch_add(1, std::memory_order_seq_cst);
        if (m_sleepers.load(std::memory_order_seq_cst) > 0)
            futex(FUTEX_WAKE_PRIVATE, INT_MAX, nullptr);
    }
    // As notify, waking at most one sleeper: for one piece of work that any of them can do.
    void notifyOne() noexcept {
        m_count.fetch_add(1, std::memory_order_seq_cst);
        if (m_sleepers.load(std::memory_order_seq_cst) > 0)
            futex(FUTEX_WAKE_PRIVATE, 1, nullptr);
    }
    std::uint32_t count() const noexcept { return m_count.load(std::memory_order_seq_cst); }
    // Returns once the count differs from `seen` (at once if it already does), or after `timeout`.
    void wait(std::uint32_t seen, std::chrono::milliseconds timeout) noexcept {
        const timespec t{time_t(timeout.count() / 1000), long(timeout.count() % 1000) * 1000000L};
        sleep(seen, &t);
    }
    void wait(std::uint32_t seen) noexcept { sleep(seen, nullptr); }

private:
    void sleep(std::uint32_t seen, const timespec* timeout) noexcept {
        m_sleepers.fetch_add(1, std::memory_order_seq_cst);
        if (m_count.load(std::memory_order_seq_cst) == seen)
            futex(FUTEX_WAIT_PRIVATE, int(seen), timeout); // returns at once if the count moved meanwhile
        m_sleepers.fetch_sub(1, std::memory_order_seq_cst);
    }
    void futex(int op, int value, const timespec* timeout) noexcept {
        ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&m_count), op, value, timeout, nullptr, 0);
    }

    std::atomic<std::uint32_t> m_count{0};
    std::atomic<int> m_sleepers{0};
};

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));

} // namespace sr::audioplat

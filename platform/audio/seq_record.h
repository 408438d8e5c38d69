// A small record of floats written by the UI thread and read by the render thread without locks: a
// sequence counter that is odd while a write is in progress (a seqlock). A reader that meets a write
// keeps what it had and tries again at its next block.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace sr::audioplat {

template <std::size_t N> class SeqRecord {
public:
    void write(const std::array<double, N>& values) noexcept {
        const std::uint32_t s = m_seq.load(std::memory_order_relaxed);
        m_seq.store(s + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        for (std::size_t i = 0; i < N; ++i)
            m_values[i].store(values[i], std::memory_order_relaxed);
        m_seq.store(s + 2, std::memory_order_release);
    }
    // True when a consistent new version was read into out.
    bool readIfNew(std::uint32_t& seen, std::array<double, N>& out) const noexcept {
        const std::uint32_t s1 = m_seq.load(std::memory_order_acquire);
        if (s1 == seen || (s1 & 1))
            return false;
        std::array<double, N> tmp;
        for (std::size_t i = 0; i < N; ++i)
            tmp[i] = m_values[i].load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (m_seq.load(std::memory_order_relaxed) != s1)
            return false;
        out = tmp;
        seen = s1;
        return true;
    }

private:
    std::atomic<std::uint32_t> m_seq{0};
    std::array<std::atomic<double>, N> m_values{};
};

} // namespace sr::audioplat

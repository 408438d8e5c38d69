// A channel attribute that can be set or slid from any thread (the UI thread or a sync procedure on the
// render thread). The command travels as one 64-bit atomic word; the render thread owns the ramp state.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace sr::audioplat {

class SlideParam {
public:
    explicit SlideParam(float initial) noexcept : m_published(initial), m_current(initial) {}

    // Any thread. A time of 0 sets the value at the next rendered frame. Log slides are geometric.
    void command(float target, std::uint32_t ms, bool logarithmic) noexcept {
        std::uint32_t bits;
        std::memcpy(&bits, &target, sizeof bits);
        const std::uint64_t seq = (m_seqSource.fetch_add(1, std::memory_order_relaxed) + 1) & 0xFF;
        const std::uint64_t word = (seq << 56) | (std::uint64_t(logarithmic ? 1 : 0) << 55) |
                                   (std::uint64_t(ms & 0x7FFFFF) << 32) | bits;
        if (ms == 0)
            m_lastSet.store((seq << 32) | bits, std::memory_order_relaxed);
        m_command.store(word, std::memory_order_release);
        if (ms == 0)
            m_published.store(target < 0 ? 0.0f : target, std::memory_order_relaxed);
        m_sliding.store(ms != 0, std::memory_order_relaxed);
    }

    // The value the UI sees: the last value set, or the render thread's current value.
    float value() const noexcept { return m_published.load(std::memory_order_relaxed); }
    bool sliding() const noexcept { return m_sliding.load(std::memory_order_relaxed); }

    // Render thread: pick up a new command; rate is the rate at which frames will be stepped.
    void update(int rate) noexcept {
        const std::uint64_t word = m_command.load(std::memory_order_acquire);
        const std::uint32_t seq = std::uint32_t(word >> 56);
        if (word == 0 || seq == m_seenSeq)
            return;
        const std::uint32_t seen = m_seenSeq;
        m_seenSeq = seq;
        std::uint32_t bits = std::uint32_t(word);
        float target;
        std::memcpy(&target, &bits, sizeof target);
        const std::uint32_t ms = std::uint32_t(word >> 32) & 0x7FFFFF;
        // A value set at once and then slid from before this thread saw it: the slide starts from that
        // value (a source preset silent and then faded in must not start at its old level).
        const std::uint64_t set = m_lastSet.load(std::memory_order_relaxed);
        const std::uint32_t setSeq = std::uint32_t(set >> 32);
        if (ms != 0 && set != 0 && ((setSeq - seen) & 0xFF) != 0 &&
            ((setSeq - seen) & 0xFF) < ((seq - seen) & 0xFF)) {
            const auto setBits = std::uint32_t(set);
            float value;
            std::memcpy(&value, &setBits, sizeof value);
            m_current = value < 0.0f ? 0.0f : value;
        }
        m_stopAtEnd = target < 0.0f;
        m_target = target < 0.0f ? 0.0f : target;
        m_total = std::int64_t(std::llround(double(ms) * rate / 1000.0));
        m_done = 0;
        m_from = m_current;
        m_log = (word >> 55) & 1;
        m_finishedStop = false;
        if (m_total <= 0) {
            finish();
            return;
        }
        if (m_log) {
            const double floorGain = 0.001; // -60 dB: a fade reaches silence audibly at its end
            const double from = std::max<double>(m_from, floorGain);
            const double to = std::max<double>(m_target, floorGain);
            m_current = float(from);
            m_ratio = std::pow(to / from, 1.0 / double(m_total));
        } else {
            m_step = (double(m_target) - double(m_from)) / double(m_total);
        }
        m_active = true;
    }

    bool active() const noexcept { return m_active; }

    // Render thread: the value for the next frame. Returns the value to apply, then advances.
    float next() noexcept {
        if (!m_active)
            return m_current;
        const float v = m_current;
        ++m_done;
        if (m_done >= m_total) {
            finish();
        } else if (m_log) {
            m_current = float(double(m_current) * m_ratio);
        } else {
            m_current = float(double(m_from) + m_step * double(m_done));
        }
        return v;
    }

    // Render thread: advance without audio (a channel that is not rendered this cycle).
    void skip(std::int64_t frames) noexcept {
        if (!m_active)
            return;
        if (m_done + frames >= m_total) {
            finish();
            return;
        }
        m_done += frames;
        if (m_log)
            m_current = float(double(m_current) * std::pow(m_ratio, double(frames)));
        else
            m_current = float(double(m_from) + m_step * double(m_done));
        m_published.store(m_current, std::memory_order_relaxed);
    }

    float current() const noexcept { return m_current; }
    // Render thread: a slide to -1 has ended and takeStop() has not reported it yet.
    bool stopPending() const noexcept { return m_finishedStop; }

    // Render thread: true once after a slide to -1 has reached its end (the channel must stop).
    bool takeStop() noexcept {
        const bool s = m_finishedStop;
        m_finishedStop = false;
        return s;
    }

    void publish() noexcept { m_published.store(m_current, std::memory_order_relaxed); }

private:
    void finish() noexcept {
        m_current = m_target;
        m_active = false;
        m_finishedStop = m_stopAtEnd;
        m_stopAtEnd = false;
        m_published.store(m_current, std::memory_order_relaxed);
        m_sliding.store(false, std::memory_order_relaxed);
    }

    std::atomic<std::uint64_t> m_command{0};
    std::atomic<std::uint64_t> m_lastSet{0}; // the last set at once: its sequence number and value bits
    std::atomic<std::uint32_t> m_seqSource{0};
    std::atomic<float> m_published;
    std::atomic<bool> m_sliding{false};

    // Render-thread state.
    std::uint32_t m_seenSeq = 0;
    float m_current;
    float m_from = 0;
    float m_target = 0;
    double m_step = 0;
    double m_ratio = 1;
    std::int64_t m_total = 0;
    std::int64_t m_done = 0;
    bool m_log = false;
    bool m_active = false;
    bool m_stopAtEnd = false;
    bool m_finishedStop = false;
};

} // namespace sr::audioplat

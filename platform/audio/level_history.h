// Level statistics of what a channel delivered to its consumer, kept in blocks of fixed length so that
// the UI thread can read the peak or RMS over a recent time without touching sample buffers.
// One writer (the render thread), any number of readers.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace sraudio {

class LevelHistory {
public:
    static constexpr int kBlockFrames = 128;
    static constexpr int kBlocks = 512;

    // Render thread: one stereo frame before (raw) and after (withVol) the channel's volume.
    void add(float l, float r, float gain) noexcept {
        const float al = std::fabs(l), ar = std::fabs(r);
        const float g = std::fabs(gain);
        m_acc.peak[0] = std::max(m_acc.peak[0], al);
        m_acc.peak[1] = std::max(m_acc.peak[1], ar);
        m_acc.peakVol[0] = std::max(m_acc.peakVol[0], al * g);
        m_acc.peakVol[1] = std::max(m_acc.peakVol[1], ar * g);
        m_acc.sq[0] += double(l) * l;
        m_acc.sq[1] += double(r) * r;
        m_acc.sqVol[0] += double(l) * l * g * g;
        m_acc.sqVol[1] += double(r) * r * g * g;
        if (++m_acc.frames == kBlockFrames)
            flush();
    }

    void setRate(int rate) noexcept { m_rate.store(rate, std::memory_order_relaxed); }

    // Any thread: levels over the last `seconds` (at least one block). Returns false when nothing was
    // recorded yet.
    bool read(double seconds, bool rms, bool withVol, float& left, float& right) const noexcept {
        const std::uint64_t written = m_written.load(std::memory_order_acquire);
        if (written == 0)
            return false;
        const int rate = std::max(1, m_rate.load(std::memory_order_relaxed));
        std::uint64_t want = std::uint64_t(std::ceil(seconds * rate / kBlockFrames));
        want = std::clamp<std::uint64_t>(want, 1, kBlocks - 1);
        want = std::min(want, written);
        float pk[2] = {0, 0};
        double sq[2] = {0, 0};
        for (std::uint64_t i = 0; i < want; ++i) {
            const Slot& s = m_slots[(written - 1 - i) % kBlocks];
            for (int c = 0; c < 2; ++c) {
                pk[c] = std::max(pk[c], (withVol ? s.peakVol[c] : s.peak[c]).load(std::memory_order_relaxed));
                sq[c] += (withVol ? s.sqVol[c] : s.sq[c]).load(std::memory_order_relaxed);
            }
        }
        if (rms) {
            const double n = double(want) * kBlockFrames;
            left = float(std::sqrt(sq[0] / n));
            right = float(std::sqrt(sq[1] / n));
        } else {
            left = pk[0];
            right = pk[1];
        }
        return true;
    }

private:
    struct Acc {
        float peak[2] = {0, 0}, peakVol[2] = {0, 0};
        double sq[2] = {0, 0}, sqVol[2] = {0, 0};
        int frames = 0;
    };
    struct Slot {
        std::atomic<float> peak[2], peakVol[2];
        std::atomic<double> sq[2], sqVol[2];
    };

    void flush() noexcept {
        const std::uint64_t w = m_written.load(std::memory_order_relaxed);
        Slot& s = m_slots[w % kBlocks];
        for (int c = 0; c < 2; ++c) {
            s.peak[c].store(m_acc.peak[c], std::memory_order_relaxed);
            s.peakVol[c].store(m_acc.peakVol[c], std::memory_order_relaxed);
            s.sq[c].store(m_acc.sq[c], std::memory_order_relaxed);
            s.sqVol[c].store(m_acc.sqVol[c], std::memory_order_relaxed);
        }
        m_written.store(w + 1, std::memory_order_release);
        m_acc = Acc{};
    }

    Acc m_acc;
    std::array<Slot, kBlocks> m_slots{};
    std::atomic<std::uint64_t> m_written{0};
    std::atomic<int> m_rate{44100};
};

} // namespace sraudio

// Level statistics of what a channel delivered to its consumer, kept in blocks of fixed length so that
// the UI thread can read the peak or RMS over a recent time without touching sample buffers.
// One writer (the render thread), any number of readers.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace sr::audioplat {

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

    // Render thread: `frames` frames of `chans` interleaved channels, all at one gain (no slide running):
    // the block's sums in single precision, which is far finer than any meter reads.
    void addRun(const float* f, int frames, int chans, float gain) noexcept {
        const float g = std::fabs(gain);
        while (frames > 0) {
            const int run = std::min(frames, kBlockFrames - m_acc.frames);
            float pk[2], sq[2];
            measure(f, run, chans, pk, sq);
            for (int c = 0; c < 2; ++c) {
                m_acc.peak[c] = std::max(m_acc.peak[c], pk[c]);
                m_acc.peakVol[c] = std::max(m_acc.peakVol[c], pk[c] * g);
                m_acc.sq[c] += double(sq[c]);
                m_acc.sqVol[c] += double(sq[c]) * g * g;
            }
            f += std::size_t(run) * std::size_t(chans);
            frames -= run;
            if ((m_acc.frames += run) == kBlockFrames)
                flush();
        }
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
            Slot& s = m_slots[(written - 1 - i) % kBlocks];
            for (int c = 0; c < 2; ++c) {
                pk[c] = std::max(pk[c], load(withVol ? s.peakVol[c] : s.peak[c]));
                sq[c] += load(withVol ? s.sqVol[c] : s.sq[c]);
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
    // Left uninitialised: only blocks already written are read, and a palette's reopen makes 120 streams,
    // each of which would otherwise zero (and fault in) 24 KB. Shared through atomic_ref.
    struct Slot {
        float peak[2], peakVol[2];
        double sq[2], sqVol[2];
    };
    template <typename T> static T load(T& v) noexcept {
        return std::atomic_ref<T>(v).load(std::memory_order_relaxed);
    }
    template <typename T> static void store(T& v, T value) noexcept {
        std::atomic_ref<T>(v).store(value, std::memory_order_relaxed);
    }

    // Peak and sum of squares of the first two channels (a mono channel counts as both).
    static void measure(const float* f, int frames, int chans, float pk[2], float sq[2]) noexcept {
        if (chans == 2) {
            // Two frames to a vector: lanes 0 and 2 are left, 1 and 3 right.
            typedef float Four __attribute__((vector_size(16)));
            typedef int FourBits __attribute__((vector_size(16)));
            Four p{}, s{};
            int i = 0;
            for (; i + 2 <= frames; i += 2) {
                Four v;
                __builtin_memcpy(&v, f + 2 * i, sizeof v);
                const Four a = Four(FourBits(v) & 0x7fffffff);
                p = p > a ? p : a;
                s += v * v;
            }
            pk[0] = std::max(p[0], p[2]);
            pk[1] = std::max(p[1], p[3]);
            sq[0] = s[0] + s[2];
            sq[1] = s[1] + s[3];
            if (i < frames) {
                const float l = f[2 * i], r = f[2 * i + 1];
                pk[0] = std::max(pk[0], std::fabs(l));
                pk[1] = std::max(pk[1], std::fabs(r));
                sq[0] += l * l;
                sq[1] += r * r;
            }
            return;
        }
        const int right = chans > 1 ? 1 : 0;
        pk[0] = pk[1] = sq[0] = sq[1] = 0;
        for (int i = 0; i < frames; ++i) {
            const float l = f[std::size_t(i) * chans], r = f[std::size_t(i) * chans + right];
            pk[0] = std::max(pk[0], std::fabs(l));
            pk[1] = std::max(pk[1], std::fabs(r));
            sq[0] += l * l;
            sq[1] += r * r;
        }
    }

    void flush() noexcept {
        const std::uint64_t w = m_written.load(std::memory_order_relaxed);
        Slot& s = m_slots[w % kBlocks];
        for (int c = 0; c < 2; ++c) {
            store(s.peak[c], m_acc.peak[c]);
            store(s.peakVol[c], m_acc.peakVol[c]);
            store(s.sq[c], m_acc.sq[c]);
            store(s.sqVol[c], m_acc.sqVol[c]);
        }
        m_written.store(w + 1, std::memory_order_release);
        m_acc = Acc{};
    }

    Acc m_acc;
    mutable std::array<Slot, kBlocks> m_slots; // mutable: the readers' atomic_ref takes no const object
    std::atomic<std::uint64_t> m_written{0};
    std::atomic<int> m_rate{44100};
};

} // namespace sr::audioplat

/*
 * Carries rendered stereo frames from the render thread to a WAV file through a ring with one
 * producer and one consumer. write() copies a block in and advances m_written; run(), on its own
 * thread, writes the frames between m_flushed and m_written and advances m_flushed. The header
 * goes out twice: first to hold its 44 bytes, then with the final frame count once the thread has
 * ended.
 */
#include "platform/audio/wav_capture.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>

namespace sr::audioplat {

namespace {
constexpr std::size_t kRingFrames = 1 << 18; // about 6 s at 44.1 kHz

void put32(unsigned char* p, std::uint32_t v) {
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
    p[2] = (v >> 16) & 0xFF;
    p[3] = (v >> 24) & 0xFF;
}
void put16(unsigned char* p, std::uint16_t v) {
    p[0] = v & 0xFF;
    p[1] = (v >> 8) & 0xFF;
}
} // namespace

WavCapture::WavCapture(const std::string& path, int rate)
    : m_path(path), m_tempPath(path + ".part"), m_rate(rate), m_ring(kRingFrames * 2) {
    m_file = std::fopen(m_tempPath.c_str(), "wb");
    if (!m_file)
        return;
    writeHeader();
    m_thread = std::thread([this] { run(); });
}

WavCapture::~WavCapture() {
    if (!m_file)
        return;
    m_quit.store(true);
    // Joined before the second header, because until it ends the thread still appends to m_file
    // and adds to m_dataFrames.
    m_thread.join();
    writeHeader();
    std::fflush(m_file);
    ::fsync(fileno(m_file));
    std::fclose(m_file);
    std::rename(m_tempPath.c_str(), m_path.c_str());
}

void WavCapture::writeHeader() {
    unsigned char h[44];
    const std::uint32_t dataBytes = std::uint32_t(std::min<std::uint64_t>(m_dataFrames * 8, 0xFFFFFFF0u));
    std::memcpy(h, "RIFF", 4); // NOLINT(bugprone-not-null-terminated-result): a tag, no terminator
    put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8); // NOLINT(bugprone-not-null-terminated-result): a tag, no terminator
    put32(h + 16, 16);
    put16(h + 20, 3); // IEEE float
    put16(h + 22, 2);
    put32(h + 24, std::uint32_t(m_rate));
    put32(h + 28, std::uint32_t(m_rate) * 8);
    put16(h + 32, 8);
    put16(h + 34, 32);
    std::memcpy(h + 36, "data", 4); // NOLINT(bugprone-not-null-terminated-result): a tag, no terminator
    put32(h + 40, dataBytes);
    std::fseek(m_file, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, m_file);
    std::fseek(m_file, 0, SEEK_END);
}

void WavCapture::write(const float* stereo, int frames) noexcept {
    const std::uint64_t w = m_written.load(std::memory_order_relaxed);
    // A block goes in whole or not at all: with 262000 frames unflushed, 512 more would pass the
    // ring's 262144, so all 512 are dropped.
    if (w + std::uint64_t(frames) - m_flushed.load(std::memory_order_acquire) > kRingFrames)
        return; // the writer fell behind: drop
    for (int i = 0; i < frames; ++i) {
        const std::size_t idx = std::size_t((w + std::uint64_t(i)) % kRingFrames);
        m_ring[idx * 2] = stereo[2 * i];
        m_ring[idx * 2 + 1] = stereo[2 * i + 1];
    }
    m_written.store(w + std::uint64_t(frames), std::memory_order_release);
}

void WavCapture::run() {
    for (;;) {
        // Read before m_written, so the pass that sees it set still writes out the frames
        // published before it was set.
        const bool quitting = m_quit.load();
        const std::uint64_t w = m_written.load(std::memory_order_acquire);
        std::uint64_t flushed = m_flushed.load(std::memory_order_relaxed);
        while (flushed < w) {
            const std::size_t idx = std::size_t(flushed % kRingFrames);
            // A run stops at the ring's end: 512 frames from index 262000 go out as 144, then 368.
            const std::size_t run = std::min<std::uint64_t>(w - flushed, kRingFrames - idx);
            std::fwrite(m_ring.data() + idx * 2, sizeof(float) * 2, run, m_file);
            flushed += run;
            m_dataFrames += run;
            // Published only after fwrite, since write() may then reuse these slots.
            m_flushed.store(flushed, std::memory_order_release);
        }
        if (quitting)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace sr::audioplat

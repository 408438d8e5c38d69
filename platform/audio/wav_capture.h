// Writes what an output rendered to a WAV file (32-bit float stereo): the STINGRACK_AUDIO_CAPTURE test
// seam. The render thread only copies into a ring; a writer thread does the file I/O. The file is written
// beside its final name and renamed over it when the capture closes.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace sr::audioplat {

class WavCapture {
public:
    WavCapture(const std::string& path, int rate);
    ~WavCapture();
    bool ok() const noexcept { return m_file != nullptr; }
    // Render thread.
    void write(const float* stereo, int frames) noexcept;

private:
    void run();
    void writeHeader();

    std::string m_path;
    std::string m_tempPath;
    int m_rate;
    std::FILE* m_file = nullptr;
    std::vector<float> m_ring;
    std::atomic<std::uint64_t> m_written{0};
    std::atomic<std::uint64_t> m_flushed{0};
    std::uint64_t m_dataFrames = 0;
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
};

} // namespace sr::audioplat

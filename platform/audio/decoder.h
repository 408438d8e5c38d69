// A source of decoded audio: interleaved float frames at the file's own rate and channel count.
// Used only by the decode worker (and, on the manual clock, by the thread that steps the engine).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace sr::audioplat {

class Decoder {
public:
    virtual ~Decoder() = default;
    int rate() const noexcept { return m_rate; }
    int chans() const noexcept { return m_chans; }
    // Length in frames as the container states it (exact for PCM and lossless formats); -1 for a
    // stream without end (internet radio).
    std::int64_t length() const noexcept { return m_length; }
    // Any thread: make a read that waits on the network give up at once (the stream is being freed).
    virtual void abort() noexcept {}
    // False for a source that can only be read on (a network stream without ranges).
    virtual bool seekable() const { return true; }
    // Moves to an exact frame. Returns false when the decoder cannot go there.
    virtual bool seek(std::int64_t frame) = 0;
    // Reads up to `frames` frames; 0 means the end (or a damage the decoder cannot pass).
    virtual int read(float* out, int frames) = 0;

protected:
    int m_rate = 0;
    int m_chans = 0;
    std::int64_t m_length = 0;
};

// Opens a local file (nothing but the file: names such as "pipe:" or "concat:" are file names).
// On failure returns null and sets error to a BASS error code.
std::unique_ptr<Decoder> openFileDecoder(const std::string& path, int& error);
// Opens an http or https address (nothing else), verifying https certificates against caFile, with
// timeoutMs for the connection and for every read; `cancel` aborts a wait at once.
std::unique_ptr<Decoder> openUrlDecoder(const std::string& url, int timeoutMs, const std::string& caFile,
                                        const std::atomic<bool>* cancel, int& error);
// Opens a tracker module rendered at `rate` Hz, stereo.
std::unique_ptr<Decoder> openModuleDecoder(const std::string& path, int rate, int& error);

} // namespace sr::audioplat

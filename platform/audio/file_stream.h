// A decoding stream of a file or a tracker module. A decode worker keeps a buffer of the frames ahead of
// the play position filled, plus a cache of the first frames at the last position set (the cue point),
// so that a press plays at once and the render thread never touches the decoder. A looping stream also
// keeps the frames after its loop end, so that a release coming after the decoder turned back to the
// loop start plays on while the decoder catches up.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/audio/channel.h"
#include "platform/audio/decoder.h"
#include "platform/sync/lock.h"

namespace sr::audioplat {

class DecodeWorker;

class FileStream final : public Channel {
public:
    FileStream(std::unique_ptr<Decoder> decoder, DWORD ctype, DWORD flags, bool network = false);
    ~FileStream() override;

    std::int64_t positionFrames() const noexcept override { return m_posPub.load(std::memory_order_acquire); }
    int setPositionFrames(std::int64_t frame) noexcept override;
    std::int64_t lengthFrames() const noexcept override { return m_length; }
    bool readyToSound(bool /*stretcher*/) const noexcept override {
        return m_cue.holds(positionFrames()) || !wantsService();
    }
    int setLoopPoint(DWORD mode, std::int64_t frame) noexcept override;
    std::int64_t loopPoint(DWORD mode) const noexcept override;

    // Freed by the engine: handed to the decode worker (see DecodeWorker::dispose).
    void dispose() noexcept override;
    // Decode worker (its list lock held): the stream is no longer served.
    void markRemoved() noexcept { m_removed = true; }

    // Decode worker, with producerMutex held. Returns true when more work is pending.
    bool service();
    bool wantsService() const noexcept;
    // Any thread: the stream plays (or was just pressed), so its decoding ahead races the render clock. A
    // decoding channel counts from the first read of its consumer (it stands in the playing state from the
    // start, though the tempo stream it feeds waits for a press).
    bool playing() const noexcept {
        return state() == int(BASS_ACTIVE_PLAYING) &&
               (!decoding() || m_consumerStarted.load(std::memory_order_relaxed));
    }
    sync::Mutex producerMutex;

protected:
    int produce(float* out, int frames) noexcept SR_RENDER_THREAD override;
    std::int64_t nextFrame() const noexcept override { return m_pos; }
    bool sourceEnded() const noexcept override { return m_ended; }
    bool beginRender() noexcept SR_RENDER_THREAD override;
    void endRender() noexcept SR_RENDER_THREAD override;
    void settle() noexcept SR_RENDER_THREAD override;

private:
    static constexpr int kRingFrames = 16384;
    static constexpr int kCacheFrames = 12288;
    static constexpr int kBatchFrames = 2048;
    static constexpr int kDescs = 64;
    // The producer takes a loop jump only this close to the reader, so that a loop released in time
    // (a sequence jingle's second press) finds the frames after the loop end still to be decoded.
    static constexpr int kJumpLeadFrames = 6144;
    // Frames after the loop end kept for a release that comes after the decoder turned back: the time
    // the decoder has to seek there and decode its first batch.
    static constexpr int kTailFrames = kRingFrames / 2;
    enum DescKind : std::uint8_t { kData, kEof, kEndPos };
    struct Desc {
        std::uint64_t start; // ring index of the first frame
        std::int64_t pos;    // stream position of the first frame
        std::int32_t frames;
        std::uint32_t epoch;
        DescKind kind;
    };

    static std::uint64_t packSeek(std::uint32_t epoch, std::int64_t frame) noexcept {
        return (std::uint64_t(epoch & 0xFFFFFF) << 40) | std::uint64_t(frame & 0xFFFFFFFFFFLL);
    }
    static std::uint32_t seekEpoch(std::uint64_t w) noexcept { return std::uint32_t(w >> 40); }
    static std::int64_t seekFrame(std::uint64_t w) noexcept { return std::int64_t(w & 0xFFFFFFFFFFULL); }

    // Frames decoded ahead and kept beside the ring (the cue cache, the loop tail). The producer rewrites
    // one only while the reader has not pinned it; the reader looks at it only while it is pinned.
    struct Kept {
        std::unique_ptr<float[]> frames;
        std::int64_t start = -1;
        int count = 0;
        std::atomic<bool> published{false};
        std::atomic<bool> pinned{false};
        bool holds(std::int64_t frame) const noexcept {
            return published.load(std::memory_order_seq_cst) && frame >= start && frame < start + count;
        }
        std::int64_t end() const noexcept { return start + count; }
    };

    // Reader side (consumer lock held).
    void lockConsumer() noexcept;
    bool tryLockConsumer(int spins) noexcept;
    void unlockConsumer() noexcept { m_consumerLock.store(false, std::memory_order_release); }
    void reseek(std::int64_t frame) noexcept;
    void jumpTo(std::int64_t frame) noexcept;
    bool tryPin(Kept& kept, std::int64_t frame) noexcept;
    bool tryPinCache(std::int64_t frame) noexcept;
    void unpinCache() noexcept;
    void releaseDesc(const Desc& d) noexcept;
    void discardStale() noexcept;
    void serviceNow() noexcept;

    // Frames kept decoded in the ring ahead of a stream that has not been read yet.
    int stoppedLead() const noexcept;
    // Producer side (producerMutex held).
    void startEpoch(std::uint32_t epoch, std::int64_t frame);
    // The thread that serves a playing stream, or the pool for one that waits for a press.
    void wakeWorker() noexcept;
    bool rebuildCache(std::int64_t frame);
    void keepTail(std::int64_t loopEnd);
    // abandonable: stops (returning false, nothing published) once a newer position is asked.
    bool fill(Kept& kept, std::int64_t frame, int capacity, bool seek, bool abandonable = false);
    // A position was set since the producer's epoch began.
    bool superseded() const noexcept;
    bool fillBatch();
    void pushDesc(std::int64_t pos, int frames, DescKind kind);

    std::unique_ptr<Decoder> m_decoder;
    DecodeWorker& m_worker;
    const std::int64_t m_length; // -1: a stream without end
    const bool m_seekable;       // false: a network stream that can only be read on
    bool m_removed = false;
    std::atomic<std::int64_t> m_loopStart{0};
    std::atomic<std::int64_t> m_loopEnd;

    std::atomic<std::uint64_t> m_seekRequest;

    // Ring and cue cache are not cleared: only frames the producer wrote are ever read, and memory not
    // written yet costs nothing (a palette's 120 streams would otherwise fill 27 MB on the UI thread).
    std::unique_ptr<float[]> m_ring;
    std::atomic<std::uint64_t> m_readIndex{0};
    std::atomic<std::uint64_t> m_writeIndex{0}; // written by the producer only
    std::array<Desc, kDescs> m_desc{};
    std::atomic<std::uint64_t> m_descWrite{0};
    std::atomic<std::uint64_t> m_descRead{0};

    Kept m_cue;
    Kept m_tail; // allocated by the producer once the stream first loops short of its end

    // Producer state.
    std::atomic<std::uint32_t> m_producerEpoch{0};
    std::atomic<bool> m_producerDone{false};
    std::int64_t m_decodePos = 0;

    // Reader state.
    std::atomic<bool> m_consumerLock{false};
    bool m_renderLocked = false;
    std::uint32_t m_readerEpoch = 1;
    std::int64_t m_pos = 0;
    Kept* m_kept = nullptr; // pinned and being read
    int m_keptOffset = 0;
    bool m_haveDesc = false;
    Desc m_cur{};
    int m_curOffset = 0;
    bool m_ended = false;
    std::atomic<std::int64_t> m_posPub{0};
    // Set by the reader once it delivers frames: until then the producer keeps only the cue cache (or a
    // short lead without one), so that a palette of stopped streams costs little decoding.
    std::atomic<bool> m_consumerStarted{false};
};

} // namespace sr::audioplat

#include "platform/audio/file_stream.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/audio/decode_worker.h"
#include "platform/audio/engine.h"

namespace sr::audioplat {

FileStream::FileStream(std::unique_ptr<Decoder> decoder, DWORD ctype, DWORD flags, bool network)
    : Channel(ctype, decoder->rate(), decoder->chans(), flags), m_decoder(std::move(decoder)),
      m_worker(network ? DecodeWorker::network() : DecodeWorker::instance()),
      m_length(m_decoder->length() < 0 ? -1 : m_decoder->length()),
      m_seekable(m_decoder->seekable() && m_length >= 0), m_loopEnd(m_length < 0 ? INT64_MAX : m_length),
      m_seekRequest(packSeek(1, 0)),
      m_ring(std::make_unique_for_overwrite<float[]>(std::size_t(kRingFrames) * chans())) {
    m_cue.frames = std::make_unique_for_overwrite<float[]>(std::size_t(kCacheFrames) * chans());
    m_worker.add(this);
}

FileStream::~FileStream() {
    if (m_removed)
        return;
    m_decoder->abort();
    m_worker.remove(this);
}

void FileStream::dispose() noexcept {
    m_decoder->abort(); // a network read under way gives up at once
    m_worker.dispose(this);
}

// ---- reader side -------------------------------------------------------------------------------

bool FileStream::tryLockConsumer(int spins) noexcept {
    for (int i = 0; i < spins; ++i) {
        bool expected = false;
        if (m_consumerLock.compare_exchange_weak(expected, true, std::memory_order_acquire))
            return true;
    }
    return false;
}

void FileStream::lockConsumer() noexcept {
    while (!tryLockConsumer(256))
        std::this_thread::yield();
}

bool FileStream::tryPin(Kept& kept, std::int64_t frame) noexcept {
    kept.pinned.store(true, std::memory_order_seq_cst);
    if (kept.holds(frame)) {
        m_kept = &kept;
        m_keptOffset = int(frame - kept.start);
        return true;
    }
    kept.pinned.store(false, std::memory_order_seq_cst);
    return false;
}

bool FileStream::tryPinCache(std::int64_t frame) noexcept {
    return tryPin(m_cue, frame) || tryPin(m_tail, frame);
}

void FileStream::unpinCache() noexcept {
    if (m_kept)
        m_kept->pinned.store(false, std::memory_order_seq_cst);
    m_kept = nullptr;
}

void FileStream::releaseDesc(const Desc& d) noexcept {
    const std::uint64_t read = d.start + std::uint64_t(d.frames);
    m_readIndex.store(read, std::memory_order_release);
    m_descRead.store(m_descRead.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    // Half the ring is free again: the worker tops it up (see wantsService).
    if (m_consumerStarted.load(std::memory_order_relaxed) &&
        !m_producerDone.load(std::memory_order_relaxed) &&
        m_writeIndex.load(std::memory_order_relaxed) - read <= std::uint64_t(kRingFrames) / 2)
        m_worker.wake();
}

void FileStream::discardStale() noexcept {
    while (m_descRead.load(std::memory_order_relaxed) != m_descWrite.load(std::memory_order_acquire)) {
        const Desc& d = m_desc[m_descRead.load(std::memory_order_relaxed) % kDescs];
        if (d.epoch == m_readerEpoch)
            break;
        releaseDesc(d);
    }
}

void FileStream::reseek(std::int64_t frame) noexcept {
    const std::uint32_t epoch = (seekEpoch(m_seekRequest.load(std::memory_order_relaxed)) + 1) & 0xFFFFFF;
    m_readerEpoch = epoch;
    m_seekRequest.store(packSeek(epoch, frame), std::memory_order_release);
    if (m_haveDesc) {
        releaseDesc(m_cur);
        m_haveDesc = false;
    }
    discardStale();
    unpinCache();
    m_pos = frame;
    m_ended = false;
    tryPinCache(frame);
    m_posPub.store(frame, std::memory_order_release);
    wakeWorker();
}

void FileStream::wakeWorker() noexcept {
    if (playing())
        m_worker.wake();
    else
        m_worker.wakePool();
}

void FileStream::jumpTo(std::int64_t frame) noexcept {
    if (m_haveDesc) {
        releaseDesc(m_cur);
        m_haveDesc = false;
    }
    discardStale();
    unpinCache();
    // The producer loops too: when its next block starts at the loop start, the jump is already decoded.
    if (m_descRead.load(std::memory_order_relaxed) != m_descWrite.load(std::memory_order_acquire)) {
        const Desc& d = m_desc[m_descRead.load(std::memory_order_relaxed) % kDescs];
        if (d.kind == kData && d.pos == frame) {
            m_pos = frame;
            return;
        }
    }
    reseek(frame);
}

void FileStream::serviceNow() noexcept {
    sync::LockGuard lock(producerMutex);
    service();
}

int FileStream::setPositionFrames(std::int64_t frame) noexcept {
    if (!m_seekable)
        return BASS_ERROR_NOTAVAIL; // a live stream cannot be repositioned
    if (frame < 0 || frame > m_length)
        return BASS_ERROR_POSITION;
    lockConsumer();
    reseek(frame);
    unlockConsumer();
    noteReposition();
    if (decoding() && !mixer && state() == int(BASS_ACTIVE_STOPPED))
        setState(int(BASS_ACTIVE_PLAYING));
    return 0;
}

int FileStream::setLoopPoint(DWORD mode, std::int64_t frame) noexcept {
    if (frame < 0)
        return BASS_ERROR_POSITION;
    if (!m_seekable)
        return BASS_ERROR_NOTAVAIL;
    // Only the decoding ahead of a playing stream can be at a loop point soon; a stream waiting for a
    // press wants nothing new from its worker (loading a slot sets both points on every stream).
    if (mode == BASS_POS_LOOP) {
        m_loopStart.store(std::min(frame, m_length), std::memory_order_release);
        if (playing())
            m_worker.wake();
        return 0;
    }
    if (mode == BASS_POS_END) {
        m_loopEnd.store(std::min(frame, m_length), std::memory_order_release);
        if (playing())
            m_worker.wake();
        return 0;
    }
    return BASS_ERROR_NOTAVAIL;
}

std::int64_t FileStream::loopPoint(DWORD mode) const noexcept {
    if (mode == BASS_POS_LOOP)
        return m_loopStart.load();
    if (mode == BASS_POS_END)
        return m_loopEnd.load();
    return -1;
}

bool FileStream::beginRender() noexcept {
    m_renderLocked = tryLockConsumer(4096);
    return m_renderLocked;
}

void FileStream::endRender() noexcept {
    m_posPub.store(m_pos, std::memory_order_release);
    if (m_renderLocked)
        unlockConsumer();
    m_renderLocked = false;
}

void FileStream::settle() noexcept {
    // On the manual clock the reader decodes what it lacks itself (unless a test holds the decoding).
    const bool manual = Engine::instance().manualClock() && !DecodeWorker::held();
    for (int guard = 0; guard < 64; ++guard) {
        if (m_ended)
            return;
        const std::int64_t loopEnd = m_loopEnd.load(std::memory_order_acquire);
        const std::int64_t loopStart = m_loopStart.load(std::memory_order_acquire);
        const bool looping = (flags() & BASS_SAMPLE_LOOP) && loopEnd > loopStart;
        if (m_pos >= loopEnd) {
            if (looping) {
                jumpTo(loopStart);
                continue;
            }
            m_ended = true;
            return;
        }
        if (m_kept) {
            if (m_keptOffset < m_kept->count)
                return;
            unpinCache();
            continue;
        }
        if (m_haveDesc) {
            if (m_curOffset < m_cur.frames)
                return;
            releaseDesc(m_cur);
            m_haveDesc = false;
        }
        discardStale();
        if (m_descRead.load(std::memory_order_relaxed) == m_descWrite.load(std::memory_order_acquire)) {
            if (tryPinCache(m_pos)) {
                // The frames after a loop end, while the decoder went back to the loop start: it goes on
                // from their end instead.
                if (m_kept == &m_tail)
                    reseek(m_pos);
                continue;
            }
            if (!manual)
                return; // not decoded yet: the channel stalls for this block
            serviceNow();
            // What it decoded is in the ring, or only in the cue cache (nothing is decoded past the cache
            // before the first read).
            if (m_descRead.load(std::memory_order_relaxed) == m_descWrite.load(std::memory_order_acquire) &&
                !m_cue.holds(m_pos))
                return;
            continue;
        }
        const Desc d = m_desc[m_descRead.load(std::memory_order_relaxed) % kDescs];
        if (d.kind == kEof) {
            if (looping) {
                releaseDesc(d);
                reseek(loopStart);
                continue;
            }
            releaseDesc(d);
            m_ended = true;
            return;
        }
        if (d.kind == kEndPos) {
            // The producer stopped at an end position that has moved since: decode on from here.
            releaseDesc(d);
            reseek(m_pos);
            continue;
        }
        if (!m_seekable && d.pos != m_pos) {
            m_pos = d.pos; // a live stream goes on with whatever arrives next
        }
        if (d.pos + d.frames <= m_pos || d.pos > m_pos) {
            // The decoder went elsewhere (it turned back at a loop end that has since been released or
            // moved): it starts again from here, and the frames kept after the loop end play meanwhile.
            reseek(m_pos);
            continue;
        }
        m_cur = d;
        m_curOffset = int(m_pos - d.pos);
        m_haveDesc = true;
        return;
    }
}

int FileStream::produce(float* out, int frames) noexcept {
    if (m_ended)
        return 0;
    const int ch = chans();
    const std::int64_t loopEnd = m_loopEnd.load(std::memory_order_acquire);
    int n = int(std::min<std::int64_t>(frames, loopEnd - m_pos));
    if (n <= 0)
        return 0;
    if (m_kept) {
        n = std::min(n, m_kept->count - m_keptOffset);
        if (n <= 0)
            return 0;
        std::memcpy(out, m_kept->frames.get() + std::size_t(m_keptOffset) * ch,
                    sizeof(float) * std::size_t(n) * ch);
        m_keptOffset += n;
    } else if (m_haveDesc) {
        n = std::min(n, m_cur.frames - m_curOffset);
        if (n <= 0)
            return 0;
        const std::uint64_t start = m_cur.start + std::uint64_t(m_curOffset);
        for (int done = 0; done < n;) {
            const std::size_t idx = std::size_t((start + std::uint64_t(done)) % kRingFrames);
            const int run = std::min<int>(n - done, int(kRingFrames - idx));
            std::memcpy(out + std::size_t(done) * ch, m_ring.get() + idx * ch,
                        sizeof(float) * std::size_t(run) * ch);
            done += run;
        }
        m_curOffset += n;
    } else {
        return 0;
    }
    m_pos += n;
    m_posPub.store(m_pos, std::memory_order_release);
    if (!m_consumerStarted.load(std::memory_order_relaxed)) {
        m_consumerStarted.store(true, std::memory_order_relaxed);
        m_worker.wake(); // from here on it keeps a full lead
    }
    return n;
}

// ---- producer side -----------------------------------------------------------------------------

bool FileStream::wantsService() const noexcept {
    if (superseded())
        return true;
    if (m_producerDone.load(std::memory_order_relaxed))
        return false;
    const std::uint64_t used =
        m_writeIndex.load(std::memory_order_relaxed) - m_readIndex.load(std::memory_order_acquire);
    if (!m_consumerStarted.load(std::memory_order_relaxed))
        return used < std::uint64_t(stoppedLead());
    return used <= std::uint64_t(kRingFrames) / 2;
}

int FileStream::stoppedLead() const noexcept {
    // A press plays the cue cache first, and the first frames it takes wake the worker to go on from its
    // end; a stream without one (a network stream, a cache that could not be decoded) needs a lead.
    return m_cue.published.load(std::memory_order_seq_cst) ? 0 : 2 * kBatchFrames;
}

bool FileStream::service() {
    const std::uint64_t req = m_seekRequest.load(std::memory_order_acquire);
    if (seekEpoch(req) != m_producerEpoch.load(std::memory_order_relaxed))
        startEpoch(seekEpoch(req), seekFrame(req));
    for (int i = 0; i < kRingFrames / kBatchFrames; ++i) {
        if (superseded())
            return true;
        if (!fillBatch())
            break;
    }
    return false;
}

void FileStream::startEpoch(std::uint32_t epoch, std::int64_t frame) {
    m_producerEpoch.store(epoch, std::memory_order_relaxed);
    m_producerDone.store(false, std::memory_order_relaxed);
    if (!m_seekable)
        return; // read on from where the stream is; no cue cache
    const Kept* kept = m_cue.holds(frame) ? &m_cue : m_tail.holds(frame) ? &m_tail : nullptr;
    std::int64_t from = frame;
    if (kept) {
        from = kept->end();
        m_decoder->seek(from);
    } else if (rebuildCache(frame)) {
        from = m_cue.end(); // the decoder stands right after the cache
    } else if (superseded()) {
        return; // service() starts the newer position's epoch next
    } else {
        m_decoder->seek(from);
    }
    m_decodePos = from;
}

bool FileStream::superseded() const noexcept {
    return seekEpoch(m_seekRequest.load(std::memory_order_acquire)) !=
           m_producerEpoch.load(std::memory_order_relaxed);
}

bool FileStream::rebuildCache(std::int64_t frame) {
    return fill(m_cue, frame, kCacheFrames, true, true);
}

void FileStream::keepTail(std::int64_t loopEnd) {
    if (loopEnd >= m_length || (m_tail.published.load(std::memory_order_seq_cst) && m_tail.start == loopEnd))
        return; // nothing after it, or kept on an earlier turn
    if (!m_tail.frames)
        m_tail.frames = std::make_unique_for_overwrite<float[]>(std::size_t(kTailFrames) * chans());
    fill(m_tail, loopEnd, kTailFrames, m_decodePos != loopEnd);
}

bool FileStream::fill(Kept& kept, std::int64_t frame, int capacity, bool seek, bool abandonable) {
    kept.published.store(false, std::memory_order_seq_cst);
    if (kept.pinned.load(std::memory_order_seq_cst)) {
        kept.published.store(kept.start >= 0 && kept.count > 0, std::memory_order_seq_cst);
        return false;
    }
    if (seek && !m_decoder->seek(frame))
        return false;
    int got = 0;
    while (got < capacity) {
        // A stream is made at frame 0 and cued right after: the cache of the newer position is the one
        // a press plays, so this one is dropped rather than decoded to its end.
        if (abandonable && superseded()) {
            kept.count = 0;
            return false;
        }
        const int n = m_decoder->read(kept.frames.get() + std::size_t(got) * chans(), capacity - got);
        if (n <= 0)
            break;
        got += n;
    }
    kept.start = frame;
    kept.count = got;
    kept.published.store(got > 0, std::memory_order_seq_cst);
    return got > 0;
}

void FileStream::pushDesc(std::int64_t pos, int frames, DescKind kind) {
    const std::uint64_t w = m_descWrite.load(std::memory_order_relaxed);
    const std::uint64_t start = m_writeIndex.load(std::memory_order_relaxed);
    m_desc[w % kDescs] = Desc{start, pos, frames, m_producerEpoch.load(std::memory_order_relaxed), kind};
    m_writeIndex.store(start + std::uint64_t(frames), std::memory_order_relaxed);
    m_descWrite.store(w + 1, std::memory_order_release);
}

bool FileStream::fillBatch() {
    if (m_producerDone.load(std::memory_order_relaxed))
        return false;
    if (m_descWrite.load(std::memory_order_relaxed) - m_descRead.load(std::memory_order_acquire) >=
        kDescs - 1)
        return false;
    const std::uint64_t writeIndex = m_writeIndex.load(std::memory_order_relaxed);
    const std::uint64_t used = writeIndex - m_readIndex.load(std::memory_order_acquire);
    if (used + kBatchFrames > std::uint64_t(kRingFrames))
        return false;
    if (!m_consumerStarted.load(std::memory_order_relaxed) && used >= std::uint64_t(stoppedLead()))
        return false;
    const std::int64_t loopEnd = m_loopEnd.load(std::memory_order_acquire);
    const std::int64_t loopStart = m_loopStart.load(std::memory_order_acquire);
    const bool looping = (flags() & BASS_SAMPLE_LOOP) && loopEnd > loopStart;
    if (m_decodePos >= loopEnd) {
        if (looping && used > std::uint64_t(kJumpLeadFrames))
            return false; // not yet: see kJumpLeadFrames
        if (looping)
            keepTail(loopEnd);
        if (looping && m_decoder->seek(loopStart)) {
            m_decodePos = loopStart;
        } else {
            pushDesc(m_decodePos, 0, kEndPos);
            m_producerDone.store(true, std::memory_order_relaxed);
            return false;
        }
    }
    // Decoded straight into the free part of the ring, up to its end (the next batch goes on from its start).
    const int ch = chans();
    const std::size_t at = std::size_t(writeIndex % kRingFrames);
    const int limit = int(std::min<std::int64_t>(std::min<std::int64_t>(kBatchFrames, loopEnd - m_decodePos),
                                                 std::int64_t(kRingFrames) - std::int64_t(at)));
    const int n = m_decoder->read(m_ring.get() + at * ch, limit);
    if (n <= 0) {
        if (looping && m_decodePos > loopStart && m_decoder->seek(loopStart)) {
            m_decodePos = loopStart;
            return true;
        }
        pushDesc(m_decodePos, 0, kEof);
        m_producerDone.store(true, std::memory_order_relaxed);
        return false;
    }
    pushDesc(m_decodePos, n, kData);
    m_decodePos += n;
    return true;
}

} // namespace sr::audioplat

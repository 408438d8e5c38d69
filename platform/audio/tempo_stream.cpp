#include "platform/audio/tempo_stream.h"

#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "platform/audio/engine.h"
#include "platform/audio/stretch_ahead.h"
#include "platform/audio/stretcher_prep.h"

namespace sr::audioplat {

namespace {

constexpr int kMinFeed = 64;
constexpr int kMaxFeed = 2048;
constexpr int kMaxLead = 4096;

// The lead of the next stream that starts stretching: a share of the output sequence by the golden ratio,
// so that any number of streams spread their sequences evenly over the periods of one.
int leadFor(int outputSequence) noexcept {
    static std::atomic<std::uint32_t> started{0};
    const std::uint32_t k = started.fetch_add(1, std::memory_order_relaxed);
    const double share = std::fmod(double(k) * 0.6180339887498949, 1.0);
    return int(share * std::clamp(outputSequence, 0, kMaxLead));
}

} // namespace

TempoStream::TempoStream(Channel* source, DWORD flags)
    : Channel(BASS_CTYPE_STREAM_TEMPO, source->rate(), source->chans(),
              (flags & ~BASS_FX_FREESOURCE) | (source->flags() & BASS_SAMPLE_FLOAT)),
      m_source(source), m_freeSource((flags & BASS_FX_FREESOURCE) != 0), m_freq(float(source->rate())),
      m_slot(std::make_shared<StretcherSlot>(source->rate(), source->chans())) {
    // A worker reads the source while it stretches ahead: the render thread must not advance it as idle.
    source->readElsewhere.store(true, std::memory_order_relaxed);
    StretchAhead::instance().add(this);
}

TempoStream::~TempoStream() {
    StretchAhead::instance().remove(this);
    m_slot->abandoned.store(true);
}

void TempoStream::waitForWorker() noexcept {
    while (m_slot->busy.exchange(true, std::memory_order_acquire))
        std::this_thread::yield();
    m_slot->busy.store(false, std::memory_order_release);
}

std::int64_t TempoStream::positionFrames() const noexcept {
    if (!m_stretching)
        return m_source->positionFrames();
    return m_positionPub.load(std::memory_order_acquire);
}

void TempoStream::warmHere() noexcept {
    if (touchReady())
        return;
    static const std::atomic<bool> never{false};
    auto touch = StretcherPrep::warm(rate(), chans(), never);
    StretcherPrep::install(*m_slot, touch);
}

int TempoStream::setPositionFrames(std::int64_t frame) noexcept {
    // Held like the stretcher, so that no worker stretching ahead feeds it from the new position before
    // the render thread has seen the reposition (the render thread holds it for one block at most).
    while (m_slot->busy.exchange(true, std::memory_order_acquire))
        std::this_thread::yield();
    const int rc = m_source->setPositionFrames(frame);
    if (rc == 0) {
        m_source->setState(int(BASS_ACTIVE_PLAYING));
        m_flushRequest.fetch_add(1, std::memory_order_release);
    }
    m_slot->busy.store(false, std::memory_order_release);
    if (rc != 0)
        return rc;
    noteReposition();
    return 0;
}

int TempoStream::setAttribute(DWORD attrib, float value, DWORD ms, bool log) noexcept {
    switch (attrib) {
    case BASS_ATTRIB_TEMPO:
        m_tempo.store(std::clamp(value, -95.0f, 5000.0f));
        break;
    case BASS_ATTRIB_TEMPO_PITCH:
        m_pitch.store(std::clamp(value, -60.0f, 60.0f));
        break;
    case BASS_ATTRIB_TEMPO_FREQ:
        m_freq.store(value <= 0 ? float(rate()) : std::clamp(value, rate() * 0.05f, rate() * 50.0f));
        break;
    default:
        return Channel::setAttribute(attrib, value, ms, log);
    }
    applySettings();
    if (!neutral() && !touchReady()) {
        auto& prep = StretcherPrep::instance();
        prep.keepStock(rate(), chans());
        // A stream that is not sounding gets its stretcher when it is started (prepareToSound): a palette
        // of tempo-changed slots holds only the stock's few. A sounding one changes tempo at once when the
        // stock has a stretcher; otherwise it plays on unchanged until its own is warm.
        if (sounding() && !prep.supply(*m_slot) && !m_prepPosted) {
            m_prepPosted = true;
            prep.post(m_slot);
        }
    }
    return 0;
}

void TempoStream::applySettings() noexcept {
    sync::LockGuard lock(m_slot->mutex);
    m_slot->tempo = m_tempo.load(std::memory_order_relaxed);
    m_slot->pitch = m_pitch.load(std::memory_order_relaxed);
    m_slot->rateFactor = double(m_freq.load(std::memory_order_relaxed)) / rate();
    if (m_slot->ready.load(std::memory_order_acquire)) {
        // The render thread holds the stretcher for one block at most.
        while (m_slot->busy.exchange(true, std::memory_order_acquire))
            std::this_thread::yield();
        m_slot->apply();
        m_settings.fetch_add(1, std::memory_order_release);
        m_slot->busy.store(false, std::memory_order_release);
    } else {
        m_settings.fetch_add(1, std::memory_order_release);
    }
}

int TempoStream::getAttribute(DWORD attrib, float& value) const noexcept {
    switch (attrib) {
    case BASS_ATTRIB_TEMPO:
        value = m_tempo.load();
        return 0;
    case BASS_ATTRIB_TEMPO_PITCH:
        value = m_pitch.load();
        return 0;
    case BASS_ATTRIB_TEMPO_FREQ:
        value = m_freq.load();
        return 0;
    default:
        return Channel::getAttribute(attrib, value);
    }
}

bool TempoStream::readyToSound(bool stretcher) const noexcept {
    // A start takes a warm stretcher from the stock when the stream has none of its own yet.
    return (!stretcher || neutral() || touchReady() || StretcherPrep::instance().stocked(rate(), chans())) &&
           m_source->readyToSound(stretcher);
}

void TempoStream::prepareToSound() noexcept {
    if (neutral() || touchReady())
        return;
    // A press must sound stretched in its first block: from the stock, or (when presses came faster
    // than the stock refills) warmed here.
    if (!StretcherPrep::instance().supply(*m_slot))
        warmHere();
}

bool TempoStream::sounding() const noexcept {
    return state() == int(BASS_ACTIVE_PLAYING) && (mixer != nullptr || !decoding());
}

bool TempoStream::neutral() const noexcept {
    return m_tempo.load(std::memory_order_relaxed) == 0.0f &&
           m_pitch.load(std::memory_order_relaxed) == 0.0f &&
           std::fabs(m_freq.load(std::memory_order_relaxed) - float(rate())) < 0.5f;
}

std::int64_t TempoStream::renderPosition() const noexcept {
    // Frames inside the stretcher were taken from the source but not heard yet: count what was heard.
    if (!m_stretching)
        return m_source->positionFrames();
    return m_anchor + std::int64_t(double(m_outFrames) * m_outputRatio);
}

std::int64_t TempoStream::wrapToLoop(std::int64_t frame) const noexcept {
    if (!(m_source->flags() & BASS_SAMPLE_LOOP))
        return frame;
    const std::int64_t start = std::max<std::int64_t>(0, m_source->loopPoint(BASS_POS_LOOP));
    const std::int64_t end = m_source->loopPoint(BASS_POS_END);
    if (end <= start || frame < end)
        return frame;
    return start + (frame - start) % (end - start);
}

bool TempoStream::sourceEnded() const noexcept {
    // In this order: the holder says how many frames the stretcher holds before it says the source is
    // done, and it writes frames ahead before it says the stretcher gave them up.
    if (m_stretching)
        return m_sourceDone.load(std::memory_order_acquire) &&
               m_stretcherHolds.load(std::memory_order_acquire) == 0 && aheadFrames() == 0;
    return m_source->state() != int(BASS_ACTIVE_PLAYING);
}

int TempoStream::produce(float* out, int frames) noexcept {
    bool ready = touchReady();
    if (!ready && !neutral() && Engine::instance().manualClock()) {
        warmHere(); // the caller's thread renders: it may wait
        ready = touchReady();
    }
    if (!ready)
        return produceWith(out, frames, false);
    m_touch = m_slot->touch.get();
    const bool repositioned = m_flushRequest.load(std::memory_order_acquire) != m_flushSeen;
    // Stretched ahead by a worker: the render thread only copies.
    if (m_stretching && !repositioned && aheadFrames() >= frames) {
        const int n = takeAhead(out, frames);
        askAhead(frames);
        return n;
    }
    // A worker stretching ahead, or the UI thread applying a setting, holds the stretcher for a moment:
    // this block has what was stretched ahead, or comes a moment late rather than wait.
    bool held = !m_slot->busy.exchange(true, std::memory_order_acquire);
    if (!held && Engine::instance().manualClock()) {
        // The caller's thread renders: it may wait, so that a slow worker changes nothing it renders.
        while (m_slot->busy.exchange(true, std::memory_order_acquire))
            std::this_thread::yield();
        held = true;
    }
    if (!held) {
        if (!m_stretching || repositioned)
            return 0;
        const int n = takeAhead(out, frames);
        askAhead(frames);
        return n;
    }
    const int n = produceWith(out, frames, true);
    m_slot->busy.store(false, std::memory_order_release);
    if (m_stretching)
        askAhead(frames);
    return n;
}

int TempoStream::produceWith(float* out, int frames, bool ready) noexcept {
    const std::uint32_t flush = m_flushRequest.load(std::memory_order_acquire);
    if (flush != m_flushSeen) {
        // Repositioned: the stretcher starts afresh, and neutral settings pass through again.
        m_flushSeen = flush;
        if (ready) {
            m_touch->clear();
            m_aheadRead.store(m_aheadWrite.load(std::memory_order_relaxed), std::memory_order_relaxed);
            m_aheadAllowed = false;
        }
        m_stretching = false;
        m_sourceDone = false;
        m_stretcherHolds.store(0, std::memory_order_relaxed);
        m_passedThrough = false;
    }
    if (!m_stretching && !ready && !neutral() && !m_passedThrough)
        return 0; // its stretcher is still warming up: start a moment late rather than at the wrong tempo
    if (!m_stretching && ready && !neutral()) {
        m_stretching = true;
        m_settingsSeen = m_settings.load(std::memory_order_acquire);
        m_outputRatio = m_slot->ratio.load(std::memory_order_acquire);
        m_anchor = m_source->positionFrames();
        m_outFrames = 0;
        m_expectedBefore = 0;
        m_fedAtRatio = 0;
        m_receivedOut = 0;
        m_lead = leadFor(m_slot->outputSequence.load(std::memory_order_acquire));
        m_aheadFlush = m_flushSeen;
        m_aheadAllowed = true;
    }
    // Once stretching, the stream stays in the stretcher until it is repositioned, so that a setting
    // returning to neutral does not drop the frames inside it.
    if (m_stretching)
        return produceStretched(out, frames);
    if (m_source->state() != int(BASS_ACTIVE_PLAYING))
        return 0;
    const int n = m_source->render(out, frames, false);
    if (n > 0)
        m_passedThrough = true;
    return n;
}

void TempoStream::finishStretch() noexcept {
    // Push the last frames out with silence until the stretcher has given all it owes, then cut what
    // the silence added.
    const std::int64_t owed = std::max<std::int64_t>(
        0, std::llround(m_expectedBefore + double(m_fedAtRatio) * m_feedRatio) - m_receivedOut);
    constexpr int kChunk = 128;
    soundtouch::SoundTouch* touch = m_slot->touch.get();
    std::fill_n(m_slot->input.data(), std::size_t(kChunk) * chans(), 0.0f);
    for (int i = 0; std::int64_t(touch->numSamples()) < owed && i < 200; ++i)
        touch->putSamples(m_slot->input.data(), kChunk);
    touch->adjustAmountOfSamples(unsigned(owed));
    m_stretcherHolds.store(int(touch->numSamples()), std::memory_order_release);
    m_sourceDone.store(true, std::memory_order_release);
}

void TempoStream::followSettings() noexcept {
    const std::uint32_t settings = m_settings.load(std::memory_order_acquire);
    if (settings != m_settingsSeen) {
        // Applied to the stretcher already: keep the heard position continuous across the change.
        m_settingsSeen = settings;
        m_anchor = m_anchor + std::int64_t(double(m_outFrames) * m_outputRatio);
        m_outFrames = 0;
        m_outputRatio = m_slot->ratio.load(std::memory_order_acquire);
    }
}

void TempoStream::feed(int target) noexcept {
    // The source's cue cache makes the feeding a memory copy; the stretching is the cost, and it comes a
    // sequence at a time: fed no more than it lacks, each stream stretches its next sequence when its
    // lead runs out, and the leads differ from stream to stream, so that streams started together do not
    // all stretch at once.
    soundtouch::SoundTouch* touch = m_slot->touch.get();
    for (int guard = 0; int(touch->numSamples()) < target && !m_sourceDone && guard < 64; ++guard) {
        if (m_source->state() != int(BASS_ACTIVE_PLAYING)) {
            finishStretch();
            break;
        }
        const double lacking = double(target - int(touch->numSamples()));
        const int want =
            std::clamp(int(lacking / touch->getInputOutputSampleRatio()) + 1, kMinFeed, kMaxFeed);
        const int got = m_source->render(m_slot->input.data(), want, false);
        if (got > 0) {
            touch->putSamples(m_slot->input.data(), unsigned(got));
            // Counted in whole frames per ratio, so that the end comes out the same however the
            // feeding was split.
            const double ratio = touch->getInputOutputSampleRatio();
            if (ratio != m_feedRatio) {
                m_expectedBefore += double(m_fedAtRatio) * m_feedRatio;
                m_fedAtRatio = 0;
                m_feedRatio = ratio;
            }
            m_fedAtRatio += got;
        }
        if (got < want) {
            if (m_source->state() != int(BASS_ACTIVE_PLAYING))
                finishStretch();
            break; // stalled source: try again next block
        }
    }
}

void TempoStream::heard(int frames) noexcept {
    m_outFrames += frames;
    // A looping source went back to its loop start: so does the heard position, once it passes the end.
    const std::int64_t pos = renderPosition();
    const std::int64_t inLoop = wrapToLoop(pos);
    if (inLoop != pos)
        m_anchor -= pos - inLoop;
    m_positionPub.store(renderPosition(), std::memory_order_release);
}

void TempoStream::askAhead(int frames) noexcept {
    // What the next block would stretch if nothing were ahead, and at least a block more, so that a
    // worker still busy with it when the next block comes does not hold that block up: a worker stretches
    // it meanwhile. A setting reaches what is heard as before (a block later at most), but for the
    // sequence stretched ahead in those blocks.
    const int target = frames + std::max(m_lead, frames);
    if (aheadFrames() >= target || m_sourceDone.load(std::memory_order_relaxed))
        return;
    m_aheadTarget.store(target, std::memory_order_relaxed);
    m_aheadWanted.store(true, std::memory_order_release);
    StretchAhead::instance().wake();
}

int TempoStream::takeAhead(float* out, int frames) noexcept {
    followSettings();
    const std::uint64_t read = m_aheadRead.load(std::memory_order_relaxed);
    const int n = int(std::min<std::int64_t>(frames, aheadFrames()));
    const int ch = chans();
    const int at = int(read % kAheadFrames);
    const int first = std::min(n, kAheadFrames - at);
    const float* ring = m_slot->ahead.get();
    std::copy_n(ring + std::size_t(at) * ch, std::size_t(first) * ch, out);
    std::copy_n(ring, std::size_t(n - first) * ch, out + std::size_t(first) * ch);
    m_aheadRead.store(read + std::uint64_t(n), std::memory_order_release);
    heard(n);
    return n;
}

int TempoStream::produceStretched(float* out, int frames) noexcept {
    // What a worker stretched ahead comes first, then what the stretcher holds (fed until it holds the
    // rest of this block and the stream's lead, so that a start sounds in its first block).
    int n = takeAhead(out, frames);
    if (n < frames) {
        feed(frames - n + m_lead);
        const int got = int(m_touch->receiveSamples(out + std::size_t(n) * chans(), unsigned(frames - n)));
        m_receivedOut += got;
        m_stretcherHolds.store(int(m_touch->numSamples()), std::memory_order_release);
        heard(got);
        n += got;
    }
    return n;
}

void TempoStream::stretchAhead() noexcept {
    // A worker, holding the stretcher: only for the reposition the render thread saw last, and only while
    // the stream plays.
    m_aheadWanted.store(false, std::memory_order_release);
    if (!m_aheadAllowed || m_flushRequest.load(std::memory_order_acquire) != m_aheadFlush ||
        state() != int(BASS_ACTIVE_PLAYING))
        return;
    soundtouch::SoundTouch* touch = m_slot->touch.get();
    const std::uint64_t write = m_aheadWrite.load(std::memory_order_relaxed);
    const std::int64_t ahead = std::int64_t(write - m_aheadRead.load(std::memory_order_acquire));
    const int target = m_aheadTarget.load(std::memory_order_relaxed);
    if (ahead >= target)
        return;
    feed(int(target - ahead));
    // Everything the stretcher gave goes into the ring, as far as it has room.
    const int ch = chans();
    int moved = 0;
    int room = int(kAheadFrames - ahead);
    for (int part = 0; part < 2 && room > 0 && touch->numSamples() > 0; ++part) {
        const int at = int((write + std::uint64_t(moved)) % kAheadFrames);
        const int span = std::min(room, kAheadFrames - at);
        const int got =
            int(touch->receiveSamples(m_slot->ahead.get() + std::size_t(at) * ch, unsigned(span)));
        moved += got;
        room -= got;
    }
    m_receivedOut += moved;
    m_aheadWrite.store(write + std::uint64_t(moved), std::memory_order_release);
    m_stretcherHolds.store(int(touch->numSamples()), std::memory_order_release);
}

} // namespace sr::audioplat

/*
 * Implements what the channel kinds share, with render() as the centre. A pass of its loop fires
 * the syncs at the current position, pulls frames from the subclass through produce(), runs them
 * through the effect chain and DSP volume, then records levels and applies the channel volume.
 * Control calls from other threads reach the render thread through atomics and the published sync
 * and effect lists, so rendering takes no lock here. Channels that a cycle leaves out go through
 * advanceIdle() instead, which keeps their slides on time.
 */
#include "platform/audio/channel.h"

#include "platform/audio/engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sr::audioplat {

// A decoding channel counts as playing from the start, because render() delivers nothing in any
// other state; a playable one waits for a start. The channel count is held to 1 to kMaxChans.
Channel::Channel(DWORD ctype, int rate, int chans, DWORD flags) noexcept
    : Object(ObjectKind::Channel),
      m_state((flags & BASS_STREAM_DECODE) ? int(BASS_ACTIVE_PLAYING) : int(BASS_ACTIVE_STOPPED)),
      m_ctype(ctype), m_rate(rate), m_chans(std::clamp(chans, 1, kMaxChans)), m_flags(flags) {
    levels.setRate(rate);
}

Channel::~Channel() {
    // A channel still open when the engine goes at exit keeps its effects and lists to the end (a free takes
    // them off first).
    if (const FxList* list = fx.load(std::memory_order_acquire)) {
        for (Effect* e : list->items)
            delete e;
        delete list;
    }
    // Only the list goes here; the Sync objects it points to belong to ownedSyncs.
    delete syncs.load(std::memory_order_acquire);
}

void Channel::prepareEffects() {
    if (const FxList* list = fx.load(std::memory_order_acquire))
        for (Effect* e : list->items)
            e->beforeStart();
}

// Replaces only the bits in mask and returns the resulting flags, so a mask of 0 just reads them.
// With flags 0x200004, a call with (0, 4) clears the loop bit and gives 0x200000. The loop retries
// when another thread changed the flags meanwhile, so neither change is lost.
DWORD Channel::setFlags(DWORD flags, DWORD mask) noexcept {
    DWORD cur = m_flags.load(std::memory_order_relaxed);
    DWORD next;
    do {
        next = (cur & ~mask) | (flags & mask);
    } while (!m_flags.compare_exchange_weak(cur, next, std::memory_order_acq_rel));
    return next;
}

// Only a real change is counted, but setting the playing state wakes the render clock even when
// the channel was already playing.
void Channel::setState(int s) noexcept {
    if (m_state.exchange(s, std::memory_order_acq_rel) != s)
        noteStateChange();
    if (s == int(BASS_ACTIVE_PLAYING))
        Engine::instance().wakeClock();
}

void Channel::noteStateChange() noexcept {
    Engine::instance().stateChanges.fetch_add(1, std::memory_order_release);
}

// Compare and exchange, so that a state set by another thread in the meantime is not overwritten:
// if a pause arrives first, stopping from playing returns false and the pause stands.
bool Channel::stopIf(int from) noexcept {
    if (!m_state.compare_exchange_strong(from, int(BASS_ACTIVE_STOPPED)))
        return false;
    noteStateChange();
    return true;
}

DWORD Channel::activeState() const noexcept {
    const int s = state();
    if (s == int(BASS_ACTIVE_PLAYING) && m_stalled.load(std::memory_order_relaxed))
        return BASS_ACTIVE_STALLED;
    return DWORD(s);
}

int Channel::setAttribute(DWORD attrib, float value, DWORD ms, bool log) noexcept {
    if (ms != 0 && (attrib == BASS_ATTRIB_VOL || attrib == BASS_ATTRIB_VOLDSP))
        Engine::instance().wakeClock(); // a slide runs on the render thread's time
    switch (attrib) {
    case BASS_ATTRIB_VOL:
        m_vol.command(value, ms, log);
        return 0;
    case BASS_ATTRIB_VOLDSP:
        // A negative value set without a slide becomes 0; with a slide time it is passed on
        // unchanged.
        m_volDsp.command(value < 0 && ms == 0 ? 0.0f : value, ms, log);
        return 0;
    case BASS_ATTRIB_VOLDSP_PRIORITY:
        m_volDspPriority.store(int(value), std::memory_order_release);
        return 0;
    case BASS_ATTRIB_TAIL:
        m_tail.store(std::max(0.0f, value), std::memory_order_relaxed);
        return 0;
    case BASS_ATTRIB_BUFFER:
        m_buffer.store(std::max(0.0f, value), std::memory_order_relaxed);
        return 0;
    // Pan is accepted without effect, and getAttribute() reports it as 0.
    case BASS_ATTRIB_PAN:
        return 0;
    default:
        return BASS_ERROR_ILLTYPE;
    }
}

int Channel::getAttribute(DWORD attrib, float& value) const noexcept {
    switch (attrib) {
    case BASS_ATTRIB_VOL:
        value = m_vol.value();
        return 0;
    case BASS_ATTRIB_VOLDSP:
        value = m_volDsp.value();
        return 0;
    case BASS_ATTRIB_VOLDSP_PRIORITY:
        value = float(m_volDspPriority.load());
        return 0;
    case BASS_ATTRIB_TAIL:
        value = m_tail.load();
        return 0;
    case BASS_ATTRIB_BUFFER:
        value = m_buffer.load();
        return 0;
    case BASS_ATTRIB_FREQ:
        value = float(m_rate);
        return 0;
    case BASS_ATTRIB_PAN:
        value = 0;
        return 0;
    default:
        return BASS_ERROR_ILLTYPE;
    }
}

bool Channel::isSliding(DWORD attrib) const noexcept {
    if (attrib == BASS_ATTRIB_VOL)
        return m_vol.sliding();
    if (attrib == BASS_ATTRIB_VOLDSP)
        return m_volDsp.sliding();
    return false;
}

void Channel::resetEffects() noexcept {
    if (const FxList* list = fx.load(std::memory_order_acquire))
        for (Effect* e : list->items)
            e->reset();
}

void Channel::fireSyncs(std::int64_t pos) noexcept {
    const SyncList* list = syncs.load(std::memory_order_acquire);
    if (!list)
        return;
    for (Sync* s : list->items) {
        if (s->frame != pos)
            continue;
        // The exchange claims a one-time sync, so it runs once even if a loop or a jump passes its
        // frame again.
        if (s->onetime && s->fired.exchange(true, std::memory_order_acq_rel))
            continue;
        s->proc(s->handle, handle(), 0, s->user);
    }
}

void Channel::fireSyncsBetween(std::int64_t from, std::int64_t to) noexcept {
    const SyncList* list = syncs.load(std::memory_order_acquire);
    if (!list)
        return;
    for (Sync* s : list->items) {
        if (s->frame < from || s->frame > to)
            continue;
        if (s->onetime && s->fired.exchange(true, std::memory_order_acq_rel))
            continue;
        s->proc(s->handle, handle(), 0, s->user);
    }
}

// Returns INT64_MAX when no sync lies ahead. One-time syncs that have fired are passed over, so
// they no longer split blocks.
std::int64_t Channel::nextSyncAfter(std::int64_t pos) const noexcept {
    const SyncList* list = syncs.load(std::memory_order_acquire);
    std::int64_t best = INT64_MAX;
    if (!list)
        return best;
    for (const Sync* s : list->items) {
        if (s->frame > pos && s->frame < best && !(s->onetime && s->fired.load(std::memory_order_relaxed)))
            best = s->frame;
    }
    return best;
}

void Channel::applyVolDsp(float* buf, int frames) noexcept {
    m_volDsp.update(m_rate);
    // With no slide running and a gain of exactly 1 the samples would not change, so the loop is
    // skipped.
    if (!m_volDsp.active() && m_volDsp.current() == 1.0f)
        return;
    const int ch = m_chans;
    for (int i = 0; i < frames; ++i) {
        const float g = m_volDsp.next();
        for (int c = 0; c < ch; ++c)
            buf[i * ch + c] *= g;
    }
    m_volDsp.publish();
}

void Channel::applyChain(float* buf, int frames) noexcept {
    const FxList* list = fx.load(std::memory_order_acquire);
    // Lists are replaced as a whole, so a different pointer means a different chain, whose effects
    // must be prepared before they process.
    if (list != m_preparedFx) {
        m_preparedFx = list;
        if (list)
            for (Effect* e : list->items)
                e->prepare(m_rate, m_chans);
    }
    const int volPriority = m_volDspPriority.load(std::memory_order_relaxed);
    bool volDone = false;
    if (list) {
        for (Effect* e : list->items) {
            // The volume stage runs before the first effect of lower priority. With effects at 10,
            // 5 and 1 and the volume at 5, it falls between 5 and 1. The default INT_MIN is below
            // no effect, so the volume then comes last.
            if (!volDone && e->priority() < volPriority) {
                applyVolDsp(buf, frames);
                volDone = true;
            }
            e->process(buf, frames, m_chans);
        }
    }
    if (!volDone)
        applyVolDsp(buf, frames);
}

int Channel::render(float* out, int frames, bool applyVol) noexcept {
    const int ch = m_chans;
    // At most kMaxBlock frames are written, whatever the caller asks for.
    frames = std::min(frames, kMaxBlock);
    renderedCycle.store(currentRenderCycle(), std::memory_order_relaxed);
    // A reposition since the last call lets syncs fire again at the same frame and cancels a tail
    // that was running or used up.
    const std::uint32_t rep = m_repositions.load(std::memory_order_acquire);
    if (rep != m_repositionSeen) {
        m_repositionSeen = rep;
        m_lastFiredAt = -1;
        m_tailLeft = -1;
    }
    m_vol.update(m_rate);
    int done = 0;
    int real = 0;
    bool stopped = false;
    const bool began = beginRender();
    while (began && done < frames && state() == int(BASS_ACTIVE_PLAYING)) {
        settle();
        const std::int64_t pos = nextFrame();
        // After a stall or during the tail the position stands still; remembering it keeps its
        // syncs from firing on every pass.
        if (pos != m_lastFiredAt) {
            m_lastFiredAt = pos;
            fireSyncs(pos);
            if (state() != int(BASS_ACTIVE_PLAYING))
                break;
            // A sync procedure may have started a slide; taking it up here lets it begin at this
            // very frame.
            m_vol.update(m_rate);
        }
        int limit = frames - done;
        const std::int64_t nextSync = nextSyncAfter(pos);
        // The sub-block ends where the next sync lies, so that it fires between the right two
        // frames. At position 900 with a sync at 1000, at most 100 frames are produced.
        if (nextSync != INT64_MAX)
            limit = int(std::min<std::int64_t>(limit, nextSync - pos));
        float* dst = out + std::size_t(done) * ch;
        int n = 0;
        if (m_tailLeft < 0)
            n = produce(dst, limit);
        if (n == 0) {
            if (!sourceEnded()) {
                m_stalled.store(true, std::memory_order_relaxed);
                break;
            }
            // The tail is counted in frames: 0.5 s at 44100 Hz gives 22050. -1 means it has not
            // begun, 0 that it is used up. Its silence still passes through the effect chain, so
            // echoes can ring out, but it does not count in the returned number.
            if (m_tailLeft < 0)
                m_tailLeft = std::int64_t(double(m_tail.load()) * m_rate);
            if (m_tailLeft == 0) {
                stopIf(int(BASS_ACTIVE_PLAYING));
                break;
            }
            n = int(std::min<std::int64_t>(limit, m_tailLeft));
            std::memset(dst, 0, sizeof(float) * std::size_t(n) * ch);
            m_tailLeft -= n;
        } else {
            m_lastFiredAt = -1; // frames were delivered: the next position may fire again after a jump
            real = done + n;
            // A stretched stream advances its source by more or less than it delivers: positions it
            // stepped over still fire, at the end of this sub-block.
            const std::int64_t after = nextFrame();
            // If the position went from 1000 to 1003, the syncs at 1001 and 1002 fire here; those
            // at 1003 are left to the next pass.
            if (after > pos + 1)
                fireSyncsBetween(pos + 1, after - 1);
        }
        m_stalled.store(false, std::memory_order_relaxed);
        applyChain(dst, n);
        if (!applyVol || (!m_vol.active() && !m_vol.stopPending())) {
            // One gain for the whole run: no slide runs, or it is not applied here.
            const float g = m_vol.current();
            // The levels take the gain as a factor, so they include the volume even when the
            // samples are left unscaled for the consumer.
            levels.addRun(dst, n, ch, g);
            if (applyVol && g != 1.0f)
                for (std::size_t i = 0; i < std::size_t(n) * ch; ++i)
                    dst[i] *= g;
            done += n;
            continue;
        }
        for (int i = 0; i < n && !stopped; ++i) {
            float* f = dst + std::size_t(i) * ch;
            const float g = applyVol ? m_vol.next() : m_vol.current();
            levels.add(f[0], ch > 1 ? f[1] : f[0], g);
            if (applyVol) {
                for (int c = 0; c < ch; ++c)
                    f[c] *= g;
                if (m_vol.takeStop()) {
                    // The fade reached its end: the channel stops after this frame.
                    std::memset(f + ch, 0, sizeof(float) * std::size_t(n - i - 1) * ch);
                    real = std::min(real, done + i + 1);
                    // Shortening n ends the loop and keeps the silenced rest out of done. If the
                    // fade ends at i = 99 of 512, 100 frames count.
                    n = i + 1;
                    stopped = true;
                }
            }
        }
        done += n;
        if (stopped)
            stopIf(int(BASS_ACTIVE_PLAYING));
    }
    if (began)
        endRender();
    m_vol.publish();
    if (done < frames)
        std::memset(out + std::size_t(done) * ch, 0, sizeof(float) * std::size_t(frames - done) * ch);
    return real;
}

void Channel::advanceIdle(double seconds) noexcept {
    const auto frames = std::int64_t(seconds * m_rate);
    m_vol.update(m_rate);
    m_vol.skip(frames);
    // A fade to a stop also completes on a channel that is not rendered, whether it is playing or
    // paused.
    if (m_vol.takeStop()) {
        stopIf(int(BASS_ACTIVE_PLAYING));
        stopIf(int(BASS_ACTIVE_PAUSED));
    }
    m_volDsp.update(m_rate);
    m_volDsp.skip(frames);
    // The stop request is taken and dropped: the DSP volume never stops the channel.
    m_volDsp.takeStop();
}

} // namespace sr::audioplat

// A channel of the audio graph: a file, module, tempo, mixer, split or recording stream. The base class
// owns what every channel has: play state, the volume attributes and their slides, position syncs, the
// effect chain with the DSP volume stage, the end-of-stream tail and the level history.
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/bass_api.h"
#include "platform/audio/effect.h"
#include "platform/audio/level_history.h"
#include "platform/audio/object_table.h"
#include "platform/audio/slide_param.h"
#include "platform/sync/lock.h"

namespace sr::audioplat {

// Largest block a channel is asked to render at once.
constexpr int kMaxBlock = 4096;
constexpr int kMaxChans = 8;

struct Sync {
    HSYNC handle = 0;
    std::int64_t frame = 0;
    SYNCPROC* proc = nullptr;
    void* user = nullptr;
    bool onetime = false;
    std::atomic<bool> fired{false};
};

// Immutable lists, replaced as a whole by the UI thread (old ones retired after the render cycle).
struct SyncList {
    std::vector<Sync*> items;
};
struct FxList {
    std::vector<Effect*> items; // sorted by priority, highest first
};

class Channel : public Object {
public:
    Channel(DWORD ctype, int rate, int chans, DWORD flags) noexcept;
    ~Channel() override;

    DWORD ctype() const noexcept { return m_ctype; }
    int rate() const noexcept { return m_rate; }
    int chans() const noexcept { return m_chans; }
    DWORD flags() const noexcept { return m_flags.load(std::memory_order_acquire); }
    DWORD setFlags(DWORD flags, DWORD mask) noexcept;
    bool decoding() const noexcept { return (flags() & BASS_STREAM_DECODE) != 0; }
    // Bytes of one frame in the stream's own sample format (16-bit unless created with the float flag).
    int bytesPerFrame() const noexcept { return m_chans * ((flags() & BASS_SAMPLE_FLOAT) ? 4 : 2); }
    int device = 0; // the device the channel was created on

    // Play state: BASS_ACTIVE_* (any thread).
    DWORD activeState() const noexcept;
    int state() const noexcept { return m_state.load(std::memory_order_acquire); }
    void setState(int s) noexcept;
    // Render thread, inside a cycle: whether rendering the channel now could give anything but silence.
    virtual bool mayBeAudible() const noexcept SR_RENDER_THREAD {
        return state() == int(BASS_ACTIVE_PLAYING);
    }

    // Position in frames of this channel's source (any thread) and repositioning (UI thread; returns a
    // BASS error code or 0).
    virtual std::int64_t positionFrames() const noexcept = 0;
    virtual int setPositionFrames(std::int64_t frame) noexcept = 0;
    // Length in frames, or -1 when the channel never ends.
    virtual std::int64_t lengthFrames() const noexcept = 0;
    // Loop start / end position (BASS_POS_LOOP, BASS_POS_END); only streams of files support them.
    virtual int setLoopPoint([[maybe_unused]] DWORD mode, [[maybe_unused]] std::int64_t frame) noexcept {
        return BASS_ERROR_NOTAVAIL;
    }
    virtual std::int64_t loopPoint([[maybe_unused]] DWORD mode) const noexcept { return -1; }

    // Attributes. Returns a BASS error code or 0.
    virtual int setAttribute(DWORD attrib, float value, DWORD ms, bool log) noexcept;
    virtual int getAttribute(DWORD attrib, float& value) const noexcept;
    bool isSliding(DWORD attrib) const noexcept;
    // The engine's release of a freed channel once the render thread cannot hold it (UI thread). A channel
    // whose workers may still be busy with it can hand itself over to them instead of waiting.
    virtual void dispose() noexcept { delete this; }
    // UI thread, before a start: whatever the channel needs to sound in its first block is made ready.
    virtual void prepareToSound() noexcept {}
    // Any thread: whether a start now would sound in its first block from what the workers made ready
    // (the frames at the position decoded; with `stretcher`, a tempo stream's stretcher warmed up too).
    virtual bool readyToSound([[maybe_unused]] bool stretcher) const noexcept { return true; }
    // UI thread, before a start: the effects make what their first block needs.
    void prepareEffects();

    // Syncs and effects (UI thread; the engine keeps ownership lists).
    std::atomic<const SyncList*> syncs{nullptr};
    std::atomic<const FxList*> fx{nullptr};
    std::vector<std::unique_ptr<Sync>> ownedSyncs;
    // Any thread: asks every effect on the chain to clear its state at its next render.
    void resetEffects() noexcept;

    LevelHistory levels;

    // The mixer this channel is an input of (UI thread).
    Channel* mixer = nullptr;
    // Bookkeeping of the engine (UI thread): channels that read this one (tempo streams, splits), and
    // whether the handle was freed while a reader still needed the channel.
    int consumers = 0;
    bool handleFreed = false;
    // A playable stream that was started: with BASS_STREAM_AUTOFREE it is freed once it stops.
    std::atomic<bool> started{false};

    // Render thread. Writes `frames` frames (zero-padded) and returns how many carry the channel's sound.
    // With applyVol the channel's BASS_ATTRIB_VOL (and its slides) is applied, as a consumer does.
    int render(float* out, int frames, bool applyVol) noexcept SR_RENDER_THREAD;
    // Render thread: time passes for a channel that was not rendered in a cycle (slides keep running).
    void advanceIdle(double seconds) noexcept SR_RENDER_THREAD;
    std::atomic<std::uint64_t> renderedCycle{0};
    // Read by a worker as well as the render thread (a tempo stream's source): never advanced as idle.
    std::atomic<bool> readElsewhere{false};

protected:
    // Render thread: up to `frames` frames that continue the position contiguously from nextFrame().
    // Returns 0 when nothing can be delivered now; sourceEnded() then tells whether the end is reached.
    virtual int produce(float* out, int frames) noexcept SR_RENDER_THREAD = 0;
    virtual std::int64_t nextFrame() const noexcept = 0;
    virtual bool sourceEnded() const noexcept = 0;
    // Render thread: bracket one render call (a stream may take its reader state here; false skips the
    // block), and bring the reader to a state where produce() can continue from nextFrame().
    virtual bool beginRender() noexcept SR_RENDER_THREAD { return true; }
    virtual void endRender() noexcept SR_RENDER_THREAD {}
    virtual void settle() noexcept SR_RENDER_THREAD {}
    // Called by a repositioning so that the tail and sync bookkeeping start afresh.
    void noteReposition() noexcept { m_repositions.fetch_add(1, std::memory_order_release); }
    // Any thread: the play state went from `from` to stopped (false when it was not `from`).
    bool stopIf(int from) noexcept;
    static void noteStateChange() noexcept;

    SlideParam m_vol{1.0f};
    SlideParam m_volDsp{1.0f};
    std::atomic<int> m_volDspPriority{INT_MIN};
    std::atomic<float> m_tail{0.0f};
    std::atomic<float> m_buffer{0.0f};
    std::atomic<int> m_state;
    std::atomic<bool> m_stalled{false};

private:
    void fireSyncs(std::int64_t pos) noexcept;
    void fireSyncsBetween(std::int64_t from, std::int64_t to) noexcept;
    std::int64_t nextSyncAfter(std::int64_t pos) const noexcept;
    void applyChain(float* buf, int frames) noexcept SR_RENDER_THREAD;
    void applyVolDsp(float* buf, int frames) noexcept;

    DWORD m_ctype;
    int m_rate;
    int m_chans;
    std::atomic<DWORD> m_flags;

    // Render-thread bookkeeping.
    std::uint32_t m_repositionSeen = 0;
    std::atomic<std::uint32_t> m_repositions{0};
    std::int64_t m_lastFiredAt = -1;
    std::int64_t m_tailLeft = -1;
    const FxList* m_preparedFx = nullptr;
};

} // namespace sr::audioplat

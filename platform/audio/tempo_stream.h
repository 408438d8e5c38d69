// A tempo stream over a decoding source: tempo, playback rate and pitch. With neutral settings the
// source's frames pass through untouched and without delay; otherwise they go through SoundTouch.
// Positions, lengths and loop points are those of the source. While it plays stretched, a worker
// (stretch_ahead.h) stretches its next frames into a ring ahead of the render thread.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/audio/channel.h"
#include "platform/audio/stretcher_prep.h"

namespace soundtouch {
class SoundTouch;
}

namespace sr::audioplat {

class TempoStream final : public Channel {
public:
    TempoStream(Channel* source, DWORD flags);
    ~TempoStream() override;
    Channel* source() const noexcept { return m_source; }
    bool freesSource() const noexcept { return m_freeSource; }

    std::int64_t positionFrames() const noexcept override;
    int setPositionFrames(std::int64_t frame) noexcept override;
    std::int64_t lengthFrames() const noexcept override { return m_source->lengthFrames(); }
    int setLoopPoint(DWORD mode, std::int64_t frame) noexcept override {
        return m_source->setLoopPoint(mode, frame);
    }
    std::int64_t loopPoint(DWORD mode) const noexcept override { return m_source->loopPoint(mode); }
    int setAttribute(DWORD attrib, float value, DWORD ms, bool log) noexcept override;
    int getAttribute(DWORD attrib, float& value) const noexcept override;
    void prepareToSound() noexcept override;
    bool readyToSound(bool stretcher) const noexcept override;

    // Render thread: the source frame that the next output frame comes from.
    std::int64_t renderPosition() const noexcept;

    // Stretch workers: a worker holds the stream (as the render thread does while it stretches) for one
    // step of stretching ahead, taken only while the render thread asks for frames ahead.
    bool wantsAhead() const noexcept { return m_aheadWanted.load(std::memory_order_acquire); }
    bool holdForWorker() noexcept { return !m_slot->busy.exchange(true, std::memory_order_acquire); }
    void releaseFromWorker() noexcept { m_slot->busy.store(false, std::memory_order_release); }
    void stretchAhead() noexcept SR_RENDER_THREAD;
    void waitForWorker() noexcept;

protected:
    int produce(float* out, int frames) noexcept SR_RENDER_THREAD override;
    std::int64_t nextFrame() const noexcept override { return renderPosition(); }
    bool sourceEnded() const noexcept override;

private:
    bool neutral() const noexcept;
    std::int64_t wrapToLoop(std::int64_t frame) const noexcept;
    int produceStretched(float* out, int frames) noexcept SR_RENDER_THREAD;
    void applySettings() noexcept;
    int produceWith(float* out, int frames, bool ready) noexcept SR_RENDER_THREAD;
    bool sounding() const noexcept;
    bool touchReady() const noexcept { return m_slot->ready.load(std::memory_order_acquire); }
    void warmHere() noexcept;
    void finishStretch() noexcept;
    // The stretcher's holder (the render thread or a worker, `busy` held): feed the source until the
    // stretcher holds `target` frames or the source has nothing more now.
    void feed(int target) noexcept SR_RENDER_THREAD;
    void followSettings() noexcept;
    int takeAhead(float* out, int frames) noexcept;
    void heard(int frames) noexcept;
    void askAhead(int frames) noexcept;
    std::int64_t aheadFrames() const noexcept {
        return std::int64_t(m_aheadWrite.load(std::memory_order_acquire) -
                            m_aheadRead.load(std::memory_order_relaxed));
    }

    Channel* m_source;
    bool m_freeSource;
    std::atomic<float> m_tempo{0.0f}; // percent
    std::atomic<float> m_pitch{0.0f}; // semitones
    std::atomic<float> m_freq;        // Hz
    std::atomic<std::uint32_t> m_settings{0};
    std::atomic<std::uint32_t> m_flushRequest{0};

    // The stretcher is made and warmed up off the render thread: taken from the warm stock when the
    // stream is started (or a setting leaves neutral while it sounds), warmed on the caller's thread when
    // the stock ran out. Only then is it handed to the render thread (m_slot->ready); from then on the
    // render thread owns it, until the stream is freed.
    std::shared_ptr<StretcherSlot> m_slot;
    soundtouch::SoundTouch* m_touch = nullptr; // render thread, once ready
    bool m_prepPosted = false;                 // UI thread
    bool m_passedThrough = false; // render thread: neutral frames went out since the last reposition
    std::uint32_t m_settingsSeen = 0;
    std::uint32_t m_flushSeen = 0;
    std::atomic<bool> m_stretching{false};
    std::atomic<bool> m_sourceDone{false}; // written by the stretcher's holder
    double m_outputRatio = 1.0;            // source frames per output frame (render thread's copy)
    int m_lead = 0;                        // output frames kept ahead of the block (render thread)
    std::int64_t m_anchor = 0;             // source position the current output run started from
    std::int64_t m_outFrames = 0;
    // Frames the stretcher owes for what it was fed, and what it gave: the end of the stream is drained
    // by this account (as SoundTouch's own flush does, but without its allocation).
    double m_expectedBefore = 0;   // owed for what was fed under earlier ratios
    std::int64_t m_fedAtRatio = 0; // frames fed under m_feedRatio (output per input frame)
    double m_feedRatio = 1.0;
    std::int64_t m_receivedOut = 0;
    std::atomic<int> m_stretcherHolds{0}; // frames the stretcher holds, as its holder last left it
    std::atomic<std::int64_t> m_positionPub{0};

    // Frames stretched ahead by a worker (m_slot->ahead): they come before those the stretcher holds.
    // The worker writes them only while it holds the stretcher, the render thread reads them.
    std::atomic<std::uint64_t> m_aheadWrite{0};
    std::atomic<std::uint64_t> m_aheadRead{0};
    std::atomic<bool> m_aheadWanted{false};
    std::atomic<int> m_aheadTarget{0}; // frames the render thread wants stretched before its next block
    // Set by the render thread while it holds the stretcher: a worker may stretch ahead for the reposition
    // it last saw (m_aheadFlush) only.
    bool m_aheadAllowed = false;
    std::uint32_t m_aheadFlush = 0;
};

} // namespace sr::audioplat

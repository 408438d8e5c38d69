// An effect on a channel's chain. Parameters arrive from the UI thread as a whole record (double-buffered
// through a sequence counter); processing happens on the render thread, in place, without allocation.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/audio/object_table.h"
#include "platform/sync/lock.h"

namespace sr::audioplat {

class Channel;

class Effect : public Object {
public:
    Effect(std::uint32_t type, int priority) noexcept
        : Object(ObjectKind::Effect), m_type(type), m_priority(priority) {}
    std::uint32_t type() const noexcept { return m_type; }
    int priority() const noexcept { return m_priority; }
    Channel* channel = nullptr;

    // UI thread. Returns a BASS error code, 0 when accepted.
    virtual int setParameters(const void* params) noexcept = 0;
    virtual int getParameters(void* params) const noexcept = 0;
    // Any thread: clear the effect's state (filters, tail) at the next render.
    void reset() noexcept { m_resetRequest.fetch_add(1, std::memory_order_release); }

    // UI thread, before the effect joins a chain: size buffers for the channel's format.
    virtual void attach(int rate, int chans) {
        m_rate = rate;
        m_chans = chans;
    }
    // UI thread: the channel is being started; whatever the first block needs is made now.
    virtual void beforeStart() {}
    // Render thread.
    virtual void prepare(int rate, int chans) noexcept SR_RENDER_THREAD = 0;
    void process(float* buf, int frames, int chans) noexcept SR_RENDER_THREAD {
        const std::uint32_t r = m_resetRequest.load(std::memory_order_acquire);
        if (r != m_resetSeen) {
            m_resetSeen = r;
            clear();
        }
        run(buf, frames, chans);
    }

protected:
    int m_rate = 44100;
    int m_chans = 2;
    virtual void clear() noexcept SR_RENDER_THREAD = 0;
    virtual void run(float* buf, int frames, int chans) noexcept SR_RENDER_THREAD = 0;

private:
    std::uint32_t m_type;
    int m_priority;
    std::atomic<std::uint32_t> m_resetRequest{0};
    std::uint32_t m_resetSeen = 0;
};

} // namespace sr::audioplat

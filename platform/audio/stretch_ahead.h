// Worker threads that stretch the playing tempo streams a block ahead of the render thread, so that the
// render thread mostly copies stretched frames and stretches only what a worker did not get to in time.
#pragma once

#include <atomic>
#include <semaphore>
#include <thread>
#include <vector>

#include "platform/sync/lock.h"

namespace sr::audioplat {

class TempoStream;

class StretchAhead {
public:
    static StretchAhead& instance();
    ~StretchAhead();

    // UI thread. remove() returns once no worker holds the stream (see TempoStream::holdForWorker).
    void add(TempoStream* stream);
    void remove(TempoStream* stream);
    // Any thread, render thread included (no lock): a stream asked for frames ahead.
    void wake() noexcept {
        if (!m_pending.exchange(true, std::memory_order_acq_rel))
            m_wake.release(kThreads);
    }
    // Tests: while held, no worker stretches ahead and the render thread stretches every block itself.
    static void hold(bool on) noexcept { s_held.store(on, std::memory_order_release); }
    static bool held() noexcept { return s_held.load(std::memory_order_acquire); }

private:
    static constexpr int kThreads = 2;
    static inline std::atomic<bool> s_held{false};
    StretchAhead();
    void run();
    // One pass over the streams; true when one of them was served.
    bool serveRound();

    sync::Mutex m_mutex;
    std::vector<TempoStream*> m_streams SR_GUARDED_BY(m_mutex);
    std::atomic<bool> m_pending{false};
    std::counting_semaphore<1 << 20> m_wake{0};
    std::atomic<bool> m_quit{false};
    std::vector<std::thread> m_threads;
};

} // namespace sr::audioplat

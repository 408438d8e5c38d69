#include "platform/audio/stretch_ahead.h"

#include <algorithm>
#include <chrono>

#include <pthread.h>
#include <sched.h>
#include <xmmintrin.h>

#include "platform/audio/tempo_stream.h"

namespace sr::audioplat {

StretchAhead& StretchAhead::instance() {
    static StretchAhead ahead;
    return ahead;
}

StretchAhead::StretchAhead() {
    for (int i = 0; i < kThreads; ++i)
        m_threads.emplace_back([this] { run(); });
}

StretchAhead::~StretchAhead() {
    m_quit.store(true);
    m_wake.release(kThreads);
    for (auto& t : m_threads)
        t.join();
}

void StretchAhead::add(TempoStream* stream) {
    sync::LockGuard lock(m_mutex);
    m_streams.push_back(stream);
}

void StretchAhead::remove(TempoStream* stream) {
    {
        sync::LockGuard lock(m_mutex);
        m_streams.erase(std::remove(m_streams.begin(), m_streams.end(), stream), m_streams.end());
    }
    // A worker that picked the stream before the erase holds it until its step is done.
    stream->waitForWorker();
}

void StretchAhead::run() {
    // What the workers stretch is heard a block later: just under the render clock and the decoders that
    // feed it, where the system allows real-time scheduling.
    sched_param param{};
    param.sched_priority = 4;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    // The same floating-point mode as the render thread, so that the frames are those it would make.
    _mm_setcsr(_mm_getcsr() | 0x8040);
    while (!m_quit.load()) {
        // Every block that wants frames ahead wakes the workers: idle, they sleep until then.
        m_wake.acquire();
        if (m_quit.load())
            break;
        m_pending.store(false, std::memory_order_release);
        if (held())
            continue;
        for (int round = 0; round < 64 && !m_quit.load() && serveRound(); ++round) {
        }
    }
}

bool StretchAhead::serveRound() {
    bool served = false;
    for (std::size_t i = 0;; ++i) {
        TempoStream* picked = nullptr;
        {
            sync::LockGuard lock(m_mutex);
            if (i >= m_streams.size())
                break;
            TempoStream* s = m_streams[i];
            if (s->wantsAhead() && s->holdForWorker())
                picked = s;
        }
        if (!picked)
            continue;
        {
            // Holding the stream, the worker renders its source as the render thread would.
            const sync::RoleScope render(sync::renderThread);
            picked->stretchAhead();
        }
        picked->releaseFromWorker();
        served = true;
    }
    return served;
}

} // namespace sr::audioplat

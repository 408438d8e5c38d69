#include "platform/audio/stretcher_prep.h"

#include <algorithm>
#include <atomic>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/audio/tempo_stream.h"

namespace sraudio {

namespace {
std::atomic<StretcherPrep*> g_live{nullptr};
}  // namespace

StretcherPrep& StretcherPrep::instance() {
    static StretcherPrep prep;
    return prep;
}

StretcherPrep::StretcherPrep() {
    for (int i = 0; i < 2; ++i) m_threads.emplace_back([this] { run(); });
    g_live.store(this);
}

StretcherPrep::~StretcherPrep() {
    g_live.store(nullptr);
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_work.notify_all();
    for (auto& t : m_threads) t.join();
}

void StretcherPrep::post(TempoStream* stream) {
    {
        std::lock_guard lock(m_mutex);
        if (std::find(m_queue.begin(), m_queue.end(), stream) != m_queue.end()) return;
        m_queue.push_back(stream);
    }
    m_work.notify_one();
}

void StretcherPrep::cancel(TempoStream* stream) {
    if (StretcherPrep* prep = g_live.load()) prep->cancelQueued(stream);
}

void StretcherPrep::cancelQueued(TempoStream* stream) {
    std::unique_lock lock(m_mutex);
    m_queue.erase(std::remove(m_queue.begin(), m_queue.end(), stream), m_queue.end());
    m_done.wait(lock, [&] { return std::find(m_running.begin(), m_running.end(), stream) == m_running.end(); });
}

void StretcherPrep::run() {
    // Background work: the UI thread and the decoders come first.
    setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 5);
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [&] { return m_quit || !m_queue.empty(); });
        if (m_quit) return;
        TempoStream* stream = m_queue.front();
        m_queue.pop_front();
        m_running.push_back(stream);
        lock.unlock();
        stream->prepareStretcher();
        lock.lock();
        m_running.erase(std::find(m_running.begin(), m_running.end(), stream));
        m_done.notify_all();
    }
}

}  // namespace sraudio

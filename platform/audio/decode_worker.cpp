#include "platform/audio/decode_worker.h"

#include <algorithm>
#include <chrono>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "platform/audio/file_stream.h"

namespace sr::audioplat {

DecodeWorker& DecodeWorker::instance() {
    static DecodeWorker worker(2, std::chrono::seconds(1));
    return worker;
}

DecodeWorker& DecodeWorker::network() {
    static DecodeWorker worker(1, std::chrono::milliseconds(100));
    return worker;
}

DecodeWorker::DecodeWorker(int threads, std::chrono::milliseconds safetyNet) : m_safetyNet(safetyNet) {
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { run(false); });
    m_threads.emplace_back([this] { run(true); });
}

DecodeWorker::~DecodeWorker() {
    m_quit.store(true);
    wake();
    for (auto& t : m_threads)
        t.join();
}

void DecodeWorker::add(FileStream* stream) {
    {
        sync::LockGuard lock(m_mutex);
        m_streams.push_back(stream);
    }
    wakePool(); // a new stream does not play yet
}

void DecodeWorker::remove(FileStream* stream) {
    {
        sync::LockGuard lock(m_mutex);
        m_streams.erase(std::remove(m_streams.begin(), m_streams.end(), stream), m_streams.end());
    }
    // A worker that picked the stream before the erase holds its producer lock until it is done.
    sync::LockGuard wait(stream->producerMutex);
}

void DecodeWorker::dispose(FileStream* stream) {
    {
        sync::LockGuard lock(m_mutex);
        m_streams.erase(std::remove(m_streams.begin(), m_streams.end(), stream), m_streams.end());
        stream->markRemoved();
        // A worker takes the producer lock only under m_mutex and hands the stream back under it too,
        // so a failed try here means that worker has yet to look at the graveyard.
        if (!stream->producerMutex.try_lock()) {
            m_graveyard.push_back(stream);
            return;
        }
        stream->producerMutex.unlock();
    }
    delete stream;
}

void DecodeWorker::run(bool urgent) {
    if (urgent) {
        // Serves only the streams that play, just under the render clock where the system allows
        // real-time scheduling: decoding ahead must keep up when other work fills every core, or the
        // listener hears a hole. Elsewhere it keeps the ordinary share.
        sched_param param{};
        param.sched_priority = 5;
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    } else {
        // Filling the caches of slots that wait for a press is background work: opening streams on the UI
        // thread comes first.
        setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 5);
    }
    WakeSignal& wakeUp = urgent ? m_urgentWake : m_wake;
    bool more = false;
    std::uint32_t seen = 0; // where the signal started: a wake-up given before this thread ran counts
    while (!m_quit.load()) {
        // Readers wake the workers as they use up their buffers (and on every reposition), and a wake-up
        // given while a worker serves is kept for its next wait: with nothing left to do, a file worker
        // sleeps until woken, so that an idle palette costs no wake-ups. The timeout is a safety net for
        // work left over, and a network stream's worker always looks again: a server may deliver at any
        // time.
        if (more || m_safetyNet < std::chrono::seconds(1))
            wakeUp.wait(seen, m_safetyNet);
        else
            wakeUp.wait(seen);
        seen = wakeUp.count(); // taken before the round: a wake-up during it is kept for the next wait
        if (m_quit.load())
            break;
        more = false;
        if (held())
            continue;
        more = true;
        for (int round = 0; more && round < 64 && !m_quit.load(); ++round)
            more = serveRound(urgent);
    }
}

// The picked stream's producer lock is taken in one block and given back in a later one, which the analysis
// cannot follow.
bool DecodeWorker::serveRound(bool urgent) SR_NO_THREAD_SAFETY_ANALYSIS {
    bool more = false;
    for (std::size_t i = 0;; ++i) {
        FileStream* picked = nullptr;
        {
            sync::LockGuard lock(m_mutex);
            if (i >= m_streams.size())
                break;
            FileStream* s = m_streams[i];
            if ((!urgent || s->playing()) && s->wantsService() && s->producerMutex.try_lock())
                picked = s;
        }
        if (!picked)
            continue;
        more |= picked->service();
        bool doomed = false;
        {
            sync::LockGuard lock(m_mutex);
            auto it = std::find(m_graveyard.begin(), m_graveyard.end(), picked);
            if (it != m_graveyard.end()) {
                m_graveyard.erase(it);
                doomed = true;
            }
            picked->producerMutex.unlock();
        }
        if (doomed)
            delete picked;
    }
    return more;
}

double DecodeWorker::cpuMs() const {
    double ms = 0;
    for (const auto& t : m_threads) {
        clockid_t clock{};
        timespec used{};
        if (pthread_getcpuclockid(const_cast<std::thread&>(t).native_handle(), &clock) == 0 &&
            clock_gettime(clock, &used) == 0)
            ms += double(used.tv_sec) * 1e3 + double(used.tv_nsec) * 1e-6;
    }
    return ms;
}

void DecodeWorker::serveNow() {
    for (int round = 0; round < 64 && serveRound(false); ++round) {
    }
}

} // namespace sr::audioplat

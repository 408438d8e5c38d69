// Worker threads that keep every file stream's decode-ahead buffer filled, so that the render thread never
// waits on a disk or a decoder.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/audio/wake_signal.h"
#include "platform/sync/lock.h"

namespace sr::audioplat {

class FileStream;

class DecodeWorker {
public:
    // Files are served by a pool of their own (and a thread of its own for the streams that play); network
    // streams, whose reads may block for their timeout, by a separate thread so that they never hold up the
    // files.
    static DecodeWorker& instance();
    static DecodeWorker& network();
    ~DecodeWorker();

    // UI thread. remove() returns once no worker touches the stream any more.
    void add(FileStream* stream);
    void remove(FileStream* stream);
    // UI thread: stop serving the stream and delete it, here when no worker holds it, otherwise by the
    // worker that does once it lets go, so that freeing a stream never waits for a decode.
    void dispose(FileStream* stream);
    // Any thread, render thread included (no lock).
    void wake() noexcept {
        m_wake.notify();
        m_urgentWake.notify();
    }
    // Any thread: work for a stream that does not play (its thread of playing streams sleeps on). One
    // sleeper wakes: a worker still serving picks the work up on its next round without being woken.
    void wakePool() noexcept { m_wake.notifyOne(); }
    // Tests: while held, no worker serves a stream and a reader on the manual clock does not decode for
    // itself either, so that a test decides when the decoding ahead happens (serveNow).
    static void hold(bool on) noexcept { s_held.store(on, std::memory_order_release); }
    static bool held() noexcept { return s_held.load(std::memory_order_acquire); }
    // Tests: serves every stream of the pool on the calling thread until none wants more.
    void serveNow();
    // Tests: the CPU time the pool's threads have spent so far, in milliseconds.
    double cpuMs() const;

private:
    DecodeWorker(int threads, std::chrono::milliseconds safetyNet);
    // `urgent`: the pool's one thread that serves only the streams that play, ahead of other work.
    void run(bool urgent);
    // One pass over the streams; true when one of them has more work pending.
    bool serveRound(bool urgent);

    static inline std::atomic<bool> s_held{false};

    sync::Mutex m_mutex;
    std::vector<FileStream*> m_streams SR_GUARDED_BY(m_mutex);
    std::vector<FileStream*> m_graveyard SR_GUARDED_BY(m_mutex); // disposed while a worker was serving them
    WakeSignal m_wake;
    WakeSignal m_urgentWake;
    std::atomic<bool> m_quit{false};
    std::chrono::milliseconds m_safetyNet;
    std::vector<std::thread> m_threads;
};

} // namespace sr::audioplat

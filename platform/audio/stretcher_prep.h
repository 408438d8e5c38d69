// A background thread that builds and warms up the stretchers of tempo streams, so that opening a
// palette full of tempo-changed jingles does not spend its time in SoundTouch on the UI thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace sraudio {

class TempoStream;

class StretcherPrep {
public:
    static StretcherPrep& instance();
    ~StretcherPrep();

    // UI thread: queue the stream (once; a queued stream is not queued again).
    void post(TempoStream* stream);
    // UI thread: drop the stream from the queue and return once no worker touches it any more.
    // Safe during exit, after the workers have gone.
    static void cancel(TempoStream* stream);

private:
    StretcherPrep();
    void run();
    void cancelQueued(TempoStream* stream);

    std::mutex m_mutex;
    std::condition_variable m_work;  // workers: the queue has a stream
    std::condition_variable m_done;  // cancellers: a worker finished a stream
    std::deque<TempoStream*> m_queue;
    std::vector<TempoStream*> m_running;
    bool m_quit = false;
    std::vector<std::thread> m_threads;
};

}  // namespace sraudio

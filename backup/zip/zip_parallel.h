#pragma once
// Deflating the entries of one archive ahead of the writer on worker threads: one entry per task, taken
// in entry order, with the bytes held in memory bounded. The writer takes the results in entry order on
// its own thread, so events (progress, cancel) stay on the caller's thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/sync/lock.h"

namespace sr::zip {

struct DeflateJob {
    std::string path;
    int level = 6;
    std::uint64_t size = 0; // as the entry was queued
};

struct DeflatedEntry {
    bool failed = false;
    std::string error;
    bool stored = false;             // deflate did not make it smaller: the writer stores the file
    std::uint32_t crc = 0xFFFFFFFFu; // running value, complement not yet taken
    std::uint64_t size = 0;          // bytes read
    std::vector<std::uint8_t> data;  // the deflated stream
};

class DeflatePool {
public:
    DeflatePool(std::vector<DeflateJob> jobs, unsigned threads, std::uint64_t memoryBudget);
    ~DeflatePool(); // stops the workers and waits for them
    DeflatePool(const DeflatePool&) = delete;
    DeflatePool& operator=(const DeflatePool&) = delete;

    // Waits for job k (taken in order). While waiting, `tick` gets the bytes read so far about every
    // 50 ms and returns true to give up: the result is then empty and failed.
    DeflatedEntry take(std::size_t k, const std::function<bool(std::uint64_t)>& tick);

private:
    struct Slot {
        DeflatedEntry result;
        bool done = false;
        std::atomic<std::uint64_t> progress{0};
    };
    void work();
    void run(std::size_t k);

    std::vector<DeflateJob> m_jobs;
    std::vector<std::unique_ptr<Slot>> m_slots;
    sync::Mutex m_mutex;
    sync::CondVar m_changed;
    std::size_t m_next SR_GUARDED_BY(m_mutex) = 0;       // next job to start
    std::uint64_t m_inFlight SR_GUARDED_BY(m_mutex) = 0; // bytes of started jobs not taken yet
    std::uint64_t m_budget;
    bool m_stop SR_GUARDED_BY(m_mutex) = false;
    std::atomic<bool> m_abort{false};
    std::vector<std::thread> m_threads;
};

} // namespace sr::zip

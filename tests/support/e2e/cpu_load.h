#pragma once
// Every core kept busy by a spinning thread for as long as the object lives: a studio machine running
// other work beside the player.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace sr::e2e {

// The cores this process may run on: a machine, or a container or taskset limited to fewer cores than the
// machine has, gets one busy thread per core it really has rather than one per core of the host.
inline unsigned UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

class CpuLoad {
public:
    CpuLoad() {
        for (unsigned i = 0; i < UsableCores(); ++i)
            m_threads.emplace_back([this] {
                volatile unsigned long spin = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
    }
    ~CpuLoad() {
        m_stop = true;
        for (auto& t : m_threads)
            t.join();
    }
    CpuLoad(const CpuLoad&) = delete;
    CpuLoad& operator=(const CpuLoad&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

} // namespace sr::e2e

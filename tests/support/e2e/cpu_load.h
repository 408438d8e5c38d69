#pragma once
// Every core kept busy by a spinning thread for as long as the object lives: a studio machine running
// other work beside the player.
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace sr::e2e {

class CpuLoad {
public:
    CpuLoad() {
        for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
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

#include "platform/audio/effect_arena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/sync/lock.h"

namespace sr::audioplat {

namespace {

constexpr std::size_t kRegionBytes = std::size_t(2) << 20;
constexpr std::size_t kAlign = 64; // whole cache lines, so that two effects never share one

struct Region {
    char* base = nullptr;
    std::size_t used = 0;
    std::size_t dirty = 0; // bytes from the start that earlier blocks wrote (zero beyond)
    int live = 0;
    std::vector<std::pair<std::size_t, char*>> free; // freed blocks by size, reused for the same size
};

class Arena {
public:
    // Null when the block does not fit a region or no region can be mapped.
    float* take(std::size_t bytes) {
        bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
        if (bytes > kRegionBytes)
            return nullptr;
        sync::LockGuard lock(m_mutex);
        for (Region& r : m_regions)
            for (auto it = r.free.begin(); it != r.free.end(); ++it)
                if (it->first == bytes) {
                    char* p = it->second;
                    r.free.erase(it);
                    ++r.live;
                    std::memset(p, 0, bytes);
                    return reinterpret_cast<float*>(p);
                }
        for (Region& r : m_regions)
            if (kRegionBytes - r.used >= bytes)
                return carve(r, bytes);
        Region r;
        if (m_refuse || !(r.base = mapRegion()))
            return nullptr;
        m_regions.push_back(std::move(r));
        return carve(m_regions.back(), bytes);
    }

    void give(float* block, std::size_t bytes) noexcept {
        bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
        char* p = reinterpret_cast<char*>(block);
        sync::LockGuard lock(m_mutex);
        for (std::size_t i = 0; i < m_regions.size(); ++i) {
            Region& r = m_regions[i];
            if (p < r.base || p >= r.base + kRegionBytes)
                continue;
            if (--r.live > 0) {
                r.free.emplace_back(bytes, p);
                return;
            }
            if (m_holds > 0) {
                // Carved again from the start; mapping and faulting in a fresh region costs far more than
                // clearing what was written.
                r.dirty = std::max(r.dirty, r.used);
                r.used = 0;
                r.free.clear();
                return;
            }
            // Empty: the region goes back to the system (its pages would otherwise stay resident).
            unmap(i);
            return;
        }
    }

    void hold() {
        sync::LockGuard lock(m_mutex);
        ++m_holds;
    }
    void release() {
        sync::LockGuard lock(m_mutex);
        if (m_holds == 0 || --m_holds > 0)
            return;
        for (std::size_t i = m_regions.size(); i-- > 0;)
            if (m_regions[i].live == 0)
                unmap(i);
    }

    std::size_t regions() {
        sync::LockGuard lock(m_mutex);
        return m_regions.size();
    }
    void refuse(bool on) {
        sync::LockGuard lock(m_mutex);
        m_refuse = on;
    }

private:
    static float* carve(Region& r, std::size_t bytes) noexcept {
        char* p = r.base + r.used;
        if (r.used < r.dirty)
            std::memset(p, 0, std::min(bytes, r.dirty - r.used));
        r.used += bytes;
        ++r.live;
        return reinterpret_cast<float*>(p); // zeroed when mapped, cleared above when carved before
    }
    void unmap(std::size_t i) noexcept SR_REQUIRES(m_mutex) {
        munmap(m_regions[i].base, kRegionBytes);
        m_regions.erase(m_regions.begin() + std::ptrdiff_t(i));
    }
    // A 2 MiB-aligned region: map twice the size and trim, so that one huge page can back it.
    static char* mapRegion() noexcept {
        void* raw =
            mmap(nullptr, 2 * kRegionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            return nullptr;
        const auto start = reinterpret_cast<std::uintptr_t>(raw);
        const std::uintptr_t aligned = (start + kRegionBytes - 1) & ~(kRegionBytes - 1);
        if (aligned > start)
            munmap(raw, aligned - start);
        const std::uintptr_t tail = start + 2 * kRegionBytes - (aligned + kRegionBytes);
        if (tail > 0)
            munmap(reinterpret_cast<void*>(aligned + kRegionBytes), tail);
        auto* base = reinterpret_cast<char*>(aligned);
        madvise(base, kRegionBytes, MADV_HUGEPAGE); // advice only: ordinary pages serve when refused
        // Faulted in here, never on the render thread.
        std::memset(base, 0, kRegionBytes);
        return base;
    }

    sync::Mutex m_mutex;
    std::vector<Region> m_regions SR_GUARDED_BY(m_mutex);
    bool m_refuse SR_GUARDED_BY(m_mutex) = false;
    int m_holds SR_GUARDED_BY(m_mutex) = 0;
};

Arena& arena() {
    static Arena* a = new Arena; // outlives every effect, whatever the order of static destruction
    return *a;
}

} // namespace

EffectBlock::EffectBlock(std::size_t count) : m_count(count) {
    if (count == 0)
        return;
    m_data = arena().take(count * sizeof(float));
    m_arena = m_data != nullptr;
    if (!m_arena) {
        m_heap.assign(count, 0.0f);
        m_data = m_heap.data();
    }
}

EffectBlock::~EffectBlock() {
    release();
}

EffectBlock::EffectBlock(EffectBlock&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_count(std::exchange(other.m_count, 0)),
      m_arena(std::exchange(other.m_arena, false)), m_heap(std::move(other.m_heap)) {}

EffectBlock& EffectBlock::operator=(EffectBlock&& other) noexcept {
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_count = std::exchange(other.m_count, 0);
        m_arena = std::exchange(other.m_arena, false);
        m_heap = std::move(other.m_heap);
    }
    return *this;
}

void EffectBlock::release() noexcept {
    if (m_arena)
        arena().give(m_data, m_count * sizeof(float));
    m_data = nullptr;
    m_count = 0;
    m_arena = false;
    m_heap.clear();
}

namespace effect_arena {
std::size_t regions() {
    return arena().regions();
}
void refuseRegions(bool refuse) {
    arena().refuse(refuse);
}
void hold() {
    arena().hold();
}
void release() {
    arena().release();
}
} // namespace effect_arena

} // namespace sr::audioplat

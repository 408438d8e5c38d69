// Memory for the large state of effects (delay lines), carved from 2 MiB regions the kernel is asked to
// back with huge pages: the render thread walks every sounding effect's lines each period, and with
// ordinary pages that costs a TLB miss per line and period once the caches have cooled between periods.
// UI thread only (it takes a lock); falls back to ordinary memory when no region can be had.
#pragma once

#include <cstddef>
#include <vector>

namespace sr::audioplat {

// Zeroed floats, from the arena or, failing that, the heap.
class EffectBlock {
public:
    EffectBlock() = default;
    explicit EffectBlock(std::size_t count);
    ~EffectBlock();
    EffectBlock(EffectBlock&& other) noexcept;
    EffectBlock& operator=(EffectBlock&& other) noexcept;
    EffectBlock(const EffectBlock&) = delete;
    EffectBlock& operator=(const EffectBlock&) = delete;

    float* data() const noexcept { return m_data; }
    std::size_t size() const noexcept { return m_count; }
    float* begin() const noexcept { return m_data; }
    float* end() const noexcept { return m_data + m_count; }
    bool fromArena() const noexcept { return m_arena; }

private:
    void release() noexcept;
    float* m_data = nullptr;
    std::size_t m_count = 0;
    bool m_arena = false;
    std::vector<float> m_heap;
};

namespace effect_arena {
std::size_t regions();           // mapped now (tests)
void refuseRegions(bool refuse); // tests: as when the system has no memory to map
// While held (holds nest), a region whose blocks are all freed stays mapped for the blocks taken next;
// the last release gives back every region still empty.
void hold();
void release();
} // namespace effect_arena

} // namespace sr::audioplat

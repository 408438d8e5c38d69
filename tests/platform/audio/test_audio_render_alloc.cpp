// The render thread never allocates: operator new is replaced by one that counts the calls made inside
// a render cycle, while jingles play with their effects, loop, fade, and reach the end of a
// tempo-changed stream (the stretcher drained) on the real-time clock.
#include <atomic>
#include <cstdlib>
#include <new>

#include "audio_fixture.h"
#include "render_scenario.h"

namespace {
std::atomic<long> g_renderAllocations{0};

void* allocate(std::size_t n, std::size_t align = 0) {
    if (sr::audioplat::testing::onRenderThread())
        g_renderAllocations.fetch_add(1);
    if (n == 0)
        n = 1;
    void* p = align ? std::aligned_alloc(align, (n + align - 1) / align * align) : std::malloc(n);
    return p;
}
} // namespace

// The replacements below pair malloc with free themselves; GCC, inlining a test's new and delete, sees only
// the standard operator new meeting free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    if (void* p = allocate(n))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = allocate(n))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, std::align_val_t a) {
    if (void* p = allocate(n, std::size_t(a)))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
    if (void* p = allocate(n, std::size_t(a)))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return allocate(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

TEST(AudioRenderAllocation, PlayLoopFadeAndTempoEndAllocateNothingOnTheRenderThread) {
    srtest::TempDir dir;
    g_renderAllocations = 0;
    const auto result = srtest::runRenderScenario(dir.path());
    EXPECT_TRUE(result.loopWrapped);
    EXPECT_TRUE(result.tempoEnded);
    EXPECT_TRUE(result.fadeReachedZero);
    EXPECT_TRUE(result.releasedPlayedOn);
    EXPECT_EQ(g_renderAllocations.load(), 0);
}

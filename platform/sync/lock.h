#pragma once
// Locks the compiler checks. clang's thread-safety analysis (-Wthread-safety, the clang build) learns from
// these marks which lock guards which member and which thread may call a function; under GCC the marks are
// empty. Every lock of the program's code is one of these, never a bare std::mutex.
#include <chrono>
#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define SR_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define SR_THREAD_ATTRIBUTE(x)
#endif

#define SR_CAPABILITY(x) SR_THREAD_ATTRIBUTE(capability(x))
#define SR_SCOPED_CAPABILITY SR_THREAD_ATTRIBUTE(scoped_lockable)
#define SR_GUARDED_BY(x) SR_THREAD_ATTRIBUTE(guarded_by(x))
#define SR_PT_GUARDED_BY(x) SR_THREAD_ATTRIBUTE(pt_guarded_by(x))
#define SR_REQUIRES(...) SR_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define SR_EXCLUDES(...) SR_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define SR_ACQUIRE(...) SR_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define SR_RELEASE(...) SR_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define SR_TRY_ACQUIRE(...) SR_THREAD_ATTRIBUTE(try_acquire_capability(__VA_ARGS__))
#define SR_RETURN_CAPABILITY(x) SR_THREAD_ATTRIBUTE(lock_returned(x))
#define SR_NO_THREAD_SAFETY_ANALYSIS SR_THREAD_ATTRIBUTE(no_thread_safety_analysis)
// A function the render thread runs, and one it must never reach (see ThreadRole below).
#define SR_RENDER_THREAD SR_REQUIRES(::sr::sync::renderThread)
#define SR_NOT_RENDER_THREAD SR_EXCLUDES(::sr::sync::renderThread)

namespace sr::sync {

// A thread's role as a capability the analysis tracks. A function the render thread runs is marked
// SR_REQUIRES(renderThread); what it must never reach (a lock, anything that waits or allocates on the user's
// behalf) is marked SR_EXCLUDES(renderThread), so such a call from a render-thread function fails to compile.
class SR_CAPABILITY("role") ThreadRole {};

inline ThreadRole renderThread;

// Held for the length of a render-thread entry (the device callback, the clock tick, the tests' manual pull).
class SR_SCOPED_CAPABILITY RoleScope {
public:
    explicit RoleScope([[maybe_unused]] ThreadRole& role) SR_ACQUIRE(role) {}
    ~RoleScope() SR_RELEASE() {}
    RoleScope(const RoleScope&) = delete;
    RoleScope& operator=(const RoleScope&) = delete;
};

class SR_CAPABILITY("mutex") Mutex {
public:
    void lock() SR_ACQUIRE() SR_EXCLUDES(renderThread) { m_native.lock(); }
    void unlock() SR_RELEASE() { m_native.unlock(); }
    bool try_lock() SR_TRY_ACQUIRE(true) { return m_native.try_lock(); }

private:
    friend class UniqueLock;
    std::mutex m_native;
};

// The audio layer's API lock: its operations call each other under it.
class SR_CAPABILITY("mutex") RecursiveMutex {
public:
    void lock() SR_ACQUIRE() SR_EXCLUDES(renderThread) { m_native.lock(); }
    void unlock() SR_RELEASE() { m_native.unlock(); }

private:
    std::recursive_mutex m_native;
};

template <typename M> class SR_SCOPED_CAPABILITY LockGuard {
public:
    explicit LockGuard(M& mutex) SR_ACQUIRE(mutex) SR_EXCLUDES(renderThread) : m_mutex(mutex) {
        m_mutex.lock();
    }
    ~LockGuard() SR_RELEASE() { m_mutex.unlock(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    M& m_mutex;
};

// A lock that a condition variable can release while it waits, or that the holder gives up early.
class SR_SCOPED_CAPABILITY UniqueLock {
public:
    // Not marked as barred from the render thread, unlike LockGuard: clang 14 would count the role among
    // what unlock() releases. Only workers wait on a condition.
    explicit UniqueLock(Mutex& mutex) SR_ACQUIRE(mutex) : m_lock(mutex.m_native) {}
    ~UniqueLock() SR_RELEASE() {}
    void lock() SR_ACQUIRE() { m_lock.lock(); }
    void unlock() SR_RELEASE() { m_lock.unlock(); }
    UniqueLock(const UniqueLock&) = delete;
    UniqueLock& operator=(const UniqueLock&) = delete;

private:
    friend class CondVar;
    std::unique_lock<std::mutex> m_lock;
};

// The analysis sees the lock held across a wait, as the caller does once the wait returns; the condition is
// tested by the caller's own loop, where the analysis can see the guarded reads.
class CondVar {
public:
    void wait(UniqueLock& lock) { m_cv.wait(lock.m_lock); }
    template <typename Rep, typename Period>
    std::cv_status wait_for(UniqueLock& lock, std::chrono::duration<Rep, Period> time) {
        return m_cv.wait_for(lock.m_lock, time);
    }
    template <typename Clock, typename Duration>
    std::cv_status wait_until(UniqueLock& lock, std::chrono::time_point<Clock, Duration> until) {
        return m_cv.wait_until(lock.m_lock, until);
    }
    void notify_one() noexcept { m_cv.notify_one(); }
    void notify_all() noexcept { m_cv.notify_all(); }

private:
    std::condition_variable m_cv;
};

} // namespace sr::sync

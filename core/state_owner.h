#pragma once
// Where a subsystem finds the state object that app/ builds and installs (tests install a fresh one
// each). Until one is installed the subsystem keeps one of its own, made at first use, so a start
// without the audio library and the tests that build none still run.
//
// Thread contract: installed on the user-interface thread while nothing else reads it; the pointer is
// atomic because the render thread reads some of this state.
#include <atomic>

namespace sr {

template <class State> class StateOwner {
public:
    State& get() noexcept {
        State* s = m_installed.load(std::memory_order_acquire);
        return s ? *s : own();
    }
    // nullptr goes back to the subsystem's own object.
    void install(State* state) noexcept { m_installed.store(state, std::memory_order_release); }
    State* installed() const noexcept { return m_installed.load(std::memory_order_acquire); }

private:
    static State& own() noexcept {
        static State s;
        return s;
    }
    std::atomic<State*> m_installed{nullptr};
};

} // namespace sr

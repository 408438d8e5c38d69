#pragma once
// Where a subsystem finds the state object that app/ builds and installs (tests install a fresh one
// each). A read before one is installed is a fault of the assembly or of the test: it names the
// object and ends the program, so a wrong install order never builds the state on whichever thread
// reads it first.
//
// Thread contract: installed on the user-interface thread while nothing else reads it; the pointer is
// atomic because the render thread reads some of this state.
#include <atomic>
#include <typeinfo>

#include "core/installed.h"

namespace sr {

template <class State> class StateOwner {
public:
    State& get() noexcept {
        State* s = m_installed.load(std::memory_order_acquire);
        if (s == nullptr) [[unlikely]]
            NoInstalledState(typeid(State).name());
        return *s;
    }
    void install(State* state) noexcept { m_installed.store(state, std::memory_order_release); }
    State* installed() const noexcept { return m_installed.load(std::memory_order_acquire); }

private:
    std::atomic<State*> m_installed{nullptr};
};

} // namespace sr

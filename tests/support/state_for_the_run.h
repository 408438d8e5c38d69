#pragma once
// State objects installed for a whole test program, for the subsystems a test reaches besides the one it
// tests (the settings, the error handler's state, the grid's). CTest runs each test in a process of its
// own, so each test starts with fresh ones; a fixture's own Fresh objects nest inside them.
#include <gtest/gtest.h>
#include <tuple>

#include "tests/support/fresh_state.h"

namespace sr::testing {

template <class... F> class ForTheRun final : public ::testing::Environment {
public:
    void SetUp() override {
        // Never freed: windows and timers torn down at the process's exit may still read them.
        if (m_states == nullptr)
            m_states = new std::tuple<F...>;
    }

private:
    std::tuple<F...>* m_states = nullptr;
};

// Registers them before the tests run; call from a namespace-scope initializer of one test file.
template <class... F> bool InstallForTheRun() {
    ::testing::AddGlobalTestEnvironment(new ForTheRun<F...>);
    return true;
}

} // namespace sr::testing

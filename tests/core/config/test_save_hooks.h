#pragma once
// The settings save's view of the main window for tests without one: no monitor matches and the window
// state is the one the settings hold, unless a test sets them.
#include <optional>

#include "core/config/settings_save.h"
#include "core/config/settings_values.h"
#include "tests/support/fresh_core_state.h"

namespace sr::testing {

struct TestSaveHooks : config::SaveHooks {
    std::optional<int> mainWindowMonitor() override { return monitor; }
    int curWinState() override { return winState ? *winState : sr::testing::TestSettings().WinState; }

    std::optional<int> monitor;
    std::optional<int> winState;
};

} // namespace sr::testing

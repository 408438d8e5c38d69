#pragma once
// Fresh state objects of the palette files and the main window, for the tests of the windows that reach
// them (mainwindow/ and the layers above), with the engine's.
#include "mainwindow/display_layout.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/main_values.h"
#include "mainwindow/modifier_poll.h"
#include "mainwindow/theme_state.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_engine_state.h"
#include "tests/support/fresh_palette_state.h"
#include "tests/support/fresh_state.h"

namespace sr::testing {

using FreshGridState =
    Fresh<mainwindow::GridState, mainwindow::InstallGridState, mainwindow::InstalledGridState>;

// What the live grid's code reads besides the grid itself: the settings (its timers and keys are handed).
struct FreshGridSurroundings {
    FreshSettingsAndPaths settings;
};

} // namespace sr::testing

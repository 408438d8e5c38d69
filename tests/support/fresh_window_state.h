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
using FreshGridMidi = Fresh<mainwindow::GridMidi, mainwindow::InstallGridMidi, mainwindow::InstalledGridMidi>;
using FreshGridTimers =
    Fresh<mainwindow::GridTimers, mainwindow::InstallGridTimers, mainwindow::InstalledGridTimers>;
using FreshModifiers =
    Fresh<mainwindow::ModifierState, mainwindow::InstallModifierState, mainwindow::InstalledModifierState>;
using FreshMainValues =
    Fresh<mainwindow::MainValues, mainwindow::InstallMainValues, mainwindow::InstalledMainValues>;
using FreshTheme =
    Fresh<mainwindow::ThemeState, mainwindow::InstallThemeState, mainwindow::InstalledThemeState>;
using FreshDisplay =
    Fresh<mainwindow::DisplayState, mainwindow::InstallDisplayState, mainwindow::InstalledDisplayState>;

// What the live grid's code reads besides the grid itself: the settings, the timers (with which rest) and
// the keys.
struct FreshGridSurroundings {
    FreshSettingsAndPaths settings;
    FreshGridTimers timers;
    FreshModifiers modifiers;
};

} // namespace sr::testing

#pragma once
// The live sources' context over what the grid fixture installed (its grid, theme, engine and program
// values), with the display's and the main window's values, the MIDI texts and the buttons' looks the test
// hands in.
#include "audio/audio_devices.h"
#include "audio/engine_links.h"
#include "core/config/run_state.h"
#include "core/installed.h"
#include "live/live_context.h"
#include "mainwindow/display_layout.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/main_values.h"
#include "mainwindow/theme_state.h"
#include "palette/slot_looks.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_engine_state.h"

namespace sr::testing {

inline live::LiveContext LiveContextOver(mainwindow::DisplayState& display,
                                         mainwindow::MainValues& mainValues,
                                         const mainwindow::GridMidi& gridMidi,
                                         const mainwindow::ThemeState& theme, palette::SlotLooks& looks) {
    return {mainwindow::grid(),
            theme,
            sr::testing::TestEngine().state,
            sr::testing::TestEngine().graph,
            sr::testing::runState(),
            mainValues,
            display,
            gridMidi,
            sr::testing::TestEngine(),
            looks};
}

} // namespace sr::testing

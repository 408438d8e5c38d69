#pragma once
// The display's links for the window tests: the palette-name box's value recorded, the date format
// stored when the test asks for it, the announcement's tick left out.
#include <string>

#include "core/config/settings_values.h"
#include "mainwindow/display_layout.h"
#include "mainwindow/grid_state.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/installing.h"

namespace sr::testing {

struct TestDisplayLinks : Holding<mainwindow::DisplayLinks, mainwindow::GridState,
                                  mainwindow::InstalledGridState, &mainwindow::GridState::displayLinks> {
    void setDisPalNameBox(int value) override { box = value; }
    void selectDateFormat(const std::string& format) override {
        if (storeDateFormat)
            sr::testing::TestSettings().DateFormat = format;
    }
    void checkAnnouncementTime() override {}

    bool storeDateFormat = false;
    int box = -1;
};

} // namespace sr::testing

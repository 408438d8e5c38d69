#pragma once
// The main window block's view of the program for tests without a player: start-up's program values and
// the light theme's button face, unless a test sets the background.
#include "core/startup/program_values.h"
#include "language/language_values.h"
#include "language/main_window_texts.h"
#include "platform/ui/colour.h"
#include "tests/support/installing.h"

namespace sr::testing {

inline language::MainTextState*& mainTextPlace() {
    return language::languageValues().mainText;
}

struct TestMainTextState : Linking<language::MainTextState, mainTextPlace> {
    bool mainNotReady() override { return startup::programValues().MainNotReady != 0; }
    bool timeAnnouncerFound() override { return startup::programValues().TimeAnnouncerFound != 0; }
    ui::OleColor themeBackColor() override { return back; }

    ui::OleColor back = ui::vbButtonFace;
};

} // namespace sr::testing

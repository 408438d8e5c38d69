#pragma once
// The main window block's view of the program for tests without a player: the run state's progress, no
// time-announce file and the light theme's button face, unless a test sets them. Set into the table it is
// made with for its lifetime.
#include "language/language_values.h"
#include "language/main_window_texts.h"
#include "platform/ui/colour.h"
#include "tests/support/fresh_core_state.h"

namespace sr::testing {

struct TestMainTextState : language::MainTextState {
    explicit TestMainTextState(language::LanguageValues& table) : m_table(table), m_before(table.mainText) {
        table.mainText = this;
    }
    ~TestMainTextState() override {
        if (m_table.mainText == this)
            m_table.mainText = m_before;
    }
    TestMainTextState(const TestMainTextState&) = delete;
    TestMainTextState& operator=(const TestMainTextState&) = delete;

    bool mainNotReady() override { return sr::testing::runState().MainNotReady != 0; }
    bool timeAnnouncerFound() override { return announcerFound; }
    ui::OleColor themeBackColor() override { return back; }

    bool announcerFound = false;
    ui::OleColor back = ui::vbButtonFace;

private:
    language::LanguageValues& m_table;
    language::MainTextState* m_before;
};

} // namespace sr::testing

#pragma once
// A private program folder with its language.ini, a recording error host, the settings in their default
// state and no registered window.
#include <QPointer>
#include <memory>

#include "core/config/ini_binding.h"
#include "core/config/run_state.h"
#include "core/config/settings_defaults.h"
#include "core/config/settings_values.h"
#include "language/language_values.h"
#include "language/window_registry.h"
#include "tests/core/config/test_save_hooks.h"
#include "tests/core/core_fixture.h"
#include "tests/core/qt_app_env.h"
#include "tests/language/main_form_fixture.h"
#include "tests/language/test_main_text_state.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_state.h"

namespace sr::language::testing {

class LanguageTest : public sr::testing::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        config::BindIniObjects(sr::testing::runState(), dir.path());
        config::PlainLoadHooks plainLoad;
        config::applyDefaults(sr::testing::TestSettings(), sr::testing::runState(), false, plainLoad);
        sr::testing::TestSettings().Language = "English";
        ClearLanguageWindows(texts);
        LanguageIni().SetSection("");
    }
    void TearDown() override {
        ClearLanguageWindows(texts);
        CoreFixture::TearDown();
    }

    // A fixture main window registered under "frmMain", owned by the test.
    MainFixtureForm& registerMain(std::set<QString> refusing = {}) {
        m_main = std::make_unique<MainFixtureForm>(std::move(refusing));
        RegisterLanguageWindow(texts, "frmMain", [f = m_main.get()]() -> ui::Form* { return f; });
        return *m_main;
    }
    int reports() const { return host.shown; }

    sr::testing::FreshSettings freshSettings;
    LanguageValues texts; // the table the test hands to LnStrings
    std::unique_ptr<MainFixtureForm> m_main;
    sr::testing::TestSaveHooks m_save;
    sr::testing::TestMainTextState mainTexts{texts};
};

} // namespace sr::language::testing

// A first start in a fresh program folder under a French locale: start-up copies the shipped table,
// picks "Français" from the locale and fills the main window's texts in French.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

#include "core/config/load_hooks.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/ini_objects.h"
#include "core/startup/startup_hooks.h"
#include "core/startup/startup_main.h"
#include "language/language_values.h"
#include "language/ln_strings.h"
#include "language/window_registry.h"
#include "tests/language/main_form_fixture.h"
#include "tests/language/test_main_text_state.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_state.h"
#include "tests/support/test_load_hooks.h"
#include "tests/support/test_startup_hooks.h"

namespace sr::language::testing {
namespace {

// The locale is read once from the environment: set it before anything asks.
const bool kFrenchEnvironment = [] {
    setenv("LC_ALL", "fr_FR.UTF-8", 1);
    setenv("LANG", "fr_FR.UTF-8", 1);
    return true;
}();

QApplication& app() {
    static int argc = 1;
    static char name[] = "test_language_french_start";
    static char* argv[] = {name, nullptr};
    static QApplication* a = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)a;
    return *static_cast<QApplication*>(QApplication::instance());
}

TEST(FrenchStart, AFreshProgramFolderShowsTheFrenchTabCaptions) {
    ASSERT_TRUE(kFrenchEnvironment);
    app();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    ASSERT_TRUE(
        QFile::copy(SR_SOURCE_DIR "/language/language_original.ini", dir.filePath("language_original.ini")));

    sr::testing::FreshRunState run;
    LanguageValues texts;
    sr::testing::TestStartupHooks h;
    h.libraryFile = "libaudio-under-test.so";
    h.lnStrings = [&texts](const std::string& window) {
        LnStrings(texts, sr::testing::TestSettings(), window);
    };
    std::vector<std::string> reports;
    h.libraryPresent = [](const std::string&) { return true; };
    h.version = [] { return 0x02040011u; };
    h.fileVersion = [](const std::string&) { return std::string("2.4.17.0"); };
    h.fatal = [&](const std::string& text, const std::string&) { reports.push_back(text); };
    h.errorTrap = [&](const std::string& site, const std::exception&) { reports.push_back(site); };
    h.monitors = [] { return std::vector<startup::MonitorRect>{{0, 0, 28800, 16200}}; };
    h.ctrl = [] { return false; };
    sr::testing::TestLoadHooks load;
    load.locale = config::defaultThreadLocale(); // the system's locale
    h.load = &load;
    sr::testing::FreshSettings settings;
    ErrorCount = 0;

    // The main window is made on first use, as the real one registers itself.
    sr::testing::TestMainTextState mainTexts(texts);
    std::unique_ptr<MainFixtureForm> main;
    RegisterLanguageWindow(texts, "frmMain", [&]() -> ui::Form* {
        if (!main)
            main = std::make_unique<MainFixtureForm>();
        return main.get();
    });

    ASSERT_EQ(startup::Main(h, *settings, *run, {}, folder), startup::StartResult::Running);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(ErrorCount, 0);
    EXPECT_EQ(sr::testing::TestSettings().Language, "Fran\u00e7ais");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->textOf("ckTab", 0), "Palettes");
    EXPECT_EQ(main->textOf("ckTab", 1), "Annonce horaire");
    EXPECT_EQ(main->textOf("ckTab", 2), "Source externe");
    EXPECT_EQ(main->textOf("ckTab", 3), "Options");
    EXPECT_EQ(main->textOf("btExit"), "Quitter");
    // Start-up fills the window while the announce file is still missing.
    EXPECT_EQ(main->textOf("ckTmAnn"), "Annonce horaire\r\nFichier manquant");
    EXPECT_EQ(DayName(texts, 1), "dim.");
    EXPECT_EQ(run->SRini.ReadValue("Sealed", 0, "", ""), "0");

    ClearLanguageWindows(texts);
}

} // namespace
} // namespace sr::language::testing

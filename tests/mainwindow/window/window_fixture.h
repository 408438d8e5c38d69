#pragma once
// A program folder of its own with sr.ini and palette.ini, the settings at their defaults, the main
// window's fonts from the build, and one offscreen application.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <optional>
#include <string>

#include "audio/jingle_slot.h"
#include "core/config/ini_binding.h"
#include "core/config/run_state.h"
#include "core/config/settings_defaults.h"
#include "core/config/settings_load.h"
#include "core/config/settings_values.h"
#include "mainwindow/display_layout.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/jingle_buttons.h"
#include "mainwindow/layout_stages.h"
#include "mainwindow/main_values.h"
#include "mainwindow/main_window_entry.h"
#include "mainwindow/modifier_poll.h"
#include "mainwindow/private_fonts.h"
#include "mainwindow/settings_fill.h"
#include "mainwindow/theme_state.h"
#include "mainwindow/theme_switch.h"
#include "palette/slot_looks.h"
#include "platform/ui/twips.h"
#include "tests/core/config/test_save_hooks.h"
#include "tests/core/qt_app_env.h"
#include "tests/mainwindow/display/test_display_links.h"
#include "tests/mainwindow/grid/test_grid_links.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_engine_state.h"
#include "tests/support/fresh_palette_state.h"
#include "tests/support/fresh_state.h"
#include "tests/support/installing.h"
#include "tests/support/test_engine_links.h"
#include "tests/support/test_load_hooks.h"
#include "tests/support/test_startup_hooks.h"

namespace sr::mainwindow::testing {

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path().toStdString();
        ui::setLogicalDpiOverride(96);
        config::BindIniObjects(*freshRun, m_folder);
        loadHooks.everyFont = true;
        config::applyDefaults(sr::testing::TestSettings(), *freshRun, false, loadHooks);
        // The fonts the build made into its program folder.
        LoadPrivateFonts(SR_BIN_DIR);
        InstallFontSubstitutes();
        MainForm().handSettings(*freshSettings);
        MainForm().handRunState(*freshRun);
        MainForm().handEngine(*engineShared);
        theme.windows = &otherWindows;
        gridLinks.theme = &theme;
        MainForm().handState({display, modifiers, *paletteFiles, theme, *freshGrid});
        MainForm().handLooks(paletteFiles->looks);
        MainForm().handTimers(timers);
        MainForm().handMidi(gridMidi);
        MainForm().handValues(values);
    }

    // The window's values, handed as start-up hands the assembly's.
    MainValues values;

    // What the pass shows on the settings dialog, recorded.
    struct DialogSeen : sr::testing::HeldIn<SettingsDialogLayout, MainValues, &MainValues::dialogLayout> {
        using HeldIn::HeldIn;
        void showMeterPosition(const std::string& g) override { glyph = g; }
        void enablePeakOption(bool on) override { peakEnabled = on; }
        void hideMeterOptions() override { optionsHidden = true; }
        void endGridWait() override { ++gridWaitsEnded; }
        std::string glyph = "(none)";
        int peakEnabled = -1;
        bool optionsHidden = false;
        int gridWaitsEnded = 0;
    } dialog{values};

    // The windows besides the main one that follow the theme: none is open.
    struct NoOtherWindows : ThemedWindows {
        SearchWindowControls searchWindow() override { return {}; }
        ShortcutListControls shortcutList() override { return {}; }
        UpdateWindowControls updateWindow() override { return {}; }
    } otherWindows;
    // No settings dialog exists to fill (a test of the dialog hands its own).
    struct NoSettingsDialog : sr::testing::HeldIn<SettingsDialogLink, MainValues, &MainValues::dialog> {
        using HeldIn::HeldIn;
        SettingsDialogControls* controls() override { return nullptr; }
        SettingsFillContext context() override { return {}; }
        std::optional<double> fileSize(const std::string&) override { return std::nullopt; }
        void setProcessPriority(std::int32_t) override {}
    } noDialog{values};

    std::string path(const std::string& name) const { return m_folder + "/" + name; }

    // The settings of the folder loaded, the main window shown at 1000 x 720 with the grid's groups built.
    void showMainWindow() {
        ASSERT_TRUE(config::LoadSRini(sr::testing::TestSettings(), *freshRun, loadHooks));
        frmMain& f = MainForm();
        LoadMainWindow(*freshSettings, *freshRun, *engineShared,
                       {display, modifiers, *paletteFiles, theme, *freshGrid}, values, timers, gridMidi);
        f.resize(1000, 720);
        f.show();
        DrawJButtons(sr::testing::TestSettings(), 0);
    }

    QTemporaryDir m_dir;
    std::string m_folder;
    sr::testing::FreshEngineShared engineShared; // the slot table among them
    sr::testing::FreshRunState freshRun;
    sr::testing::FreshSettings freshSettings;
    // The window's own state, handed to it as the program hands its own.
    DisplayState display;
    ModifierState modifiers;
    GridTimers timers;
    GridMidi gridMidi; // the MIDI texts the grid sends: none bound
    sr::testing::FreshPaletteFiles paletteFiles;
    ThemeState theme;
    // The grid's state holds the links below.
    sr::testing::Fresh<GridState, InstallGridState, InstalledGridState> freshGrid;
    sr::testing::TestDisplayLinks displayLinks;
    sr::testing::TestGridLinks gridLinks;
    sr::testing::TestSaveHooks saveHooks;
    sr::testing::TestLoadHooks loadHooks;
    sr::testing::TestStartupHooks startupCalls;
    sr::testing::ScopedEngineLinks<sr::testing::PlainEngineLinks> engineLinks; // the buttons' drawing
};

} // namespace sr::mainwindow::testing

#pragma once
// The settings dialog's links for its tests: the dark-mode switches, the recolourings and the search
// window's closings are counted; everything else does nothing.
#include <optional>
#include <string>
#include <vector>

#include "audio/engine_links.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/main_values.h"
#include "mainwindow/theme_state.h"
#include "midi/midi_state.h"
#include "settings/dialog_state.h"
#include "settings/frm_sett.h"
#include "tests/core/config/test_save_hooks.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/fresh_engine_state.h"
#include "tests/support/test_midi_actions.h"

namespace sr::settings {

// The dialog's state a test hands the dialog, with the program's objects the test has installed (none
// for one it has not: a use of it ends the test naming it), and a theme and a save's view of the main
// window of its own; the timers and the display's state are the test's to hand.
struct HandedDialogState : DialogState {
    HandedDialogState() { takeInstalled(); }
    mainwindow::ThemeState ownTheme;
    sr::testing::TestSaveHooks ownSave;
    // Again after the test installed objects of its own.
    void takeInstalled() {
        settings = sr::testing::AliveSettings();
        run = sr::testing::testRunStatePlace();
        grid = mainwindow::InstalledGridState();
        theme = &ownTheme;
        save = &ownSave;
        engine = testing::InnermostTestEngine();
    }
};

// Set into `state` for its lifetime, the links held before given back after it.
struct TestSettingsLinks : SettingsLinks {
    explicit TestSettingsLinks(DialogState& state) : m_state(state), m_before(state.links) {
        state.links = this;
    }
    ~TestSettingsLinks() override {
        if (m_state.links == this)
            m_state.links = m_before;
    }
    TestSettingsLinks(const TestSettingsLinks&) = delete;
    TestSettingsLinks& operator=(const TestSettingsLinks&) = delete;

    void SwitchDarkMode(const std::string& mode) override { darkSwitches.push_back(mode); }
    void ReColorizeBtn() override { ++recolours; }
    void showMinimalViewEditor(QWidget*, config::Settings&, mainwindow::MainValues&, double,
                               double) override {}
    void hideMinimalViewEditor() override {}
    void TmAnnFormat() override {}
    void DTDelay_Change() override {}
    void ListPlayStreams() override {}
    void ShowShortcutList() override {}
    void JingSearch() override {}
    void closeSearchWindow() override { ++searchClosed; }
    void colourSearchWindow(std::int32_t, std::int32_t) override {}
    void DateTimeUpdate() override {}
    void ClockUpdate() override {}
    void showAudioDevices() override {}
    void showMixerVolume(int) override {}
    // The MIDI objects a test handed in with useMidi; objects of the links' own for a test that handed none.
    midi::MidiContext midiControl() override {
        return m_midi ? *m_midi
                      : midi::MidiContext{m_tables,
                                          m_control,
                                          m_ring,
                                          sr::testing::currentMidiActions(),
                                          sr::testing::TestSettings(),
                                          sr::testing::TestEngine().state,
                                          sr::testing::TestEngine().slotTable.jingles,
                                          sr::testing::TestEngine().graph};
    }
    void useMidi(const midi::MidiContext& midi) { m_midi.emplace(midi); }

    std::vector<std::string> darkSwitches;
    int recolours = 0;
    int searchClosed = 0;

private:
    DialogState& m_state;
    SettingsLinks* m_before;
    midi::MidiTables m_tables;
    midi::MidiControlState m_control;
    midi::MidiInRing m_ring;
    std::optional<midi::MidiContext> m_midi;
};

} // namespace sr::settings

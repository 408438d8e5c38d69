#pragma once
// The settings dialog's links for its tests: the dark-mode switches, the recolourings and the search
// window's closings are counted; everything else does nothing.
#include <optional>
#include <string>
#include <vector>

#include "core/config/settings_values.h"
#include "midi/midi_state.h"
#include "settings/dialog_state.h"
#include "settings/frm_sett.h"
#include "tests/support/installing.h"
#include "tests/support/test_midi_actions.h"

namespace sr::settings {

inline SettingsLinks*& dialogLinks() {
    return dialogState().links;
}

struct TestSettingsLinks : sr::testing::Linking<SettingsLinks, dialogLinks> {
    void SwitchDarkMode(const std::string& mode) override { darkSwitches.push_back(mode); }
    void ReColorizeBtn() override { ++recolours; }
    void showMinimalViewEditor(QWidget*, double, double) override {}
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
                      : midi::MidiContext{m_tables, m_control, m_ring, sr::testing::currentMidiActions(),
                                          config::settings()};
    }
    void useMidi(const midi::MidiContext& midi) { m_midi.emplace(midi); }

    std::vector<std::string> darkSwitches;
    int recolours = 0;
    int searchClosed = 0;

private:
    midi::MidiTables m_tables;
    midi::MidiControlState m_control;
    midi::MidiInRing m_ring;
    std::optional<midi::MidiContext> m_midi;
};

} // namespace sr::settings

#pragma once
// The settings dialog's links for its tests: the dark-mode switches, the recolourings and the search
// window's closings are counted; everything else does nothing.
#include <string>
#include <vector>

#include "midi/midi_state.h"
#include "settings/frm_sett.h"
#include "tests/support/installing.h"

namespace sr::settings {

struct TestSettingsLinks : sr::testing::Installing<SettingsLinks, InstallSettingsLinks> {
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
    // The MIDI objects the test installed; objects of the links' own for a test that installed none.
    midi::MidiContext midiControl() override {
        midi::MidiTables* tables = midi::InstalledMidiTables();
        midi::MidiControlState* control = midi::InstalledMidiControlState();
        midi::MidiInRing* ring = midi::InstalledMidiInRing();
        return {tables ? *tables : m_tables, control ? *control : m_control, ring ? *ring : m_ring};
    }

    std::vector<std::string> darkSwitches;
    int recolours = 0;
    int searchClosed = 0;

private:
    midi::MidiTables m_tables;
    midi::MidiControlState m_control;
    midi::MidiInRing m_ring;
};

} // namespace sr::settings

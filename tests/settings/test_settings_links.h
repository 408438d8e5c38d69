#pragma once
// The settings dialog's links for its tests: the dark-mode switches, the recolourings and the search
// window's closings are counted; everything else does nothing.
#include <string>
#include <vector>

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

    std::vector<std::string> darkSwitches;
    int recolours = 0;
    int searchClosed = 0;
};

} // namespace sr::settings

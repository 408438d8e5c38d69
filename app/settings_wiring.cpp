#include "app/settings_wiring.h"

#include <memory>

#include "app/placeholders.h"
#include "audio/engine_links.h"
#include "core/config/load_hooks.h"
#include "core/startup/startup_hooks.h"
#include "core/unbound.h"
#include "editing/search_window.h"
#include "mainwindow/display_clock.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/layout_stages.h"
#include "mainwindow/settings_controls_form.h"
#include "mainwindow/theme_switch.h"
#include "mainwindow/window_actions.h"
#include "settings/dialog_fill.h"
#include "settings/frm_sett.h"
#include "settings/midi_options.h"

namespace sr::app {

void BindSettingsDialog() {
    using namespace settings;
    mainwindow::WindowActions& a = mainwindow::windowActions();
    a.OpenSettings = [] { OpenSettings(); };
    a.btMinimalView_Click = [] { Sett().btMinimalView_Click(); };
    a.showHotJinglesPos = [](int index) { showHotJinglesPos(index); };
    a.setFullScreenBox = [](int value) { setFullScreenBox(value); };
    mainwindow::gridLinks().settingsOK = [] {
        if (SettLoaded())
            Sett().btOK_Click();
    };
    mainwindow::settingsDialogLayout().endGridWait = [] {
        if (SettLoaded())
            Sett().EndGridWait();
    };
    config::loadHooks().prepareSettingsWindow = [] { PrepareSettingsWindow(); };
    startup::StartupHooks& h = startup::startupHooks();
    auto fill = h.FormsLoad;
    h.FormsLoad = [fill](const std::string& formName) {
        if (fill)
            fill(formName);
        if (formName == "frmSett")
            FillSettingsDialog();
    };

    SettingsLinks& l = settingsLinks();
    l.hideMinimalViewEditor = [] { mainwindow::gridLinks().hideMinimalViewEditor(); };
    l.TmAnnFormat = [] { mainwindow::gridLinks().TmAnnFormat(); };
    l.ListPlayStreams = [] { Links().ListPlayStreams(); };
    l.ShowShortcutList = [] { mainwindow::windowActions().ShowShortcutList(); };
    l.JingSearch = [] { mainwindow::windowActions().JingSearch(); };
    l.closeSearchWindow = [] { mainwindow::windowActions().CloseSearchBox(); };
    l.SwitchDarkMode = [](const std::string& mode) { mainwindow::SwitchDarkMode(mode); };
    l.ReColorizeBtn = [] { mainwindow::ReColorizeBtn(); };
    // The main window's part of the form filling reaches the dialog's controls by name (a fresh view each
    // time: the dialog may have been unloaded and loaded again).
    mainwindow::settingsDialogLink().controls = []() -> mainwindow::SettingsDialogControls* {
        static std::unique_ptr<mainwindow::FormSettingsControls> view;
        view = std::make_unique<mainwindow::FormSettingsControls>(Sett());
        return view.get();
    };
    h.EnableDisableMIDIInOut = [](const std::string& kind, bool enable) {
        EnableDisableMIDIInOut(kind, enable);
    };
    mainwindow::SettingsDialogLayout& layout = mainwindow::settingsDialogLayout();
    layout.showMeterPosition = [](const std::string& glyph) { ShowMeterPosition(Sett(), glyph); };
    layout.enablePeakOption = [](bool enabled) { EnableMeterPeakOption(Sett(), enabled); };
    layout.hideMeterOptions = [] { HideMeterOptions(Sett()); };
    l.DateTimeUpdate = [] { mainwindow::DateTimeUpdate(); };
    l.ClockUpdate = [] { mainwindow::ClockUpdate(); };
    l.colourSearchWindow = editing::ColourSearchLists;
}

#define SR_ROW(member) rows.emplace_back("SettingsLinks." #member, IsUnbound(l.member))

std::vector<std::pair<std::string, bool>> SettingsLinkRows() {
    const settings::SettingsLinks& l = settings::settingsLinks();
    std::vector<std::pair<std::string, bool>> rows;
    SR_ROW(SwitchDarkMode);
    SR_ROW(ReColorizeBtn);
    SR_ROW(showMinimalViewEditor);
    SR_ROW(hideMinimalViewEditor);
    SR_ROW(TmAnnFormat);
    SR_ROW(DTDelay_Change);
    SR_ROW(ListPlayStreams);
    SR_ROW(ShowShortcutList);
    SR_ROW(JingSearch);
    SR_ROW(closeSearchWindow);
    SR_ROW(colourSearchWindow);
    SR_ROW(DateTimeUpdate);
    SR_ROW(ClockUpdate);
    SR_ROW(showAudioDevices);
    SR_ROW(showMixerVolume);
    rows.emplace_back("WindowActions.setFullScreenBox",
                      IsUnbound(mainwindow::windowActions().setFullScreenBox));
    return rows;
}

#undef SR_ROW

} // namespace sr::app

#pragma once
// The stages of the layout pass around the grid, applied to the main window: the normal view's panel,
// tabs and microphone frame, the minimal view's strip, the level meters by position, the display's height
// and toggles (the display's own layout and play-mode icons: display_layout). The arithmetic lives in
// panel_layout, minimal_strip, meter_layout and tab_contents; these functions read the controls, call it and
// write the results back. UI thread only, inside FormDraw.
#include <string>

namespace sr::config {
struct Settings;
}

namespace sr::mainwindow {

class frmMain;
struct MainValues;

// What the layout shows on the settings dialog: the meter position's glyph and the meter options, and
// the end of its wait state after a grid change. The program implements it on the dialog.
class SettingsDialogLayout {
public:
    virtual ~SettingsDialogLayout() = default;
    virtual void showMeterPosition(const std::string& glyph) = 0; // btVUPos(1).Caption
    virtual void enablePeakOption(bool enabled) = 0;              // ckVUpeak
    virtual void hideMeterOptions() = 0;                          // the 26 options, meters off
    virtual void endGridWait() = 0;                               // unless the grid is being reset
};
// That of the main window's values (MainValues::dialogLayout, put there by the assembly before the first
// layout pass); none there ends the program naming SettingsDialogLayout.
SettingsDialogLayout& settingsDialogLayout(const MainValues& values);

void NormalPanelStage(frmMain& f, config::Settings& s, bool init);
void MinimalStripStage(frmMain& f, config::Settings& s, bool init);
// Returns false for a meter position that is none of the six: the frames keep their places.
bool MeterStage(frmMain& f, const config::Settings& s, bool init, bool& stacked);

} // namespace sr::mainwindow

#pragma once
// The stages of the layout pass around the grid, applied to the main window: the normal view's panel,
// tabs and microphone frame, the minimal view's strip, the level meters by position, the display's height
// and toggles (the display's own layout and play-mode icons: display_layout). The arithmetic lives in
// panel_layout, minimal_strip, meter_layout and tab_contents; these functions read the controls, call it and
// write the results back. UI thread only, inside FormDraw.
#include <functional>
#include <string>

namespace sr::mainwindow {

class frmMain;

// What the layout shows on the settings dialog: the meter position's glyph and the meter options, and
// the end of its wait state after a grid change. The program binds it once to the dialog.
struct SettingsDialogLayout {
    std::function<void(const std::string& glyph)> showMeterPosition; // btVUPos(1).Caption
    std::function<void(bool enabled)> enablePeakOption;              // ckVUpeak
    std::function<void()> hideMeterOptions;                          // the 26 options, meters off
    std::function<void()> endGridWait;                               // unless the grid is being reset
};
SettingsDialogLayout& settingsDialogLayout();

void NormalPanelStage(frmMain& f, bool init);
void MinimalStripStage(frmMain& f, bool init);
// Returns false for a meter position that is none of the six: the frames keep their places.
bool MeterStage(frmMain& f, bool init, bool& stacked);

} // namespace sr::mainwindow

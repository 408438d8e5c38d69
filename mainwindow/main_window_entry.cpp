#include "mainwindow/main_window_entry.h"

#include "core/config/settings_values.h"
#include "mainwindow/form_draw.h"
#include "mainwindow/forms_load.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/live_grid_wiring.h"
#include "mainwindow/main_form_load.h"
#include "mainwindow/slot_button_view.h"
#include "mainwindow/window_modes.h"
#include "mainwindow/window_place.h"
#include "palette/palette_links.h"

namespace sr::mainwindow {

void LoadMainWindow(config::Settings& settings, config::RunState& run, audio::EngineShared& engine,
                    const MainWindowState& state, MainValues& values, GridTimers& timers,
                    const GridMidi& midi) {
    frmMain& f = MainForm();
    f.handSettings(settings);
    f.handRunState(run);
    f.handEngine(engine);
    f.handState(state);
    f.handLooks(state.paletteFiles.looks);
    f.handValues(values);
    f.handTimers(timers);
    f.handMidi(midi);
    BindEngineToMainWindow(engine);
}

void ShowMainWindowAtStart() {
    frmMain& f = MainForm();
    config::Settings& s = f.settings();
    RestoreMainWindowPlace(&f, s, f.run());
    if (s.WinState == 2)
        f.showMaximized();
    else {
        f.Show();
        KeepOuterSizeOnceFramed(&f, s, f.run());
    }
    // The window itself holds the focus at start, as it would with any tab: left to the toolkit, a shown
    // stream address box would take it and type the shortcut letters.
    f.setFocus(Qt::OtherFocusReason);
    ShowStartupCover();
    s.WindowMode = s.FullScreen == 1 ? 2 : 0;
    if (s.FullScreen == 1)
        MainFS(s);
}

void LoadFormAtStart(config::Settings& settings, config::RunState& run, audio::EngineShared& engine,
                     const MainWindowState& state, MainValues& values, GridTimers& timers,
                     const GridMidi& midi, config::SaveHooks& save, const std::string& formName,
                     GroupProgress* splash) {
    // The main window is loaded first and its grid's groups created without the slots; then the grid
    // attaches to it.
    if (formName == "frmMain")
        LoadMainWindow(settings, run, engine, state, values, timers, midi);
    FormsLoad(settings, state.theme, formName, splash);
    if (formName == "frmMain")
        AttachGrid(MainForm(), MainForm().fixed, settings, run, engine, state, timers, values, midi, save);
}

void DrawMainWindow(config::Settings& settings, const GridMidi& midi, const std::string& drawType) {
    FormDraw(settings, drawType);
    ConnectJingleButtons(settings, MainForm().theme(), MainForm().grid(), MainForm().engine(),
                         midi); // a rebuilt grid has new buttons
}

} // namespace sr::mainwindow

#include "mainwindow/main_window_entry.h"

#include "core/config/settings_save.h"
#include "core/config/settings_values.h"
#include "core/startup/startup_hooks.h"
#include "mainwindow/captions.h"
#include "mainwindow/colour_helpers.h"
#include "mainwindow/form_draw.h"
#include "mainwindow/forms_load.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/jingle_buttons.h"
#include "mainwindow/main_form_load.h"
#include "mainwindow/main_values.h"
#include "mainwindow/monitor_table.h"
#include "mainwindow/slot_button_view.h"
#include "mainwindow/window_modes.h"
#include "mainwindow/window_place.h"

namespace sr::mainwindow {

void LoadMainWindow() {
    MainForm();
    BindEngineToMainWindow();
}

void InstallMainWindowHooks() {
    startup::StartupHooks& h = startup::startupHooks();
    h.LoadMonitors = [] {
        LoadMonitors();
        std::vector<startup::MonitorRect> out;
        for (const ScreenMonitor& m : monitorTable().Monitors)
            out.push_back({double(m.Left), double(m.Top), double(m.Width), double(m.Height)});
        return out;
    };
    h.loadMainWindow = [] { LoadMainWindow(); };
    h.mainWindow = []() -> QWidget* { return &MainForm(); };
    h.FormDraw = [](const std::string& drawtype) { FormDraw(drawtype); };
    h.showMainWindow = [] {
        frmMain& f = MainForm();
        RestoreMainWindowPlace(&f);
        if (config::settings().WinState == 2)
            f.showMaximized();
        else {
            f.Show();
            KeepOuterSizeOnceFramed(&f);
        }
        ShowStartupCover();
        config::Settings& s = config::settings();
        s.WindowMode = s.FullScreen == 1 ? 2 : 0;
        if (s.FullScreen == 1)
            MainFS();
    };
    h.hideStartupCover = [] { HideStartupCover(); };
    // The form filling: the main window is loaded first and its grid's groups created without the slots.
    auto fill = h.FormsLoad;
    h.FormsLoad = [fill](const std::string& formName) {
        if (formName == "frmMain")
            LoadMainWindow();
        FormsLoad(formName);
        if (fill)
            fill(formName);
    };
}

} // namespace sr::mainwindow

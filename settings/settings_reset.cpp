// Reset settings: the dialog closed, start-up run again in its resetting mode, then the defaults shown on
// the parts of the main window that only the options' own handlers set, and the window laid out afresh.
#include "settings/settings_reset.h"

#include "audio/engine_links.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/installed.h"
#include "core/startup/startup_hooks.h"
#include "core/startup/startup_main.h"
#include "core/widgets/window_utils.h"
#include "mainwindow/captions.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/main_values.h"
#include "mainwindow/window_modes.h"
#include "platform/ui/control_colours.h"
#include "platform/ui/geometry.h"
#include "settings/dialog_state.h"
#include "settings/frm_sett.h"
#include "settings/support_tab.h"

namespace sr::settings {
namespace {

// The main window's elements that the options' handlers set and the fills leave alone.
void mainWindowDefaults(mainwindow::frmMain& m, const config::Settings& s) {
    const mainwindow::MainControls& c = m.fixed;
    QWidget *search = c.btSearch, *up = c.btUp, *dn = c.btDn;
    if (search)
        search->setVisible(s.DisplayJingleSearch == 1);
    if (up && dn && s.MinimalView != 1) {
        ui::geometry::setHeight(up, 735);
        ui::geometry::setHeight(dn, 735);
        ui::geometry::setTop(dn, 1800);
    }
    ui::setControlBackColor(c.lstPal, 0xFFFFFF);
    ui::setControlForeColor(c.lstPal, 0x000000);
    ui::setControlBackColor(c.picDispBack, s.DispBackCol);
    ui::setControlBackColor(c.txtSave, s.DispBackCol);
    ui::setControlForeColor(c.txtSave, s.PalColor);
}

// What the second start's fill of the dialog does not reach: the routines of the sliders' double-click
// defaults, the label font and the Support tab's boxes with the update window's own box.
void dialogDefaults(frmSett& f, const config::Settings& s) {
    const int font = f.cmbJLblFont->findText(QString::fromStdString(s.JLabelFont), Qt::MatchExactly);
    if (font >= 0)
        f.cmbJLblFont->setListIndex(font);
    mainwindow::UpdateJLblFont(s);
    SetProcessPriority(s.ProcPriority);
    f.SlideAmix->DblClick.raise();
    f.SlideShade_dblClick();
    f.SlideThreshold_DblClick();
    SupportTab& t = f.Support;
    f.supportLinks().setUpdateWindowBox(true);
    t.ckCheckUpdate->setValue(ui::vbChecked);
    if (t.cmbUpdateChannel->ListCount() > 0)
        t.cmbUpdateChannel->setListIndex(0);
    t.txtSuppUser->setText(QString());
    t.txtSuppPwd->setText(QString());
}

void windowDefaults(frmSett& f, mainwindow::frmMain& m) {
    config::Settings& s = f.values();
    mainwindow::RewriteJingle(s);
    s.MinimalView = 0;
    s.MinimalTop = 0;
    f.MinimalViewTog();
    s.JoinedJButtons = 0;
    s.HotJinglesGap = 0;
    f.windowValues().ButtonGap = 120;
    // Ctrl as the main window's key poll last saw it (start-up hands it its own first reading).
    if (f.engine().CtrlDown != 0) {
        s.WinState = 0;
        m.setWindowStateValue(0);
        f.ckFullScreen->setValue(ui::vbUnchecked);
        s.FullScreen = 0;
        s.WindowMode = 0;
        mainwindow::MainFS(s); // the title bar back
        m.showNormal();
        s.WinWidth = 13320;
        ui::geometry::setWidth(&m, s.WinWidth);
        s.WinHeight = 11280;
        ui::geometry::setHeight(&m, s.WinHeight);
        s.PosTop = 600;
        ui::geometry::setTop(&m, s.PosTop);
        s.PosLeft = 600;
        ui::geometry::setLeft(&m, s.PosLeft);
    }
    f.startup().FormDraw("init");
}

} // namespace

void btResetSett_Click() {
    Trap("frmSett.btResetSett_Click", [] {
        frmSett& f = Sett();
        config::Settings& s = f.values();
        mainwindow::frmMain& m = mainwindow::MainForm();
        // Held to the end: the main window repaints once, with the defaults, also after a failed step.
        mainwindow::UpdateLock lock(m);
        SetTopMostWindow(&m, s.AlwaysOnTop);
        f.dialog().SettingsOpen = 0;
        f.Hide();
        startup::ResetSettings(Handed(f.dialog().startup), s, f.run(), [&f, &m] {
            const config::Settings& fresh = f.values();
            mainWindowDefaults(m, fresh);
            dialogDefaults(f, fresh);
            windowDefaults(f, m);
        });
    });
}

} // namespace sr::settings

// The main window's way into the settings dialog: the tools disarmed, the controls that depend on files
// or other windows refreshed, the dialog shown owned by the main window (or hidden when it is shown), and
// the two hidden modes that Ctrl and Ctrl+Shift choose instead.
#include <QFileInfo>
#include <algorithm>

#include "audio/engine_links.h"
#include "audio/slot_transport.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/path_utils.h"
#include "core/startup/console_window.h"
#include "core/startup/program_values.h"
#include "core/startup/startup_hooks.h"
#include "core/widgets/window_utils.h"
#include "mainwindow/display_clock.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/main_values.h"
#include "mainwindow/settings_controls_form.h"
#include "mainwindow/settings_fill.h"
#include "mainwindow/theme_state.h"
#include "platform/ui/events.h"
#include "settings/dialog_state.h"
#include "settings/frm_sett.h"
#include "settings/support_tab.h"

namespace sr::settings {
namespace {

// The lowest byte is red in these colour values, so 0x0000FF is red and not blue.
constexpr std::int32_t kBlack = 0x000000, kRed = 0x0000FF;

// Gives the tool buttons the theme's colours and clears the armed tool. Buttons that do not exist
// are skipped, and ToolArmed is cleared regardless.
void disarmTools(const frmSett& f) {
    const mainwindow::ThemeState& t = f.themeState();
    const mainwindow::MainControls& c = mainwindow::GridControls(f.gridState());
    for (auto* b : {c.ckPlayStopI, c.ckAutoRepI, c.ckTouchI, c.ckNoStopI, c.ckLoopI, c.ckFXI, c.ckColorI})
        if (b) {
            b->setBackColor(ui::OleColor(t.ThemeBackColor));
            b->setForeColor(ui::OleColor(t.ThemeForeColor));
        }
    f.gridState().ToolArmed = 0;
}

void developmentMode(frmSett& f) {
    if (auto* icon = mainwindow::GridControls(f.gridState()).lblErr) {
        icon->setCaption(QStringLiteral("D"));
        icon->setVisible(true);
    }
    // A released program never sends the support account to another host.
    if (!startup::IsCompiled())
        f.run().SiteUrl = startup::kDevelopmentSiteUrl;
    if (auto* plus = mainwindow::GridControls(f.gridState()).btPlus5)
        plus->setVisible(true);
    f.setWidth(14025);
}

void refreshFileControls(frmSett& f) {
    const config::Settings& s = f.values();
    // A missing log counts like an empty one: there is nothing to clear.
    if (const QFileInfo log(QString::fromStdString(config::inProgramFolder(f.run(), "Error.log")));
        !log.exists() || log.size() == 0)
        f.btClearLog->setEnabled(false);
    // A relative announce path is taken from the program folder; the stored setting stays relative.
    const std::string announce =
        IsAbsolutePath(s.TimeAnnouncer) ? s.TimeAnnouncer : config::inProgramFolder(f.run(), s.TimeAnnouncer);
    const bool opens = audio::AudioFileOpens(announce);
    // Black needs both conditions, a file that opens now and the TimeAnnouncerFound flag; if
    // either fails, the button is red.
    f.btSound->setForeColor(opens && f.windowValues().TimeAnnouncerFound != 0 ? kBlack : kRed);
    // Speeds past their scales (Dispspeed 115) show at the scales' ends.
    f.SlideVU->setValue(std::clamp(int(s.VUspeed) - 11, f.SlideVU->Min(), f.SlideVU->Max()));
    f.SlideDispspeed->setValue(
        std::clamp(int(s.Dispspeed), f.SlideDispspeed->Min(), f.SlideDispspeed->Max()));
}

// The dialog follows the AlwaysOnTop setting, but an open console is made topmost whatever that
// setting says, and after the dialog.
void topMostWithConsole(frmSett* w) {
    SetTopMostWindow(w, w->values().AlwaysOnTop);
    if (startup::ConsoleOpen())
        if (auto* c = startup::consoleWindow())
            SetTopMostWindow(c, 1);
}

} // namespace

// Works as a toggle. The search window and the loop tool are dealt with first, whichever way the
// call goes on. Then the held keys may pick a hidden mode, which returns without touching
// SettingsOpen. Otherwise the presets are refreshed and the tools disarmed, and the dialog is
// either hidden or filled and shown.
void OpenSettings(DialogState& state) {
    Trap("frmMain.OpenSettings", [&state] {
        frmSett& f = Sett(state);
        mainwindow::GridEdits& edits = f.gridState().edits;
        DialogState& dialog = f.dialog();
        const config::Settings& s = f.values();
        mainwindow::GridState& g = f.gridState();

        g.SearchBoxOpen = 0;
        g.FindJinglesBlinks = 0;
        f.links().closeSearchWindow();
        edits.LoopToolMode = 0;
        // An empty translation leaves the present caption in place.
        if (auto* loop = mainwindow::GridControls(g).ckLoopI)
            if (const std::string t = mainwindow::LangText("mckLoopI"); !t.empty())
                loop->setCaption(QString::fromStdString(t));

        const audio::EngineState& keys = f.engine();
        // Both keys are tested before Ctrl alone; in the other order Ctrl+Shift would end in the
        // development mode.
        if (keys.CtrlDown != 0 && keys.ShiftDown != 0) {
            f.timers().TimerTimeAndTA.setEnabled(false);
            mainwindow::DateTimeDemo(s, f.gridState());
            return;
        }
        if (keys.CtrlDown != 0) {
            developmentMode(f);
            return;
        }

        mainwindow::FormSettingsControls controls(f, f);
        mainwindow::DISPpresetsRefresh(controls);
        mainwindow::VUpresetsRefresh(controls);
        edits.LastCtrlName = "btsettings";
        disarmTools(f);
        f.ckLockDisPalName->setValue(s.LockDisPalName == 1 ? 1 : 0);
        // SettingsOpen decides between hiding and showing, not the window's visibility.
        if (dialog.SettingsOpen == 1) {
            dialog.SettingsOpen = 0;
            f.Hide();
            return;
        }
        // The contents are brought up to date before Show, so the dialog does not appear with old
        // values.
        ShowColourForeCB(f);
        refreshFileControls(f);
        OpenSupportTab(f); // the account buttons
        RefreshOnOpening(f);

        QWidget* main = f.startup().mainWindow();
        // Only a hidden dialog is placed; one already visible stays where the user put it.
        if (!f.isVisible()) {
            f.Show(ui::vbModeless, main);
            if (main) { // centred on the owner
                const QRect o = main->frameGeometry();
                f.move(o.center() - QPoint(f.width() / 2, f.height() / 2));
            }
        }
        topMostWithConsole(&f);
        f.raise();
        f.activateWindow();
        // Lets the window handle its pending events before the font list is filled.
        ui::DoEvents();
        FillFontListOnce(f);
        dialog.SettingsOpen = 1;
    });
}

// Leads the user to the announce file: the sound button turns red, ChangetmSound runs and tab 1 is
// selected. Unlike OpenSettings this never hides the dialog, and it centres a visible one as well.
// SettingsOpen is set at the start, so the next OpenSettings call hides the window.
void OpenSettingsOnAnnounceFile(DialogState& state) {
    Trap("frmMain.CkTmAnnTog", [&state] {
        frmSett& f = Sett(state);
        f.dialog().SettingsOpen = 1;
        if (f.btSound)
            f.btSound->setForeColor(kRed);
        QWidget* main = f.startup().mainWindow();
        if (!f.isVisible())
            f.Show(ui::vbModeless, main);
        if (main) {
            const QRect o = main->geometry();
            f.move(o.center() - QPoint(f.width() / 2, f.height() / 2));
        }
        topMostWithConsole(&f);
        f.ChangetmSound();
        if (f.TabSt)
            f.TabSt->setTab(1);
    });
}

} // namespace sr::settings

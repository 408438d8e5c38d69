#include "app/online_wiring.h"

#include "app/placeholders.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/startup/program_values.h"
#include "core/startup/startup_hooks.h"
#include "core/status_icon.h"
#include "core/unbound.h"
#include "core/widgets/error_report_window.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/main_lifecycle.h"
#include "mainwindow/theme_state.h"
#include "online/services/update_window.h"
#include "platform/ui/shell.h"

namespace sr::app {

void BindOnlineServices(QtErrorReportHost& reportHost) {
    online::UpdateNewsLinks& l = online::updateNewsLinks();
    BindPlaceholder(l.setCheckUpdateLabel, "settings window: lblCheckUpdate");
    BindPlaceholder(l.setSettingsCheckUpdate, "settings window: ckCheckUpdate");
    BindPlaceholder(l.setAccountButton, "settings window: account buttons");
    BindPlaceholder(l.resetAccountButtons, "settings window: account buttons");
    BindPlaceholder(l.startAccountTimer, "settings window: account buttons");
    l.mainWindow = []() -> QWidget* { return &mainwindow::MainForm(); };
    l.themeColours = [] {
        const mainwindow::ThemeState& t = mainwindow::theme();
        return std::pair<int, int>(t.ThemeBackColor, t.ThemeForeColor);
    };
    l.focusBack = [] {
        mainwindow::frmMain& f = mainwindow::MainForm();
        f.raise();
        f.activateWindow();
    };
    l.markUpdateReady = [] { mainwindow::grid().UpdateReady = 1; };
    l.closeMainWindow = [] { mainwindow::CloseMainWindow(); };
    l.showNotification = [] {
        ErrDisp("notification", false, LanguageIniText("mSupportNotification"));
        mainwindow::gridTimers().TimerNotif.setEnabled(true);
    };
    l.closeReportWindow = [&reportHost] { reportHost.Window()->hide(); };
    l.enableReportSend = [&reportHost] { reportHost.Window()->btOK->setEnabled(true); };

    startup::StartupHooks& h = startup::startupHooks();
    h.prepareUpdateWindow = [] { online::UpdateNews().ArrangeForStart(); };
    h.IsUpToDate = [] { online::UpdateNews().IsUpToDate(); };
    h.CheckNotif = [] { online::UpdateNews().CheckNotif(); };

    reportHost.sendReport = [](const std::string& topic, const std::string& message) {
        online::SendErrorReport(topic, message);
    };
    reportHost.openForum = [] {
        ui::Shell::OpenUrl(
            QString::fromStdString(startup::programValues().SiteUrl + "/support/posting.php?mode=post&f=11"));
    };
    reportHost.beforeKill = [] { config::settings().ConfirmExit = 0; };
}

std::vector<std::pair<std::string, bool>> OnlineLinkRows() {
    const online::UpdateNewsLinks& l = online::updateNewsLinks();
    std::vector<std::pair<std::string, bool>> rows;
    auto row = [&](const char* name, const auto& f) {
        rows.emplace_back(std::string("UpdateNewsLinks.") + name, IsUnbound(f));
    };
    row("setCheckUpdateLabel", l.setCheckUpdateLabel);
    row("setSettingsCheckUpdate", l.setSettingsCheckUpdate);
    row("mainWindow", l.mainWindow);
    row("themeColours", l.themeColours);
    row("focusBack", l.focusBack);
    row("markUpdateReady", l.markUpdateReady);
    row("closeMainWindow", l.closeMainWindow);
    row("showNotification", l.showNotification);
    row("setAccountButton", l.setAccountButton);
    row("resetAccountButtons", l.resetAccountButtons);
    row("startAccountTimer", l.startAccountTimer);
    row("closeReportWindow", l.closeReportWindow);
    row("enableReportSend", l.enableReportSend);
    return rows;
}

} // namespace sr::app

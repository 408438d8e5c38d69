#include "app/online_wiring.h"

#include "app/placeholders.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/startup/program_values.h"
#include "core/startup/startup_hooks.h"
#include "core/status_icon.h"
#include "core/unbound.h"
#include "core/widgets/error_report_window.h"
#include "language/window_registry.h"
#include "mainwindow/forms_load.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/grid_state.h"
#include "mainwindow/grid_timers.h"
#include "mainwindow/main_lifecycle.h"
#include "mainwindow/theme_state.h"
#include "mainwindow/theme_switch.h"
#include "online/services/update_window.h"
#include "platform/ui/shell.h"
#include "settings/support_tab.h"

namespace sr::app {

void BindOnlineServices(QtErrorReportHost& reportHost) {
    online::UpdateNewsLinks& l = online::updateNewsLinks();
    l.setCheckUpdateLabel = [](const std::string& text) { settings::SetCheckUpdateStatus(text); };
    l.setSettingsCheckUpdate = [](bool on) { settings::SetCheckUpdateBox(on); };
    l.setAccountButton = [](const std::string& key, int colour) { settings::SetAccountButton(key, colour); };
    l.resetAccountButtons = [] { settings::ResetAccountButtons(); };
    l.startAccountTimer = [] { settings::StartAccountTimer(); };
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

    // A language change refills the update window once it exists; it fills itself on each use.
    language::RegisterLanguageFill("frmUpdateNews", [] {
        if (online::UpdateNewsLoaded())
            online::UpdateNews().LnStrings();
    });

    // What the settings dialog's Support tab starts.
    settings::SupportLinks& support = settings::supportLinks();
    support.prepareManualCheck = [] { online::UpdateNews().ArrangeForManual(); };
    support.IsUpToDate = [] { online::UpdateNews().IsUpToDate(); };
    support.setUpdateWindowBox = [](bool on) {
        online::frmUpdateNews& w = online::UpdateNews();
        if (w.ckCheckUpdate->isChecked() == on)
            return;
        w.ckCheckUpdate->setChecked(on);
        w.ckCheckUpdate_Click();
    };
    support.AccountActivity = [](const std::string& page, const std::string& action, const std::string& user,
                                 const std::string& password) {
        online::UpdateNews().AccountActivity(page, action, user, password, "", "");
    };

    startup::StartupHooks& h = startup::startupHooks();
    // The update window's load gives it the theme's colours and its first state, as the fill does later.
    mainwindow::themedWindows().updateWindow = []() -> QWidget* { return &online::UpdateNews(); };
    h.prepareUpdateWindow = [] {
        mainwindow::FormsLoad("frmUpdateNews");
        online::UpdateNews().ArrangeForStart();
    };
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
    const settings::SupportLinks& s = settings::supportLinks();
    rows.emplace_back("SupportLinks.prepareManualCheck", IsUnbound(s.prepareManualCheck));
    rows.emplace_back("SupportLinks.IsUpToDate", IsUnbound(s.IsUpToDate));
    rows.emplace_back("SupportLinks.setUpdateWindowBox", IsUnbound(s.setUpdateWindowBox));
    rows.emplace_back("SupportLinks.AccountActivity", IsUnbound(s.AccountActivity));
    return rows;
}

} // namespace sr::app

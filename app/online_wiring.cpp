/*
 * Joins the update window to the rest of the program in both directions. One links object passes
 * that window's requests on to the settings dialog, the main window, the grid's state and timers,
 * and the report window; a second carries the Support tab's clicks to it. BindOnlineServices
 * builds both and has to run first, since UpdateNewsLinksOf and SendReportOnline look up the
 * object it made.
 */
#include "app/online_wiring.h"

#include "app/assembly.h"
#include "app/program_state.h"
#include <memory>

#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/startup/program_values.h"
#include "core/startup/startup_hooks.h"
#include "core/status_icon.h"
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
#include "settings/dialog_state.h"
#include "settings/support_tab.h"

namespace sr::app {
namespace {

// Apart from the window pointer it holds only references to objects owned elsewhere, so the
// program's state and the report host must outlive it.
class ProgramUpdateNewsLinks final : public online::UpdateNewsLinks {
public:
    ProgramUpdateNewsLinks(QtErrorReportHost& reportHost, config::Settings& settings, config::RunState& run,
                           const mainwindow::ThemeState& theme, mainwindow::GridState& grid,
                           mainwindow::GridTimers& timers)
        : m_reportHost(reportHost), m_settings(settings), m_run(run), m_theme(theme), m_grid(grid),
          m_timers(timers) {}
    void setCheckUpdateLabel(const std::string& text) override { settings::SetCheckUpdateStatus(text); }
    void setSettingsCheckUpdate(bool on) override { settings::SetCheckUpdateBox(on); }
    QWidget* mainWindow() override { return &mainwindow::MainForm(); }
    std::pair<int, int> themeColours() override { return {m_theme.ThemeBackColor, m_theme.ThemeForeColor}; }
    // Both calls are needed: raise() only changes the stacking order, while activateWindow() asks
    // for the keyboard focus.
    void focusBack() override {
        mainwindow::frmMain& f = mainwindow::MainForm();
        f.raise();
        f.activateWindow();
    }
    void markUpdateReady() override { m_grid.UpdateReady = 1; }
    void closeMainWindow() override { mainwindow::CloseMainWindow(m_grid); }
    void showNotification() override {
        ErrDisp("notification", false, LanguageIniText("mSupportNotification"));
        m_timers.TimerNotif.setEnabled(true);
    }
    void setAccountButton(const std::string& key, int colour) override {
        settings::SetAccountButton(key, colour);
    }
    void resetAccountButtons() override { settings::ResetAccountButtons(); }
    void startAccountTimer() override { settings::StartAccountTimer(); }
    // Hidden, not destroyed, so its send button can still be reached by enableReportSend.
    void closeReportWindow() override { m_reportHost.Window()->hide(); }
    // A send that failed: the button can send again, under its own caption.
    void enableReportSend() override {
        QPushButton* send = m_reportHost.Window()->btOK;
        send->setText(QString::fromStdString(LanguageIniText("ErrorSend", "Send")));
        send->setEnabled(true);
    }

    config::Settings& playerSettings() override { return m_settings; }
    config::RunState& playerRunState() override { return m_run; }
    // Hands out the pointer itself, so that the update window's code can both read and set it.
    QPointer<online::frmUpdateNews>& window() override { return m_window; }

private:
    QtErrorReportHost& m_reportHost;
    config::Settings& m_settings;
    config::RunState& m_run;
    const mainwindow::ThemeState& m_theme;
    mainwindow::GridState& m_grid;
    mainwindow::GridTimers& m_timers;
    // Does not own the window; a QPointer turns null by itself when its widget is destroyed, so no
    // dangling pointer is left here.
    QPointer<online::frmUpdateNews> m_window;
};

// What the settings dialog's Support tab starts.
class ProgramSupportLinks final : public settings::SupportLinks {
public:
    // Keeps the links and not the window: each request asks UpdateNews for it again, so no
    // reference to a window outlives the call.
    explicit ProgramSupportLinks(online::UpdateNewsLinks& updateLinks) : m_updateLinks(updateLinks) {}
    void prepareManualCheck() override { online::UpdateNews(m_updateLinks).ArrangeForManual(); }
    void IsUpToDate(const std::string& mode) override { online::UpdateNews(m_updateLinks).IsUpToDate(mode); }
    void setUpdateWindowBox(bool on) override {
        online::frmUpdateNews& w = online::UpdateNews(m_updateLinks);
        // A box already in the wanted state ends here, so the click handler runs only on a real
        // change: with the box checked, on = true does nothing and on = false goes on.
        if (w.ckCheckUpdate->isChecked() == on)
            return;
        w.ckCheckUpdate->setChecked(on);
        // setChecked() does not emit clicked(), so the handler is called by hand.
        w.ckCheckUpdate_Click();
    }
    void AccountActivity(const std::string& page, const std::string& action, const std::string& user,
                         const std::string& password) override {
        // The tab supplies four values; the last two arguments have no source here and go out
        // empty.
        online::UpdateNews(m_updateLinks).AccountActivity(page, action, user, password, "", "");
    }

private:
    online::UpdateNewsLinks& m_updateLinks;
};

} // namespace

void BindOnlineServices(Assembly& parts, QtErrorReportHost& reportHost) {
    // The language fill and the Support tab's links below keep this reference, so the object is
    // made in the assembly and not as a local.
    online::UpdateNewsLinks& links = parts.makeOne<ProgramUpdateNewsLinks>(
        reportHost, ProgramSettings(parts), ProgramRunState(parts), ProgramTheme(parts), ProgramGrid(parts),
        ProgramGridTimers(parts));

    // A language change refills the update window once it exists; it fills itself on each use.
    language::RegisterLanguageFill(ProgramLanguage(parts), "frmUpdateNews", [&links] {
        // Asked first, so that a language change with no window loaded does nothing.
        if (online::UpdateNewsLoaded(links))
            online::UpdateNews(links).LnStrings();
    });

    // The dialog state holds a plain pointer, so the assembly keeps the object behind it.
    ProgramDialogState(parts).support = &parts.make<ProgramSupportLinks>(links);
}

online::UpdateNewsLinks& UpdateNewsLinksOf(Assembly& parts) {
    return parts.one<ProgramUpdateNewsLinks>();
}

void SendReportOnline(Assembly& parts, const std::string& topic, const std::string& message) {
    online::SendErrorReport(UpdateNewsLinksOf(parts), topic, message);
}

void OpenSupportForum(const config::RunState& run) {
    // The path brings its own leading slash, and SiteUrl is put before it unchanged.
    ui::Shell::OpenUrl(QString::fromStdString(run.SiteUrl + "/support/posting.php?mode=post&f=11"));
}

} // namespace sr::app

// The support-account bridge: the requests of frmUpdateNews to the site's account page and the handling
// of its JSON replies for the settings dialog's buttons, the start-up notification check and the error
// report window.
#include <QString>
#include <QTimer>
#include <stdexcept>

#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/err_log.h"
#include "core/error_trap.h"
#include "core/startup/program_values.h"
#include "core/version.h"
#include "online/json/json_reader.h"
#include "online/services/update_window.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell.h"

namespace sr::online {
namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
// JSON strings come as UTF-16; the rest of this code compares and passes them on as UTF-8.
std::string text(const json::JsonValue& v) {
    return QString::fromStdU16String(v.asText()).toStdString();
}
double number(const json::JsonValue& v) {
    return v.asNumber().toDouble();
}

// Colour numbers with red in the lowest byte: 65280 is 255 * 256, so green alone is full; 255 is
// red alone.
constexpr int kGreen = 65280, kRed = 255;

// A "returnurl" opens only when it is a page of the site itself.
void openSitePage(const std::string& url, const std::string& site) {
    // An empty or relative address, or one on another host, fails the check and is passed over
    // without a message.
    if (IsSiteLink(url, site))
        ui::Shell::OpenUrl(Q(url));
}

} // namespace

void frmUpdateNews::accountRequestFinished(cHttpRequest* request) {
    // Replies are matched by identity: a request that AccountActivity has since replaced no longer
    // equals m_reqaccountact, so its late answer can't be read as that of the newer one.
    if (request != m_reqaccountact.get())
        return;
    accountReply();
}

void frmUpdateNews::accountRequestFailed(cHttpRequest* request, const QString& description) {
    if (request != m_reqaccountact.get())
        return;
    ErrLog("The support site could not be reached", description.toStdString(), true);
    accountFailed();
}

// Posts one action to the account page and returns before the answer is there; the answer arrives
// through accountRequestFinished or accountRequestFailed. The reply handler goes by AccountAction,
// not by the action passed here, so callers that need a certain handling set AccountAction first.
// A refused address or an exception ends in accountFailed before this returns.
void frmUpdateNews::AccountActivity(const std::string& page, const std::string& action,
                                    const std::string& user, const std::string& password,
                                    const std::string& subject, const std::string& message) {
    try {
        if (!IsHttpsSite(m_run.SiteUrl) || !IsSiteLink(page, m_run.SiteUrl)) {
            accountFailed(); // the account travels to the site over https only
            return;
        }
        const std::string body =
            FormEncode({{"pwebsite", m_run.SiteUrl},
                        {"action", action},
                        {"username", user},
                        {"password", password},
                        {"subject", subject},
                        {"message", message},
                        {"vtype", startup::versionType()},
                        {"vnum", std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor)}});
        auto req = newRequest(5000, 5000, 5000, kAnswerLimitMs);
        m_accountEvents.follow(req.get());
        req->SetEvents(&m_accountEvents);
        req->Open("POST", Q(page), true);
        req->SetRequestHeader("Content-Type", "application/x-www-form-urlencoded; charset=\"UTF-8\"");
        // Taken before the swap, because afterwards req holds the previous request and no longer
        // the new one.
        cHttpRequest* sending = req.get();
        std::swap(m_reqaccountact, req);
        if (req) {
            // The previous request may be the one whose event is running up the call stack, so it
            // is only cut off from its events here and deleted once control is back in the event
            // loop.
            req->SetEvents(nullptr);
            cHttpRequest* old = req.release();
            QTimer::singleShot(0, [old] { delete old; });
        }
        // Sent only after the swap: an event raised during Send then already finds this request in
        // m_reqaccountact and passes the identity check.
        sending->Send(QByteArray::fromStdString(body));
    } catch (...) {
        accountFailed(); // nothing was sent
    }
}

void frmUpdateNews::accountFailed() {
    setStatus("sCheckUpdateFail");
    UpdateNewsLinks& links = m_links;
    // The account buttons leave their pending state as after a reply; a report can be sent again.
    links.startAccountTimer();
    // Only a report still waiting for its answer gets its send button back. Clearing ReportPending
    // also makes a success reply that comes after the failure stop at the check in accountReply.
    if (AccountAction == "ReportError" && ReportPending) {
        ReportPending = false;
        links.enableReportSend();
    }
}

void frmUpdateNews::CheckNotif() {
    const config::Settings& s = m_settings;
    // Both the name and the password are needed; with either one empty no request is made.
    // AccountAction is left as it is, so the reply counts as a notification only while that holds
    // "notif".
    if (s.SupportPassword.empty() || s.SupportUsername.empty())
        return;
    AccountActivity(m_run.SiteUrl + "/support/accountbridge.php", "checknotif", s.SupportUsername,
                    s.SupportPassword, "", "");
}

void frmUpdateNews::accountReply() {
    Trap("frmUpdateNews::accountReply (online/services/account_bridge.cpp)", [&] {
        // Text that doesn't parse, or that parses to something other than an object, leaves the
        // lambda as an exception for Trap, before any button or window is touched.
        const json::JsonValue reply = json::ParseJson(m_reqaccountact->ResponseText().toStdString());
        if (!reply.isObject())
            throw std::runtime_error("the account reply is not a JSON object");
        const std::string status = text(reply[u"loginstatus"]);
        const std::string& action = AccountAction;
        UpdateNewsLinks& links = m_links;
        // With restattempts at 0 or below, the user is offered the site's login page. With
        // attempts left, say 2, a notice appears only for the two login errors named here; another
        // usererror stays silent.
        auto attemptsOrCredentials = [&] {
            if (number(reply[u"restattempts"]) <= 0) {
                if (ui::MsgBox(Q(LanguageIniText("sbtnCheckAccountFailedAttempt")),
                               ui::vbYesNo | ui::vbCritical, QStringLiteral("Stingrack"), this) == ui::vbYes)
                    ui::Shell::OpenUrl(Q(m_run.SiteUrl + "/support/ucp.php?mode=login"));
            } else {
                const std::string e = text(reply[u"usererror"]);
                if (e == "LOGIN_ERROR_USERNAME" || e == "LOGIN_ERROR_PASSWORD")
                    ui::MsgBox(Q(LanguageIniText("sbtnCheckAccountFailedUserPwd")), ui::vbOKOnly,
                               QStringLiteral("Stingrack"));
            }
        };
        if (action == "CheckAccount") {
            // Success is any status that contains "LOGGED", while failure must be exactly
            // "FAILED". A status that is neither leaves the button's text alone, but the timer
            // below still starts.
            if (status.find("LOGGED") != std::string::npos)
                links.setAccountButton("sbtnCheckAccountOk", kGreen);
            else if (status == "FAILED")
                links.setAccountButton("sbtnCheckAccountFailed", kRed);
            attemptsOrCredentials();
            links.startAccountTimer();
        } else if (action == "MyPosts") {
            if (status.find("LOGGED") != std::string::npos) {
                openSitePage(text(reply[u"returnurl"]), m_run.SiteUrl);
                links.resetAccountButtons();
            } else if (status == "FAILED") {
                links.setAccountButton("sbtnCheckAccountFailed", kRed);
            }
            links.startAccountTimer();
        } else if (action == "notif") {
            if (number(reply[u"notif_icon"]) > 0)
                links.showNotification();
        } else if (action == "ReportError") {
            const json::JsonValue& board = reply[u"board_disable"];
            // An absent or empty board_disable passes as "not disabled"; text such as "1" in
            // quotes is refused rather than converted.
            if (!board.isEmpty() && !board.isNumber())
                throw std::runtime_error("board_disable is not a number");
            // A closed board is handled before the login status is looked at, so even a logged-in
            // reply ends here and isn't reported as a success.
            if (number(board) == 1) {
                links.closeReportWindow();
                ui::MsgBox(Q(LanguageIniText("sbtnBoardDisabled")), ui::vbOKOnly,
                           QStringLiteral("Stingrack"));
                return;
            }
            if (status.find("LOGGED") != std::string::npos) {
                if (!ReportPending)
                    return; // a late or repeated reply
                // Cleared before the message box opens, since the box keeps processing events: a
                // second reply arriving meanwhile stops at the check above and can't close the
                // window or show the message again.
                ReportPending = false;
                links.closeReportWindow();
                const bool named = !m_settings.SupportUsername.empty();
                const std::string msg =
                    named ? LanguageIniText("ErrorReportSuccess") + " " + LanguageIniText("ErrorReportTopic")
                          : LanguageIniText("ErrorReportSuccess");
                // Without a user name the box has only an OK button, so the answer is never vbYes:
                // the report texts are kept and no page opens. With a name, Yes clears the three
                // texts and opens the topic; No keeps them.
                const int answer =
                    ui::MsgBox(Q(msg), named ? ui::vbYesNo | ui::vbInformation : ui::vbInformation,
                               QStringLiteral("Stingrack Error Report"));
                if (answer == ui::vbYes) {
                    ErrorReportTopic.clear();
                    ErrorReportMessage.clear();
                    ErrorReport.clear();
                    openSitePage(text(reply[u"returnurl"]), m_run.SiteUrl);
                }
                return;
            }
            // A failed login leaves the report window open with its text and enables sending
            // again, so the user can retry after correcting the account.
            if (status == "FAILED")
                ui::MsgBox(Q(LanguageIniText("sbtnCheckAccountFailed")), ui::vbOKOnly,
                           QStringLiteral("Stingrack"));
            attemptsOrCredentials();
            links.enableReportSend();
        }
    });
}

void SendErrorReport(UpdateNewsLinks& links, const std::string& topic, const std::string& message) {
    frmUpdateNews& window = UpdateNews(links);
    const config::Settings& s = links.playerSettings();
    // The reply is read under this action: whatever another request set meanwhile (the start-up's
    // notification check after an error during start-up) must not take it.
    AccountAction = "ReportError";
    // Both values must be set before AccountActivity is called: it can fail before it returns, and
    // accountFailed then needs them to enable the send button again.
    ReportPending = true;
    window.AccountActivity(links.playerRunState().SiteUrl + "/support/accountbridge.php", "create",
                           s.SupportUsername, s.SupportPassword, topic, message);
}

} // namespace sr::online

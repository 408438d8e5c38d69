#pragma once
// frmUpdateNews: the update check and its news page, the update download and its hand-off to the exit
// path, and the support-account bridge whose replies this window receives. Loaded at first use, then
// only hidden and shown.
//
// Thread contract: user-interface thread only; requests are asynchronous except the news page, the
// ignore request and the download log, which block within their short time limits.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>
#include <utility>

#include "online/http/http_request.h"
#include "online/services/support_site.h"

namespace peakbar {
class Glowbar;
}

namespace sr::config {
struct Settings;
struct RunState;
} // namespace sr::config

namespace sr::online {

class frmUpdateNews;

// What the window needs of the rest of the program; the program implements it.
class UpdateNewsLinks {
public:
    virtual ~UpdateNewsLinks() = default;
    virtual void setCheckUpdateLabel(const std::string& text) = 0; // the settings dialog's lblCheckUpdate
    virtual void setSettingsCheckUpdate(bool on) = 0;              // the settings dialog's ckCheckUpdate
    virtual QWidget* mainWindow() = 0;
    virtual std::pair<int, int> themeColours() = 0; // ThemeBackColor, ThemeForeColor
    virtual void focusBack() = 0;        // the settings dialog when it is open, else the main window
    virtual void markUpdateReady() = 0;  // UpdateReady = 1
    virtual void closeMainWindow() = 0;  // runs the exit path
    virtual void showNotification() = 0; // the status icon's notification glyph, blinking
    // The settings dialog's account buttons: caption key and colour (-1: the button face), both buttons
    // back to normal, and the 3-second timer that restores them.
    virtual void setAccountButton(const std::string& key, int colour) = 0;
    virtual void resetAccountButtons() = 0;
    virtual void startAccountTimer() = 0;
    virtual void closeReportWindow() = 0;
    virtual void enableReportSend() = 0;
    // The player's settings the window reads and changes (CheckUpdate, UpdateChannel, PRAfterDate,
    // IgnoredUpdate, the support account): app/'s one object.
    virtual config::Settings& playerSettings() = 0;
    // sr.ini, which the window writes the update choices into, and the program folder it stores the
    // downloaded updater in.
    virtual config::RunState& playerRunState() = 0;
    // Where the program keeps the window for the run: UpdateNews(links) makes it there at its first use.
    // The pointer follows the window when the main window it opens over deletes it.
    virtual QPointer<frmUpdateNews>& window() = 0;
};

// The site settings read from sr.ini: the CA bundle the site's certificate must chain to (empty: the
// system's trust) and the update key.
struct SiteSettings {
    std::string caBundle;
    std::string updateKey;
};
SiteSettings ReadSiteSettings(config::RunState& run);

// The news view: shows the site's HTML without loading anything remote; a link opens in the desktop's
// browser only when it is an https page of the site.
class NewsView : public QTextBrowser {
public:
    explicit NewsView(const config::RunState& run, QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
};

class frmUpdateNews;

// How long a check or a report send waits for its answer (the request's receive limit) before it ends as
// one whose site could not be reached.
inline constexpr int kAnswerLimitMs = 30000;

// Hands the end and failure of the request it follows to the window, naming that request.
class RequestForward : public HttpRequestEvents {
public:
    using Finished = void (frmUpdateNews::*)(cHttpRequest* request);
    using Failed = void (frmUpdateNews::*)(cHttpRequest* request, const QString& description);
    RequestForward(frmUpdateNews& window, Finished finished, Failed failed)
        : m_window(window), m_finished(finished), m_failed(failed) {}
    void follow(cHttpRequest* request) { m_request = request; }
    void OnResponseFinished() override { (m_window.*m_finished)(m_request); }
    void OnError(std::int32_t, const QString& d) override { (m_window.*m_failed)(m_request, d); }

private:
    frmUpdateNews& m_window;
    Finished m_finished;
    Failed m_failed;
    cHttpRequest* m_request = nullptr;
};

class frmUpdateNews : public QWidget, private HttpRequestEvents {
    Q_OBJECT
public:
    // The window is made with its links, which it keeps.
    explicit frmUpdateNews(UpdateNewsLinks& links, QWidget* owner = nullptr);
    ~frmUpdateNews() override;

    NewsView* WebBrowser1;
    QPushButton* btOK;
    QPushButton* btDownload;
    QPushButton* btCancel;
    QLabel* lblDownload;
    peakbar::Glowbar* DLmeter;
    QCheckBox* ckCheckUpdate;

    // The check, "start" or "manual" (what the caller arranged the window for), and the buttons.
    void IsUpToDate(const std::string& mode);
    void btOK_Click();
    void btCancel_Click();
    void btDownload_MouseDown();
    void ckCheckUpdate_Click();
    // Start-up's and the settings dialog's arrangements of the buttons before a check.
    void ArrangeForStart();
    void ArrangeForManual();
    void LnStrings();

    // The account bridge.
    void AccountActivity(const std::string& page, const std::string& action, const std::string& user,
                         const std::string& password, const std::string& subject, const std::string& message);
    void CheckNotif();

    // Seen by tests.
    const std::string& StatusText() const { return m_status; }
    const std::string& StatusKey() const { return m_statusKey; } // "*" + key when starred
    const std::string& UpdateFilePath() const { return m_reply.filePath; }
    // True from the download's start until the finished file is checked and put in place (or refused).
    bool Downloading() const { return m_download != nullptr || m_storing; }

private:
    void showOffer(); // the three buttons and the box; no label, no meter
    void GetLastVersionResult();
    std::string CheckUpdateOnline(const std::string& url);
    void downloadTheFile(const std::string& url);
    void endDownload(bool ok, const std::string& why);    // from the request's last event
    void finishDownload(bool ok, const std::string& why); // once that event has returned
    void updateStored(bool ok, const std::string& why, const std::string& part); // the worker's outcome
    void downloadFailed(const std::string& part, const std::string& why);
    void setStatus(const std::string& key, bool star = false);
    void accountReply();
    void accountRequestFinished(cHttpRequest* request);
    void accountRequestFailed(cHttpRequest* request, const QString& description);
    void lastVersionFinished(cHttpRequest* request);
    void lastVersionFailed(cHttpRequest* request, const QString& description);
    // No reply at all (refused address, failed send, transport error): the status line says so.
    void accountFailed();
    std::unique_ptr<cHttpRequest> newRequest(int resolveMs, int connectMs, int sendMs, int receiveMs);

    void OnResponseStart(std::int32_t status, const QString& contentType) override;
    void OnResponseDataAvailable(const ByteArray& data) override;
    void OnResponseFinished() override;
    void OnError(std::int32_t errorNumber, const QString& errorDescription) override;

    UpdateNewsLinks& m_links;
    config::Settings& m_settings;
    config::RunState& m_run;
    std::unique_ptr<cHttpRequest> m_reqlastver, m_download, m_reqaccountact;
    RequestForward m_accountEvents{*this, &frmUpdateNews::accountRequestFinished,
                                   &frmUpdateNews::accountRequestFailed};
    RequestForward m_lastverEvents{*this, &frmUpdateNews::lastVersionFinished,
                                   &frmUpdateNews::lastVersionFailed};
    VersionReply m_reply;
    std::string UpdateCheckMode; // the last check's mode, read again when its answer comes
    std::string m_status, m_statusKey;
    QFile m_partFile;
    std::int32_t m_downloadStatus = 0;
    std::int64_t m_bytesReceived = 0, m_expectedBytes = -1;
    bool m_downloadError = false;
    bool m_waitCaption = false; // btDownload shows "GenWait"
    bool m_storing = false;     // a finished download is being checked and put in place
};

// The window `links` keep, made with them at its first use.
frmUpdateNews& UpdateNews(UpdateNewsLinks& links);
bool UpdateNewsLoaded(UpdateNewsLinks& links);
// Sends the error report through the account bridge (action "create") of the window `links` keep.
void SendErrorReport(UpdateNewsLinks& links, const std::string& topic, const std::string& message);
inline bool ReportPending = false;

} // namespace sr::online

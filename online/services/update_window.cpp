/*
 * Takes an update from the version check to the stored file. IsUpToDate posts the query, and its
 * answer fills m_reply, from which the news page, the status line and the choice to show the
 * window follow. A press on btDownload streams the file into a .part file through the request's
 * events. The end of the transfer goes through a zero timer to finishDownload, a pool thread
 * verifies and stores the file, and updateStored closes the main window. m_waitCaption, m_download
 * and m_storing together hold back a second download.
 */
#include "online/services/update_window.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>

#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/err_log.h"
#include "core/error_trap.h"
#include "core/startup/program_values.h"
#include "core/version.h"
#include "online/http/tls_connection.h"
#include "peakbar/glowbar.h"
#include "platform/os/atomic_file.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell.h"
#include "platform/ui/window_ops.h"

namespace sr::online {
namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
// Fifteen twips make one pixel at 96 dpi: the window's width of 13095 becomes 873 pixels.
int twips(int t) {
    return t / 15;
}

// A smaller body is an error page or a cut transfer, not the update.
constexpr std::int64_t kMinUpdateBytes = 8000000;
// Body limits by purpose: the version answer, news and account pages; the update file (announced or not).
constexpr std::int64_t kPageBodyLimit = std::int64_t{4} << 20;
// The download starts with this cap of 512 MiB; OnResponseStart lowers it once the site has
// announced a smaller length.
constexpr std::int64_t kUpdateBodyLimit = std::int64_t{512} << 20;
// 64 KiB on top of the announced length: 100,000,000 bytes give a cap of 100,065,536.
constexpr std::int64_t kUpdateMargin = std::int64_t{64} << 10;

ProgramVersion running() {
    return {kVersionMajor, kVersionMinor, kVersionRevision};
}

// btDownload acts on its mouse-down, not its click.
class PressButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    // Empty until the window's constructor sets it. Both handlers test it first, because calling
    // an empty std::function throws.
    std::function<void()> mouseDown;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // The base class goes first, so the button has taken its pressed state before the callback
        // starts its blocking work.
        QPushButton::mousePressEvent(e);
        if (mouseDown)
            mouseDown();
    }
    // The keyboard's press: Space or Return on the focused button.
    void keyPressEvent(QKeyEvent* e) override {
        const bool press =
            e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        // Other keys, and these with Ctrl or Alt held, keep Qt's own handling. A plain press ends
        // in this handler, and its auto-repeats are swallowed, so a key held down calls mouseDown
        // once.
        if (!press || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return QPushButton::keyPressEvent(e);
        if (!e->isAutoRepeat() && mouseDown)
            mouseDown();
    }
};

void name(QWidget* w, const char* objectName) {
    w->setObjectName(QString::fromLatin1(objectName));
    w->setAccessibleDescription(QString::fromLatin1(objectName));
}

std::string formContentType() {
    return "application/x-www-form-urlencoded; charset=\"UTF-8\"";
}

// Runs on a worker: the download checked against its proof, the proof kept beside it, then the file
// made executable and put in place, synced to disk first.
bool storeUpdate(const std::string& part, const std::string& target, const std::string& proofPath,
                 const UpdateProof& proof, const std::string& key, std::string* why) {
    if (!VerifyUpdateFile(part, proof, key, why))
        return false;
    std::string error;
    // The order matters: the proof is written before the program takes its final name, and the
    // mode is set while the file is still the part file, so the target is executable from the
    // start. 0700 gives access to the owner alone. A failed chmod leaves error empty, and the
    // message below then has no detail.
    if (os::WriteFileAtomic(proofPath, UpdateProofText(proof), &error) && ::chmod(part.c_str(), 0700) == 0 &&
        os::CommitFileAtomic(part, target, &error))
        return true;
    *why = "the update could not be stored" + (error.empty() ? "" : ": " + error);
    return false;
}

} // namespace

// The window keeps no copy of these: newRequest calls this for each request, and finishDownload
// once more for the key.
SiteSettings ReadSiteSettings(config::RunState& run) {
    SiteSettings s;
    s.caBundle = run.SRini.ReadValue("SiteCaBundle");
    s.updateKey = run.SRini.ReadValue(kUpdateKeySetting);
    return s;
}

// The click handler holds run by reference, so the run state must outlive the view. With link
// opening switched off a click does not navigate; it arrives as anchorClicked, and IsSiteLink
// judges it against the SiteUrl of that moment.
NewsView::NewsView(const config::RunState& run, QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QTextBrowser::anchorClicked, this, [&run](const QUrl& url) {
        const std::string link = url.toString().toStdString();
        if (IsSiteLink(link, run.SiteUrl))
            ui::Shell::OpenUrl(url.toString());
    });
}

QVariant NewsView::loadResource(int, const QUrl&) {
    return {}; // the page shows no remote (or local) content
}

// The links, the settings and the run state are held as references, so all three must outlive the
// window.
frmUpdateNews::frmUpdateNews(UpdateNewsLinks& links, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_links(links),
      m_settings(links.playerSettings()), m_run(links.playerRunState()) {
    name(this, "frmUpdateNews");
    setWindowTitle(QStringLiteral("Updates news"));
    setFixedSize(twips(13095), twips(4365));
    WebBrowser1 = new NewsView(m_run, this);
    name(WebBrowser1, "WebBrowser1");
    WebBrowser1->setGeometry(twips(120), twips(120), twips(12855), twips(3135));
    btOK = new QPushButton(QStringLiteral("Close"), this);
    // Kept under its own type for the moment, since btDownload is a plain QPushButton pointer
    // through which mouseDown could not be set.
    auto* download = new PressButton(QStringLiteral("Download and install"), this);
    btDownload = download;
    btCancel = new QPushButton(QStringLiteral("Ignore this update"), this);
    name(btOK, "btOK");
    name(btDownload, "btDownload");
    name(btCancel, "btCancel");
    // Reached by Tab, not taken by a click; Return presses the focused one as Space does.
    for (QPushButton* b : {btOK, btDownload, btCancel}) {
        b->setFocusPolicy(Qt::TabFocus);
        b->setAutoDefault(true);
    }

    lblDownload = new QLabel(QStringLiteral("Download in progress..."), this);
    name(lblDownload, "lblDownload");
    lblDownload->setAlignment(Qt::AlignCenter);
    lblDownload->setGeometry(twips(960), twips(3480), twips(11175), twips(360));
    DLmeter = new peakbar::Glowbar(this);
    name(DLmeter, "DLmeter");
    DLmeter->setGeometry(twips(960), twips(3840), twips(11175), twips(255));
    DLmeter->setHorizontal(true); // swaps the sides: give the design size after
    DLmeter->setGeometry(twips(960), twips(3840), twips(11175), twips(255));
    DLmeter->setReverse(false);
    DLmeter->setSolid(true);
    DLmeter->setGradient(true);
    DLmeter->setShowPeak(false);
    DLmeter->setPeakDelay(500);
    DLmeter->setMidLevel(60);
    DLmeter->setLowColor(16744448);
    DLmeter->setMidColor(16744448);
    DLmeter->setHiColor(16744448);
    DLmeter->setLevel(0);
    ckCheckUpdate = new QCheckBox(QStringLiteral("Check update on startup"), this);
    name(ckCheckUpdate, "ckCheckUpdate");
    ckCheckUpdate->setFocusPolicy(Qt::TabFocus);
    ckCheckUpdate->setGeometry(twips(2400), twips(4110), twips(9135), twips(255));

    connect(btOK, &QPushButton::clicked, this, [this] { btOK_Click(); });
    connect(btCancel, &QPushButton::clicked, this, [this] { btCancel_Click(); });
    download->mouseDown = [this] { btDownload_MouseDown(); };
    connect(ckCheckUpdate, &QCheckBox::clicked, this, [this] { ckCheckUpdate_Click(); });

    // Form_Load
    WebBrowser1->clear();
    ArrangeForStart();
    showOffer();
    // setChecked emits no clicked signal, so showing the stored choice does not run
    // ckCheckUpdate_Click and writes nothing back.
    ckCheckUpdate->setChecked(m_settings.CheckUpdate == 1);
}

frmUpdateNews::~frmUpdateNews() = default;

// Undoes what downloadTheFile hides and shows. It brings btCancel back as well, so a caller that
// wants two buttons must hide that one afterwards, as ArrangeForManual does.
void frmUpdateNews::showOffer() {
    for (QWidget* w : std::initializer_list<QWidget*>{btOK, btDownload, btCancel, ckCheckUpdate})
        w->show();
    lblDownload->hide();
    DLmeter->hide();
}

// Three buttons of 3495 twips, each starting 3840 after the one before, which leaves gaps of 345:
// the first ends at 4455 and the second begins at 4800.
void frmUpdateNews::ArrangeForStart() {
    btCancel->setVisible(true);
    btOK->setGeometry(twips(960), twips(3360), twips(3495), twips(735));
    btDownload->setGeometry(twips(4800), twips(3360), twips(3495), twips(735));
    btCancel->setGeometry(twips(8640), twips(3360), twips(3495), twips(735));
}

// Takes the sizes from the three-button layout and then moves the two that stay. They sit centred:
// 2760 twips are free on the left, and 13095 - (6840 + 3495) = 2760 on the right.
void frmUpdateNews::ArrangeForManual() {
    ArrangeForStart();
    showOffer();
    btDownload->setText(Q(LanguageIniText("sCheckUpdateGoDownload")));
    m_waitCaption = false;
    btCancel->hide();
    btOK->move(twips(2760), twips(3360));
    btDownload->move(twips(6840), twips(3360));
}

// A key whose text comes back empty leaves its caption as it was, so the English from the
// constructor stands in for a missing translation.
void frmUpdateNews::LnStrings() {
    auto set = [](auto apply, const char* key) {
        const std::string t = LanguageIniText(key);
        if (!t.empty())
            apply(Q(t));
    };
    set([this](const QString& t) { setWindowTitle("  " + t); }, "sCheckUpdate");
    set([this](const QString& t) { btDownload->setText(t); }, "sCheckUpdateGoDownload");
    // Each answered check comes through here, so a download whose start had failed can be tried
    // again after a new check; m_download and m_storing still block a second one.
    m_waitCaption = false;
    set([this](const QString& t) { btCancel->setText(t); }, "sCheckUpdateIgnoreVersion");
    set([this](const QString& t) { btOK->setText(t); }, "sbtOK");
    set([this](const QString& t) { lblDownload->setText(t); }, "sCheckUpdateProgress");
    set([this](const QString& t) { ckCheckUpdate->setText(t); }, "sckCheckUpdate");
}

// The status is kept as shown text and as key, both with the star in front. An empty key without a
// star clears the label; with one, both become "*".
void frmUpdateNews::setStatus(const std::string& key, bool star) {
    m_status = (star ? "*" : "") + (key.empty() ? std::string() : LanguageIniText(key.c_str()));
    m_statusKey = (star ? "*" : "") + key;
    m_links.setCheckUpdateLabel(m_status);
}

std::unique_ptr<cHttpRequest> frmUpdateNews::newRequest(int resolveMs, int connectMs, int sendMs,
                                                        int receiveMs) {
    auto r = std::make_unique<cHttpRequest>(std::make_shared<TlsHttpConnections>());
    r->SetMaxBodyBytes(kPageBodyLimit); // answers and pages; the download sets its own
    // A negative resolveMs leaves the request's own timeouts alone, and the other three arguments
    // are then ignored; the download uses this.
    if (resolveMs >= 0)
        r->SetTimeouts(resolveMs, connectMs, sendMs, receiveMs);
    const SiteSettings s = ReadSiteSettings(m_run);
    if (!s.caBundle.empty())
        r->SetOption(kOptRootCa, Q(s.caBundle));
    return r;
}

// ---- the check ----

void frmUpdateNews::IsUpToDate(const std::string& mode) {
    UpdateCheckMode = mode;
    Trap("frmUpdateNews::IsUpToDate (online/services/update_window.cpp)", [&] {
        const config::Settings& s = m_settings;
        const bool manual = UpdateCheckMode == "manual";
        const std::string url = LastVersionUrl(m_run.SiteUrl, s.UpdateChannel == 1, manual, s.PRAfterDate);
        setStatus("sCheckUpdateCheck");
        try {
            // The assignment frees the request of an earlier check. follow must name the new one
            // before Send, because lastVersionFinished and lastVersionFailed drop an event whose
            // request is not the current one.
            m_reqlastver = newRequest(3000, 1000, 1000, kAnswerLimitMs);
            m_lastverEvents.follow(m_reqlastver.get());
            m_reqlastver->SetEvents(&m_lastverEvents);
            m_reqlastver->Open("POST", Q(url), true);
            m_reqlastver->SetRequestHeader("Content-Type", "application/json");
            m_reqlastver->Send();
        } catch (...) {
            // Covers opening and sending only; a failure after that arrives through
            // lastVersionFailed.
            setStatus("sCheckUpdateFail");
        }
    });
}

void frmUpdateNews::lastVersionFinished(cHttpRequest* req) {
    if (req != m_reqlastver.get())
        return; // a replaced check
    Trap("frmUpdateNews::lastVersionFinished (online/services/update_window.cpp)", [&] {
        const std::int32_t status = req->Status();
        // The return comes before the parse, so m_reply keeps what the last answered check put
        // there, its file path and proof included.
        if (status < 200 || status > 299) {
            ErrLog("The update check failed", "the site answered status " + std::to_string(status), true);
            setStatus("sCheckUpdateFail");
            return;
        }
        m_reply = ParseVersionReply(req->ResponseText().toStdString());
        GetLastVersionResult();
    });
}

void frmUpdateNews::lastVersionFailed(cHttpRequest* req, const QString& description) {
    if (req != m_reqlastver.get())
        return;
    ErrLog("The update check failed", description.toStdString(), true);
    // The request names the failing layer last, in brackets. A site reached whose secure connection
    // failed, or whose certificate was refused, is not one that could not be reached; the reason goes to
    // the log above, as the status line holds one short line.
    const qsizetype at = description.lastIndexOf(QStringLiteral(" ["));
    // For "read failed [cTlsSocket::X]" at is 11, mid(13) gives "cTlsSocket::X]" and chopped(1)
    // takes off the bracket. A description without a bracketed end gives an empty source, which
    // counts as a site not reached.
    const QString source =
        at >= 0 && description.endsWith(']') ? description.mid(at + 2).chopped(1) : QString();
    const bool secure = source.startsWith(QStringLiteral("cTlsSocket::")) ||
                        source.startsWith(QStringLiteral("mdTlsThunks."));
    setStatus(secure ? "BASS_ERROR_SSL" : "sCheckUpdateFail");
}

void frmUpdateNews::GetLastVersionResult() {
    LnStrings();
    if (m_reply.failed) {
        setStatus("sCheckUpdateFail");
        return;
    }
    const config::Settings& s = m_settings;
    const bool start = UpdateCheckMode == "start";
    std::string baseline = running().digits();
    const auto [back, fore] = m_links.themeColours();
    const std::string news =
        NewsUrl(m_run.SiteUrl, back, fore, running(), s.UpdateChannel == 1, start, s.PRAfterDate);
    // Only a start check lets the ignored version raise the baseline. A manual check compares with
    // the running version alone, so an update the user once ignored is weighed again.
    if (start && CompareVersionDigits(s.IgnoredUpdate, baseline) > 0)
        baseline = s.IgnoredUpdate; // never below the running version (the settings load raises it)
    // Fetched before the decision because DecideUpdate takes the page's text too. The call blocks
    // this thread within the request's short limits.
    const std::string page = CheckUpdateOnline(news);
    const UpdateDecision d = DecideUpdate(page, m_reply.digits, baseline);
    setStatus(d.labelKey, d.star);
    if (!d.showWindow)
        return;
    if (QWidget* main = m_links.mainWindow()) {
        // Centred over the main window only when it is about to appear; a window already open
        // stays where the user moved it.
        if (!isVisible())
            move(main->geometry().center() - rect().center());
    }
    // Set at each showing, so a change of AlwaysOnTop since the last one takes effect here.
    ui::changeWindowFlag(this, Qt::WindowStaysOnTopHint, s.AlwaysOnTop == 1);
    show();
    raise();
    activateWindow();
}

// Fills the news view and returns the same text for the decision. When the request throws, the
// view keeps its former content and the result is empty.
std::string frmUpdateNews::CheckUpdateOnline(const std::string& url) {
    try {
        auto req = newRequest(3000, 1000, 1000, 1000);
        req->Open("POST", Q(url), false);
        req->SetRequestHeader("Content-Type", "application/json");
        req->Send();
        const std::int32_t status = req->Status();
        // Any status outside 2xx counts as no text: the view then shows the failure message, but
        // the caller still gets an empty string, not that message.
        const QString text = status >= 200 && status <= 299 ? req->ResponseText() : QString();
        WebBrowser1->clear();
        if (!text.isEmpty())
            WebBrowser1->setHtml(text);
        else
            WebBrowser1->setPlainText(Q(LanguageIniText("sCheckUpdateFail")));
        return text.toStdString();
    } catch (...) {
        return {};
    }
}

void frmUpdateNews::ckCheckUpdate_Click() {
    Trap("frmUpdateNews::ckCheckUpdate_Click (online/services/update_window.cpp)", [&] {
        config::Settings& s = m_settings;
        s.CheckUpdate = ckCheckUpdate->isChecked() ? 1 : 0;
        // Keeps the settings dialog's box in step with this one, since both stand for the same
        // setting.
        m_links.setSettingsCheckUpdate(s.CheckUpdate == 1);
        const std::string stored = m_run.SRini.ReadValue("CheckUpdate", 5);
        // Compared as text with the stored value, so a choice that sr.ini already holds causes no
        // write.
        if (stored != std::to_string(s.CheckUpdate))
            m_run.SRini.WriteValue("CheckUpdate", 0, "", "", std::to_string(s.CheckUpdate));
    });
}

void frmUpdateNews::btOK_Click() {
    Trap("frmUpdateNews::btOK_Click (online/services/update_window.cpp)", [&] {
        setStatus("slblCheckUpdate");
        // Hidden, not deleted: the next UpdateNews call returns this same window with its last
        // reply.
        hide();
        m_links.focusBack();
    });
}

void frmUpdateNews::btCancel_Click() {
    try {
        setStatus("slblCheckUpdate");
        auto req = newRequest(3000, 1000, 1000, 1000);
        req->Open("POST", Q(m_run.SiteUrl + "/checkupdate.php?lastver"), false);
        req->SetRequestHeader("Content-Type", "application/json");
        req->Send();
        const std::int32_t status = req->Status();
        // The version to ignore is asked from the site anew. A status outside 2xx gives an empty
        // text, which leaves the stored IgnoredUpdate alone while the steps below still run.
        const std::string ignored = status >= 200 && status <= 299
                                        ? IgnoredVersionText(req->ResponseText().toStdString())
                                        : std::string();
        if (!ignored.empty())
            m_run.SRini.WriteValue("IgnoredUpdate", 0, "", "", ignored);
        config::Settings& s = m_settings;
        // On this channel today's date is kept as well, in the settings and in sr.ini; the next
        // check passes it to LastVersionUrl and NewsUrl.
        if (s.UpdateChannel == 1) {
            s.PRAfterDate = QDate::currentDate().toString("yyyy-MM-dd").toStdString();
            m_run.SRini.WriteValue("PRAfterDate", 0, "", "", s.PRAfterDate);
        }
        hide();
        m_links.focusBack();
    } catch (...) {
        // the ignore ends silently at the failing step
    }
}

// ---- the download ----

void frmUpdateNews::btDownload_MouseDown() {
    try {
        const std::string suffix = startup::PreRelease ? " (Pre-release)" : " (Release)";
        // m_reply must have been filled by an answered check: the page name here and the download
        // address below both come from its filePath.
        const std::string page = DownloadLogPage(m_reply.filePath);
        setStatus("slblCheckUpdate");
        // The site's download count is no reason to withhold the file: a refused count is kept in Error.log
        // and the download goes on, to fail with its own message when the site refuses it too.
        try {
            // A blocking request of its own, finished before the download begins. Its short limits
            // bound how long the press can hold up the window.
            auto log = newRequest(3000, 1000, 1000, 1000);
            log->Open("POST", Q(m_run.SiteUrl + "/updatelog.php"), false);
            log->SetRequestHeader("Content-Type", Q(formContentType()));
            log->Send(QByteArray::fromStdString(FormEncode(
                {{"page", page}, {"origin", "Download update from v" + running().dotted() + suffix}})));
        } catch (const std::exception& e) {
            ErrLog("The update download could not be counted", e.what(), true);
        }
        downloadTheFile(m_run.SiteUrl + "/" + m_reply.filePath);
    } catch (...) {
        // silent: the download does not start
    }
}

void frmUpdateNews::downloadTheFile(const std::string& url) {
    try {
        if (m_waitCaption || m_download || m_storing)
            return; // a download is under way or being checked, or its start failed and the button says so
        btDownload->setText(Q(LanguageIniText("GenWait")));
        m_waitCaption = true;
        // The transfer is written under a name of its own, so an unfinished file never stands
        // under the program's name; only storeUpdate puts it there.
        const std::string part = config::inProgramFolder(m_run, std::string(kUpdateProgramName) + ".part");
        m_partFile.setFileName(Q(part));
        // Truncate drops what an earlier broken transfer may have left; the new bytes would
        // otherwise be mixed with old ones.
        if (!m_partFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        // These four describe one transfer and are reset before Send, after which the events begin
        // to change them. An expected size of -1 means the length is not known.
        m_downloadStatus = 0;
        m_bytesReceived = 0;
        m_expectedBytes = -1;
        m_downloadError = false;
        m_download = newRequest(-1, 0, 0, 0);
        m_download->SetMaxBodyBytes(kUpdateBodyLimit);
        m_download->SetKeepResponseBody(false); // written to the .part file as it arrives
        // The window itself receives the download's events, while the version check goes through
        // m_lastverEvents; that keeps the two requests' handlers apart.
        m_download->SetEvents(this);
        m_download->Open("GET", Q(url), true);
        // The file goes to disk as it comes: it must come as it is, not compressed for the transfer.
        m_download->SetRequestHeader("Accept-Encoding", "identity");
        m_download->Send();
        // Done only after Send has returned without throwing, so a failed start leaves the buttons
        // on screen.
        for (QWidget* w : std::initializer_list<QWidget*>{btOK, btDownload, btCancel, ckCheckUpdate})
            w->hide();
        lblDownload->show();
        DLmeter->show();
    } catch (...) {
        // A start that threw leaves no part file and no request behind, so Downloading() is false
        // again.
        if (m_partFile.isOpen()) {
            m_partFile.close();
            m_partFile.remove();
        }
        m_download.reset();
    }
}

void frmUpdateNews::OnResponseStart(std::int32_t status, const QString&) {
    Trap("frmUpdateNews::OnResponseStart (online/services/update_window.cpp)", [&] {
        m_downloadStatus = status;
        const QString coding = m_download->GetResponseHeader("Content-Encoding").trimmed();
        // Looked at for a 2xx answer only: an error page may come in any coding, as
        // OnResponseFinished refuses it by its status.
        if (status >= 200 && status <= 299 && !coding.isEmpty() &&
            coding.compare(QStringLiteral("identity"), Qt::CaseInsensitive) != 0) {
            endDownload(false, "the site sent the update encoded (" + coding.toStdString() +
                                   ") although the program asked for the file as it is");
            return;
        }
        m_bytesReceived = 0;
        DLmeter->setLevel(0);
        bool ok = false;
        const qlonglong n = m_download->GetResponseHeader("Content-Length").trimmed().toLongLong(&ok);
        // A missing or unreadable Content-Length leaves ok false and becomes -1, for unknown. A
        // plain 0 is kept as an announced length.
        m_expectedBytes = ok && n >= 0 ? n : -1;
        // The file as announced and a margin; a body without a length keeps the general cap.
        if (m_expectedBytes >= 0)
            m_download->SetMaxBodyBytes(
                std::min<std::int64_t>(kUpdateBodyLimit, m_expectedBytes + kUpdateMargin));
        DLmeter->setMaxLevel(100);
    });
}

void frmUpdateNews::OnResponseDataAvailable(const ByteArray& data) {
    Trap("frmUpdateNews::OnResponseDataAvailable (online/services/update_window.cpp)", [&] {
        m_bytesReceived += std::int64_t(data.size());
        // A short write, as on a full disk, is only noted here; the transfer runs on, and
        // OnResponseFinished turns the flag into a refusal.
        if (m_partFile.write(reinterpret_cast<const char*>(data.data()), qint64(data.size())) !=
            qint64(data.size()))
            m_downloadError = true;
        // Keeps the division from an unknown or zero length; the meter then stays at 0.
        if (m_expectedBytes > 0) {
            const long double pct = static_cast<long double>(m_bytesReceived) * 100.0L /
                                    static_cast<long double>(m_expectedBytes);
            // 12,500,000 of 100,000,000 bytes are 12.5 percent, shown as 12, since the default
            // rounding takes halves to the even number. The cap covers a body longer than
            // announced.
            DLmeter->setLevel(int(std::min<long double>(100.0L, std::nearbyint(pct))));
        }
    });
}

void frmUpdateNews::OnResponseFinished() {
    Trap("frmUpdateNews::OnResponseFinished (online/services/update_window.cpp)", [&] {
        std::string why;
        bool ok = true;
        // The first reason that applies is the one reported, so an error page is named by its
        // status and not as a short file. flush pushes out buffered bytes, whose writing can still
        // fail. With 20,000,000 bytes announced, 19,999,999 count as cut short; without a length,
        // only the minimum size can catch a cut transfer.
        if (m_downloadStatus < 200 || m_downloadStatus > 299)
            ok = false, why = "the site answered status " + std::to_string(m_downloadStatus);
        else if (m_downloadError || !m_partFile.flush())
            ok = false, why = "the file could not be written";
        else if (m_expectedBytes >= 0 && m_bytesReceived != m_expectedBytes)
            ok = false, why = "the transfer was cut short";
        else if (m_bytesReceived < kMinUpdateBytes)
            ok = false, why = "the file is too short to be the update";
        endDownload(ok, why);
    });
}

void frmUpdateNews::OnError(std::int32_t, const QString& description) {
    endDownload(false, description.toStdString());
}

void frmUpdateNews::endDownload(bool ok, const std::string& why) {
    // The request is still inside its own event, and goes on with itself once the event returns: it is
    // freed, and the user told (a message box runs events), only after that.
    if (m_download)
        m_download->SetEvents(nullptr);
    // With this as its context the timer call is dropped if the window is deleted first. The
    // reason is captured by value, because the caller's string is gone by then.
    QTimer::singleShot(0, this, [this, ok, why] { finishDownload(ok, why); });
}

void frmUpdateNews::finishDownload(bool ok, const std::string& why) {
    const std::string part = m_partFile.fileName().toStdString();
    // Must come before the worker starts: it opens the file by its path and has to find every
    // buffered byte written.
    m_partFile.close();
    m_download.reset();
    hide();
    if (!ok) {
        downloadFailed(part, why);
        return;
    }
    // Hashing a file of hundreds of megabytes and syncing it to disk take longer than a frame: a worker
    // does both and hands the outcome back.
    m_storing = true;
    // The window may be deleted while the worker runs, and the QPointer then turns null. It is
    // tested only in the queued call, on the window's own thread.
    const QPointer<frmUpdateNews> self(this);
    // The proof, the key and the paths are copied into the task here, so the worker touches
    // neither the window's members nor sr.ini.
    QThreadPool::globalInstance()->start([self, part, proof = m_reply.proof,
                                          key = ReadSiteSettings(m_run).updateKey,
                                          target = config::inProgramFolder(m_run, kUpdateProgramName),
                                          proofPath = config::inProgramFolder(m_run, kUpdateProofName)] {
        std::string reason;
        const bool stored = storeUpdate(part, target, proofPath, proof, key, &reason);
        // The outcome is posted to the application object, which outlives the window; without an
        // application there is nobody to tell, and it is dropped.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [self, stored, reason, part] {
                    if (self)
                        self->updateStored(stored, reason, part);
                },
                Qt::QueuedConnection);
    });
}

void frmUpdateNews::updateStored(bool ok, const std::string& why, const std::string& part) {
    m_storing = false;
    if (!ok) {
        downloadFailed(part, why);
        return;
    }
    // The mark must be set before the main window closes, because closing it runs the exit path.
    m_links.markUpdateReady();
    m_links.closeMainWindow();
}

void frmUpdateNews::downloadFailed(const std::string& part, const std::string& why) {
    // Covers a failed transfer and a refused file alike. A failed removal is ignored, as the next
    // download truncates the file anyway.
    std::remove(part.c_str());
    // The reason is always kept, whatever ErrorLog holds, and shown with the message.
    ErrLog("The update download failed", why, true);
    // The buttons, the caption and the flag are put back before the message box, which runs events
    // while it waits for the answer.
    showOffer();
    btDownload->setText(Q(LanguageIniText("sCheckUpdateGoDownload")));
    m_waitCaption = false;
    if (ui::MsgBox(Q(DownloadFailedText(LanguageIniText("DLUpdateFailed"), why)),
                   ui::vbYesNo | ui::vbExclamation, QStringLiteral("Stingrack"), this) == ui::vbYes)
        ui::Shell::OpenUrl(Q(m_run.SiteUrl + "/?download"));
}

frmUpdateNews& UpdateNews(UpdateNewsLinks& links) {
    // A reference to the pointer kept by the links, so the assignment below stores the new window
    // there. When the main window deletes its child, the pointer turns null and the next call
    // makes a new one.
    QPointer<frmUpdateNews>& w = links.window();
    if (!w)
        w = new frmUpdateNews(links, links.mainWindow());
    return *w;
}

// Asks without making the window, which a call to UpdateNews would do.
bool UpdateNewsLoaded(UpdateNewsLinks& links) {
    return links.window() != nullptr;
}

} // namespace sr::online

// frmUpdateNews against a scripted support site over https (a test CA, every request logged): the check's
// rules, the download with its checks, and the account bridge.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "core/config/ini_binding.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/ini_objects.h"
#include "core/startup/program_values.h"
#include "online/services/update_window.h"
#include "peakbar/glowbar.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell.h"
#include "tests/online/http/http_test_support.h"
#include "tests/online/services/update_signer.h"
#include "tests/support/fresh_core_state.h"
#include "tests/support/state_for_the_run.h"

namespace {
// The state the code under test reads besides its own, fresh for each test process.
[[maybe_unused]] const bool kStateForTheRun =
    sr::testing::InstallForTheRun<sr::testing::FreshSettingsAndPaths>();
} // namespace

namespace sr::online {
namespace {

using test::HttpPeer;
using test::reply;

// Qt allows one QApplication per process, so it is made on the first call and kept until the
// process ends. It holds on to argc and argv by reference, which is why these are static.
QApplication& app() {
    static int argc = 1;
    static char arg0[] = "update_window_test";
    static char* argv[] = {arg0, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// The byte pattern of the scripted server's "body_size".
QByteArray pattern(int n) {
    QByteArray block;
    for (int i = 0; i < 256; ++i)
        block.append(char(i));
    QByteArray out;
    out.reserve(n);
    // Whole blocks of 256 bytes are added until n is reached, then the surplus is cut: 1000 takes
    // four blocks, 1024 bytes, and loses the last 24.
    while (out.size() < n)
        out.append(block);
    return out.left(n);
}

// The program's side recorded: the window has no owner and the system's button face.
struct Recorded : UpdateNewsLinks {
    void setCheckUpdateLabel(const std::string&) override {}
    void setSettingsCheckUpdate(bool) override {}
    QWidget* mainWindow() override { return nullptr; }
    // These two values come back as b=-2147483633 and f=0 in the news address, so kNews must
    // change with them.
    std::pair<int, int> themeColours() override { return {-2147483633, 0}; }
    void focusBack() override {}
    void markUpdateReady() override { ++updateReady; }
    void closeMainWindow() override { ++mainClosed; }
    void showNotification() override { ++notifications; }
    void setAccountButton(const std::string& key, int colour) override {
        accountButton.emplace_back(key, colour);
    }
    void resetAccountButtons() override {}
    void startAccountTimer() override { ++accountTimer; }
    void closeReportWindow() override { ++reportClosed; }
    void enableReportSend() override { ++sendEnabled; }
    config::Settings& playerSettings() override { return sr::testing::TestSettings(); }
    config::RunState& playerRunState() override { return sr::testing::runState(); }
    // Handed out by reference so the code under test can set it; a QPointer turns null by itself
    // when its widget is deleted.
    QPointer<frmUpdateNews>& window() override { return made; }

    QPointer<frmUpdateNews> made;
    int updateReady = 0, mainClosed = 0, notifications = 0, reportClosed = 0, sendEnabled = 0,
        accountTimer = 0;
    // Kept in call order; the account test compares the key of the last entry.
    std::vector<std::pair<std::string, int>> accountButton;
};

class UpdateWindowTest : public ::testing::Test {
protected:
    // Runs once per suite, so again for DownloadTest, which inherits it; app() then returns the
    // same application. The application has to exist before a test builds a widget.
    static void SetUpTestSuite() {
        app();
        ui::MsgBoxScript::enable();
        ui::ShellRecorder::enable();
    }
    void SetUp() override {
        // A failed assertion in SetUp skips the test body, so no test runs without its
        // certificates or signing key.
        ASSERT_TRUE(certs.ok());
        ASSERT_TRUE(signer.ok());
        // The temporary folder plays the program's folder: sr.ini is read from it, and the update
        // file and Error.log are looked for there.
        sr::testing::runState().programFolder = dir.path().toStdString();
        QFile ini(dir.filePath("sr.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // Names the test CA, which issued the scripted server's certificate, and the signer's
        // public half, which the download's signature is checked against.
        ini.write("[Settings]\r\nSiteCaBundle=" + certs.ca().toUtf8() +
                  "\r\nUpdatePublicKey=" + signer.publicKey() + "\r\nCheckUpdate=1\r\n");
        // Closing flushes the text to disk before BindIniObjects is given the folder.
        ini.close();
        config::BindIniObjects(sr::testing::runState(), dir.path().toStdString());
        config::Settings& s = sr::testing::TestSettings();
        s.UpdateChannel = 0;
        s.PRAfterDate = "2026-01-02";
        // Equal to the running version 1.0.0, so by default nothing newer counts as ignored.
        s.IgnoredUpdate = "100";
        s.SupportUsername = "jo";
        // Holds the characters that would break a form body if sent as they are; the account test
        // looks for a%26b%2Bc%25d%3De.
        s.SupportPassword = "a&b+c%d=e";
        ui::MsgBoxScript::clear();
        ui::ShellRecorder::clear();
        // A global, not part of the window, so it would carry over from the test before.
        ReportPending = false;
        window = std::make_unique<frmUpdateNews>(rec);
    }
    // Members are destroyed in reverse order, which would take rec away before the window that
    // reports to it. Resetting here ends the window first.
    void TearDown() override { window.reset(); }

    // A peer lives only as long as its scope, so the address has to be set anew for each one.
    void useSite(const HttpPeer& peer) { sr::testing::runState().SiteUrl = peer.url("").toStdString(); }
    // The check ends in the event loop, so this waits up to 10 seconds for the key to leave
    // sCheckUpdateCheck. It relies on IsUpToDate setting that key before it returns; otherwise a
    // result left by an earlier check would end the wait at once.
    void check(const char* mode) {
        window->IsUpToDate(mode);
        ASSERT_TRUE(test::runUntil([&] { return window->StatusKey() != "sCheckUpdateCheck"; }, 10000));
    }
    // The request lines in the order of the peer's log, so a test can compare both their number
    // and their text.
    std::vector<QByteArray> lines(const HttpPeer& peer) {
        std::vector<QByteArray> out;
        for (const auto& r : peer.requests())
            out.push_back(r.line());
        return out;
    }

    QTemporaryDir dir;
    test::TestCertificates certs;
    test::UpdateSigner signer;
    std::unique_ptr<frmUpdateNews> window;
    Recorded rec;
};

// Both addresses follow from SetUp and Recorded: the date is PRAfterDate, the version the running
// 1.0.0. A request that differs gets the peer's fallback reply instead.
const char* kLast = "/checkupdate.php?lastver&filepath&datever=2026-01-02";
const char* kNews = "/checkupdate.php?b=-2147483633&f=0&v=1.0.0&datever=2026-01-02";

// Takes the update rules through the real window and two https requests. The star of the decision
// shows up here as a leading asterisk in the status key. The error row carries a newer version
// under status 500, so the status alone must make the check fail.
TEST_F(UpdateWindowTest, EachRuleOfTheCheckEndsInItsLabelAndWindowState) {
    struct Row {
        const char* name;
        QJsonObject last, news;
        // The baseline of a start check, without dots: 103 silences an offered 1.0.3, and 999
        // still lets 10.0.0 through as 1000.
        const char* ignored;
        const char* key;
        bool shown;
    } rows[] = {
        {"newer", reply(200, "setup/Stingrack_1.0.1"), reply(200, "<p>New!</p>"), "100", "sCheckUpdateAvail",
         true},
        {"no_update wins", reply(200, "setup/Stingrack_9.0.0"), reply(200, "x no_update x"), "100",
         "sCheckUpdateLast", false},
        {"no digits", reply(200, "setup/Stingrack"), reply(200, "news"), "100", "*sCheckUpdateLast", false},
        {"older", reply(200, "setup/Stingrack_0.9.9"), reply(200, "news"), "100", "*sCheckUpdateLast", false},
        {"same", reply(200, "setup/Stingrack_1.0.0"), reply(200, "news"), "100", "sCheckUpdateLast", false},
        {"ignored at start", reply(200, "setup/Stingrack_1.0.3"), reply(200, "news"), "103",
         "sCheckUpdateLast", false},
        {"ten is newer than nine", reply(200, "setup/Stingrack_10.0.0"), reply(200, "news"), "999",
         "sCheckUpdateAvail", true},
        {"error status", reply(500, "setup/Stingrack_2.0.0"), reply(200, "news"), "100", "sCheckUpdateFail",
         false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        HttpPeer peer({{kLast, r.last}, {kNews, r.news}}, reply(404), certs.server());
        useSite(peer);
        sr::testing::TestSettings().IgnoredUpdate = r.ignored;
        // A row before this one may have shown the window, which would spoil the visibility check
        // below.
        window->hide();
        check("start");
        EXPECT_EQ(window->StatusKey(), r.key);
        EXPECT_EQ(window->isVisible(), r.shown);
    }
}

TEST_F(UpdateWindowTest, FailedMakesNoNewsRequestAndManualChecksShowWhatStartIgnores) {
    {
        // The fallback is a good news page, so a news request would be answered and logged; the
        // list of exactly one line below shows that none was sent.
        HttpPeer peer({{kLast, reply(200, "failed")}}, reply(200, "news"), certs.server());
        useSite(peer);
        check("start");
        EXPECT_EQ(window->StatusKey(), "sCheckUpdateFail");
        EXPECT_EQ(lines(peer), std::vector<QByteArray>{QByteArray("POST ") + kLast + " HTTP/1.1"});
    }
    {
        // The pre-release channel adds "&pre" to both requests; a manual check sends no date.
        sr::testing::TestSettings().UpdateChannel = 1;
        // The offered 1.0.1 is the ignored version. A start check would stay silent about it,
        // while the manual one must still announce it.
        sr::testing::TestSettings().IgnoredUpdate = "101";
        HttpPeer peer({{"/checkupdate.php?lastver&filepath&pre", reply(200, "setup/Stingrack_1.0.1")},
                       {"/checkupdate.php?b=-2147483633&f=0&v=1.0.0&pre", reply(200, "news")}},
                      reply(404), certs.server());
        useSite(peer);
        window->ArrangeForManual();
        check("manual");
        EXPECT_EQ(window->StatusKey(), "sCheckUpdateAvail");
        EXPECT_TRUE(window->isVisible());
        // This button stores the ignored version, and a manual check does not offer it.
        EXPECT_FALSE(window->btCancel->isVisible());
        // Fatal on purpose, since the first line is indexed below.
        ASSERT_EQ(lines(peer).size(), 2u);
        for (const QByteArray& l : lines(peer))
            EXPECT_FALSE(l.contains("datever")) << l.toStdString();
        EXPECT_EQ(lines(peer)[0].left(5), "POST ");
    }
}

// The reply carries line breaks and a section of its own. Written to sr.ini unfiltered, it would
// add [Other] with X=1, so the test looks for that key as well as for the stored version.
TEST_F(UpdateWindowTest, IgnoreStoresOnlyTheVersionOfTheReply) {
    HttpPeer peer({{"/checkupdate.php?lastver", reply(200, "1.0.4\r\n[Other]\r\nX=1")}}, reply(404),
                  certs.server());
    useSite(peer);
    window->show();
    // The results are read straight after the call with no wait between, so the handler must have
    // the site's reply and have stored it by the time it returns.
    window->btCancel_Click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(sr::testing::runState().SRini.ReadValue("IgnoredUpdate"), "1.0.4");
    EXPECT_EQ(sr::testing::runState().SRini.ReadValue("X", 0, "Other"), "");
}

// The site's version reply for a file of these bytes, signed (or not) as the case says.
class DownloadTest : public UpdateWindowTest {
protected:
    // Runs a start check and then the download it offers. False means the window never came up, so
    // there was nothing to download; true says only that the download was started, and callers
    // judge its outcome from rec, the message boxes and the folder.
    bool download(const QJsonObject& fileReply, const QByteArray& proof) {
        // The proof goes below the path line, where ParseVersionReply looks for it; an empty one
        // makes the reply unsigned.
        HttpPeer peer({{kLast, reply(200, "setup/Stingrack_1.0.1\n" + QString::fromLatin1(proof))},
                       {kNews, reply(200, "news")},
                       {"/updatelog.php", reply(200, "")},
                       {"/setup/Stingrack_1.0.1", fileReply}},
                      reply(404), certs.server());
        useSite(peer);
        check("start");
        if (!window->isVisible())
            return false;
        // Answers the yes/no question of a failed download, which would otherwise have no scripted
        // answer. A download that succeeds asks nothing.
        ui::MsgBoxScript::push(ui::vbNo);
        window->btDownload_MouseDown();
        test::runUntil([&] { return !window->Downloading(); }, 30000);
        // The peer and its log end with this function, so the body of the log request is copied
        // out first.
        for (const auto& r : peer.requests())
            if (r.line().startsWith("POST /updatelog.php"))
                logBody = r.body();
        return true;
    }
    // Looks for both the finished name and the .part name, so a file left half written counts as a
    // failure too.
    bool leftNothing() const {
        return !QFileInfo::exists(dir.filePath("Update_StingrackNovex")) &&
               !QFileInfo::exists(dir.filePath("Update_StingrackNovex.part"));
    }
    QByteArray logBody;
};

// Large enough to pass the size check that refuses the 1000-byte file, and a whole number of
// pattern blocks: 31250 times 256.
constexpr int kSize = 8000000;

TEST_F(DownloadTest, ACompleteSignedFileIsKeptAndHandedToTheExit) {
    const QByteArray body = pattern(kSize);
    // The proof is made from the local pattern while the server generates its own body, so the two
    // have to agree byte for byte for the checksum to match.
    ASSERT_TRUE(download(QJsonObject{{"status", 200}, {"body_size", kSize}}, signer.proof(body)));
    EXPECT_EQ(rec.updateReady, 1);
    EXPECT_EQ(rec.mainClosed, 1);
    EXPECT_TRUE(ui::MsgBoxScript::calls().empty());
    QFile f(dir.filePath("Update_StingrackNovex"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), body);
    // The exit runs this file as a program, so it needs the owner's execute bit.
    EXPECT_TRUE(f.permissions() & QFileDevice::ExeOwner);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("Update_StingrackNovex.sig")));
    // The origin names the running build's kind: a build with a suffix is a pre-release.
    EXPECT_EQ(logBody, QByteArray("page=Stingrack_1.0.1&origin=Download+update+from+v1.0.0+") +
                           (startup::PreRelease ? "%28Pre-release%29" : "%28Release%29"));
    EXPECT_EQ(window->DLmeter->Level(), 100);
}

TEST_F(DownloadTest, EveryFaultEndsInTheFailureMessageWithNoFileLeft) {
    const QByteArray body = pattern(kSize);
    const QByteArray good = signer.proof(body);
    // A digest of other bytes, signed with the same key: the signature made from it is sound but
    // belongs to another file.
    QByteArray otherDigest = test::UpdateSigner::sha256("other");
    // Each names its reason in the message and in Error.log, which ErrorLog (off here) does not stop.
    struct Row {
        const char* name;
        // The cut row announces 8000000 bytes and stops after 4000000. The short row sends its
        // 1000 bytes in full with a matching proof, so only its size can refuse it.
        QJsonObject file;
        // Each bad proof breaks one check alone. The wrong hash comes with a valid signature over
        // that same digest, so the checksum must catch it; the wrong signature comes with the
        // right digest, so the signature must.
        QByteArray proof;
        const char* reason;
    } rows[] = {
        {"cut short", QJsonObject{{"status", 200}, {"body_size", kSize}, {"truncate", 4000000}}, good,
         "closed the connection before the end of the body"},
        {"not found", QJsonObject{{"status", 404}, {"body_size", kSize}}, good,
         "the site answered status 404"},
        {"wrong hash", QJsonObject{{"status", 200}, {"body_size", kSize}},
         test::UpdateSigner::proofOf(otherDigest, signer.sign(otherDigest)), "checksum does not match"},
        {"wrong signature", QJsonObject{{"status", 200}, {"body_size", kSize}},
         test::UpdateSigner::proofOf(test::UpdateSigner::sha256(body), signer.sign(otherDigest)),
         "signature does not verify"},
        {"unsigned", QJsonObject{{"status", 200}, {"body_size", kSize}}, QByteArray(), "no valid signature"},
        {"too short", QJsonObject{{"status", 200}, {"body_size", 1000}}, signer.proof(pattern(1000)),
         "the file is too short to be the update"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ui::MsgBoxScript::clear();
        window->hide();
        // Starts each row without a log, so the reason found below was written by this row and not
        // by one before it.
        QFile::remove(dir.filePath("Error.log"));
        ASSERT_TRUE(download(r.file, r.proof));
        EXPECT_EQ(rec.updateReady, 0);
        ASSERT_EQ(ui::MsgBoxScript::calls().size(), 1u);
        // The low four bits of the box style hold the button set; the icon and default button lie
        // above them and are masked off.
        EXPECT_EQ(ui::MsgBoxScript::calls()[0].buttons & 0xF, ui::vbYesNo);
        const QString prompt = ui::MsgBoxScript::calls()[0].prompt;
        EXPECT_TRUE(prompt.contains(QString::fromLatin1(r.reason))) << prompt.toStdString();
        QFile log(dir.filePath("Error.log"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << "the reason is logged whatever ErrorLog holds";
        const QByteArray logged = log.readAll();
        EXPECT_TRUE(logged.contains("The update download failed : ")) << logged.toStdString();
        EXPECT_TRUE(logged.contains(r.reason)) << logged.toStdString();
        EXPECT_TRUE(leftNothing());
        // isHidden reads the widget's own flag, so the answer does not depend on whether the
        // window around it is shown.
        EXPECT_FALSE(window->btDownload->isHidden()) << "the buttons come back";
        EXPECT_TRUE(window->DLmeter->isHidden());
    }
}

// Sends each canned reply through the bridge and counts what the window does with it.
// AccountAction, set per row, decides how a reply is read: the same LOGGED status raises a
// notification, marks the account button or closes the report window.
TEST_F(UpdateWindowTest, AccountBridgeBranches) {
    const char* page = "/support/accountbridge.php";
    auto json = [](const char* text) { return reply(200, QString::fromLatin1(text)); };
    struct Row {
        const char* name;
        const char* action;
        // Status words count by exact case: LOGGED and LOGGED_IN verify an account, while "logged"
        // is taken neither as success nor as failure. The verified row without restattempts brings
        // up a box; the one with 5 does not.
        const char* reply;
        int notifications, reportClosed, sendEnabled, boxes;
        // The key last set on the account button; empty means it was not touched.
        const char* button;
    } rows[] = {
        {"notifications wait", "notif", R"({"loginstatus":"LOGGED","notif_icon":2})", 1, 0, 0, 0, ""},
        {"no notifications", "notif", R"({"loginstatus":"LOGGED","notif_icon":0})", 0, 0, 0, 0, ""},
        {"verified", "CheckAccount", R"({"loginstatus":"LOGGED_IN","restattempts":5})", 0, 0, 0, 0,
         "sbtnCheckAccountOk"},
        {"verified, no attempts field", "CheckAccount", R"({"loginstatus":"LOGGED"})", 0, 0, 0, 1,
         "sbtnCheckAccountOk"},
        {"wrong password", "CheckAccount",
         R"({"loginstatus":"FAILED","restattempts":3,"usererror":"LOGIN_ERROR_PASSWORD"})", 0, 0, 0, 1,
         "sbtnCheckAccountFailed"},
        {"lower case is neither", "CheckAccount", R"({"loginstatus":"logged","restattempts":3})", 0, 0, 0, 0,
         ""},
        {"report posted", "ReportError", R"({"loginstatus":"LOGGED","returnurl":"https://evil.example/"})", 0,
         1, 0, 1, ""},
        {"board closed", "ReportError", R"({"board_disable":1})", 0, 1, 0, 1, ""},
        {"report refused", "ReportError", R"({"loginstatus":"FAILED","restattempts":2})", 0, 0, 1, 1, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        HttpPeer peer({{page, json(r.reply)}}, reply(404), certs.server());
        useSite(peer);
        // Assigned in place, since the window goes on reporting to this same object.
        rec = Recorded{};
        ui::MsgBoxScript::clear();
        // Answers every box with No, however many a row brings up.
        ui::MsgBoxScript::setResponder([](const ui::MsgBoxCall&) { return ui::vbNo; });
        ui::ShellRecorder::clear();
        AccountAction = r.action;
        ReportPending = true;
        const int before = int(peer.requests().size());
        if (std::string(r.action) == "notif")
            window->CheckNotif();
        else
            window->AccountActivity(peer.url(page).toStdString(), "checkonly", "jo", "a&b+c%d=e", "", "");
        ASSERT_TRUE(test::runUntil([&] { return int(peer.requests().size()) > before; }, 10000));
        // The wait above ends when the request arrives, not when its reply has been handled. Some
        // rows expect nothing to happen and so have no event to wait for; the pause gives the
        // reply time to act.
        test::runFor(300);
        EXPECT_EQ(rec.notifications, r.notifications);
        EXPECT_EQ(rec.reportClosed, r.reportClosed);
        EXPECT_EQ(rec.sendEnabled, r.sendEnabled);
        EXPECT_EQ(int(ui::MsgBoxScript::calls().size()), r.boxes);
        EXPECT_EQ(rec.accountButton.empty() ? std::string() : rec.accountButton.back().first, r.button);
        EXPECT_TRUE(ui::ShellRecorder::requests().empty()) << "a returnurl off the site never opens";
        const QByteArray body = peer.requests().back().body();
        // The ampersands on both sides show that the password's own & and = did not split it into
        // further fields.
        EXPECT_TRUE(body.contains("&username=jo&password=a%26b%2Bc%25d%3De&")) << body.toStdString();
    }
    ui::MsgBoxScript::setResponder(nullptr);
}

// Both sites must end the same way: the account timer starts, the status shows the failure and the
// pending report is released. The timer is the sign waited for, since no reply will come.
TEST_F(UpdateWindowTest, AnAccountRequestWithoutReplyFreesTheButtonsAndTheReportSend) {
    // Nothing listens on the site's port, then a plain-http site is refused before anything is sent.
    for (const std::string& site : {std::string("https://localhost:1"), std::string("http://127.0.0.1:1")}) {
        SCOPED_TRACE(site);
        sr::testing::runState().SiteUrl = site;
        // Clears the counters, or the second site would pass on the timer and send counts of the
        // first.
        rec = Recorded{};
        AccountAction = "ReportError";
        ReportPending = true;
        window->AccountActivity(site + "/support/accountbridge.php", "create", "jo", "pw", "t", "m");
        ASSERT_TRUE(test::runUntil([&] { return rec.accountTimer > 0; }, 10000));
        EXPECT_EQ(window->StatusKey(), "sCheckUpdateFail");
        EXPECT_EQ(rec.sendEnabled, 1) << "the report can be sent again";
        EXPECT_FALSE(ReportPending);
    }
}

TEST_F(UpdateWindowTest, AccountDataGoesOnlyToAnHttpsSiteAndNeedsBothCredentials) {
    // Made without a certificate, so it speaks plain http. Name and password are both set at this
    // point, which leaves the scheme as the only reason to send nothing.
    HttpPeer plain({{"/support/accountbridge.php", reply(200, "{}")}}, reply(404));
    sr::testing::runState().SiteUrl = plain.url("").toStdString();
    AccountAction = "notif";
    window->CheckNotif();
    // Silence has no event to wait for, so half a second is given for a request to turn up.
    test::runFor(500);
    EXPECT_TRUE(plain.requests().empty());

    HttpPeer peer({{"/support/accountbridge.php", reply(200, "{}")}}, reply(404), certs.server());
    useSite(peer);
    // The name stays set and the site is now https, so the missing password alone has to hold the
    // request back.
    sr::testing::TestSettings().SupportPassword.clear();
    window->CheckNotif();
    test::runFor(500);
    EXPECT_TRUE(peer.requests().empty());
}

TEST_F(UpdateWindowTest, AReportSentAfterTheStartUpChecksIsReadAsAReport) {
    // The error came during start-up; the start-up's notification check set its own action after it.
    HttpPeer peer({{"/support/accountbridge.php",
                    reply(200, R"({"loginstatus":"LOGGED","returnurl":"https://evil.example/"})")}},
                  reply(404), certs.server());
    useSite(peer);
    ui::MsgBoxScript::setResponder([](const ui::MsgBoxCall&) { return ui::vbNo; });
    // Left as the start-up check leaves it. SendErrorReport must put its own action in place; if
    // "notif" stayed, the reply would be read as a notification and the report window would not
    // close.
    AccountAction = "notif";
    SendErrorReport(rec, "1.0.0:modA.F:x at line 0", "It stopped");
    ASSERT_TRUE(test::runUntil([&] { return rec.reportClosed > 0; }, 10000)) << "the reply went elsewhere";
    EXPECT_FALSE(ReportPending);
    EXPECT_EQ(rec.notifications, 0);
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(peer.requests().empty());
    EXPECT_TRUE(peer.requests().back().body().contains("&action=create&"))
        << peer.requests().back().body().toStdString();
    // The responder is shared by the whole process, so it is taken out again for the tests that
    // follow.
    ui::MsgBoxScript::setResponder(nullptr);
}

} // namespace
} // namespace sr::online

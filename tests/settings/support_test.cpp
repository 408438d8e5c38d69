// The settings dialog's Support tab in the assembled player (offscreen), against a scripted support site
// on 127.0.0.1 over https with a test CA: the account buttons' states for each reply, the lock while a
// request waits, a site that does not answer, the manual update request, the site links and the
// error-report file; and the shortcut list window's keys, texts and scroll position.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>

#include "app/online_wiring.h"
#include "app/startup_wiring.h"
#include "core/config/run_state.h"
#include "core/config/settings_values.h"
#include "core/error_trap.h"
#include "core/startup/startup_hooks.h"
#include "mainwindow/grid_timers.h"
#include "online/services/update_window.h"
#include "platform/ui/label.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell.h"
#include "settings/dialog_state.h"
#include "settings/frm_sett.h"
#include "settings/frm_shortcuts.h"
#include "tests/app/player_fixture.h"
#include "tests/online/http/http_test_support.h"

namespace sr::settings {
namespace {

using online::test::HttpPeer;
using online::test::reply;

// The site's scripted replies, the counted requests and the test's own sites all use this one
// path, so a changed account page address is changed here.
constexpr const char* kBridge = "/support/accountbridge.php";

// A JSON reply; `slow` sends it ten bytes every 100 ms, so that it ends about 1.5 s later.
QJsonObject json(const char* body, bool slow = false) {
    QJsonObject r =
        reply(200, QString::fromUtf8(body), {online::test::header("Content-Type", "application/json")});
    // Without these two fields the reply goes out at full speed; the slow form leaves time to
    // click again while the request is still waiting.
    if (slow) {
        r["per_write"] = 10;
        r["delay_ms"] = 100;
    }
    return r;
}

// A file that is missing or cannot be opened reads as empty, so a contains check on it is simply
// false and an indexOf gives -1.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One player, one program folder and one shared site serve the whole suite, built once before the
// first test. What a test changes in the settings, the texts or the folder therefore stays for the
// next one; SetUp resets just the recorded boxes and pages, the site address and the open dialog.
// A test that needs other account replies brings its own site through ownSite.
class SupportTabTest : public ::testing::Test {
protected:
    // The order matters: the application exists before any widget, the certificates before the
    // site that presents them, and the site before the settings that name its port. The folder's
    // files are written before the player starts, because the start reads them.
    static void SetUpTestSuite() {
        // QApplication keeps a reference to argc and the argv pointer for as long as it lives, so
        // these are static rather than locals that end with this function.
        static int argc = 1;
        static char name[] = "test_settings_support";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        // Both recorders are switched on before the player is started, so that the start-up too
        // runs with them in place.
        ui::MsgBoxScript::enable();
        ui::ShellRecorder::enable();
        certs = new online::test::TestCertificates;
        ASSERT_TRUE(certs->ok());
        // The site names version 1.0.0 on both update channels, the program's own version, so a
        // check ends with "You have the latest version". The account page reports one
        // notification, and a request for any other path gets the news page.
        site = new HttpPeer({{kBridge, json(R"({"loginstatus":"LOGGED","notif_icon":1})")},
                             {"/checkupdate.php?lastver&filepath", reply(200, "setup/Stingrack_1.0.0")},
                             {"/checkupdate.php?lastver&filepath&pre", reply(200, "setup/Stingrack_1.0.0")}},
                            reply(200, "<p>news</p>"), certs->server());
        // The port goes into SiteUrl below, so a site that did not start has to stop the set-up
        // here.
        ASSERT_GT(site->port(), 0);
        folder = new QTemporaryDir;
        // The shipped table without row 21's English text: the row keeps its built-in text.
        QByteArray table = readFile(QStringLiteral(SR_BIN_DIR "/language_original.ini"));
        // The row is cut from its key up to and including the line end: with the key at 100 and
        // the newline at 140, 41 bytes go and the next row moves up whole. A table that could not
        // be read or lacks the key gives -1, which the assertion catches before anything is
        // removed.
        const qsizetype at = table.indexOf("sclblSCDesc21=");
        ASSERT_GT(at, 0);
        table.remove(at, table.indexOf('\n', at) - at + 1);
        testing::writeText(folder->filePath("language_original.ini"), table);
        // A stored account: the start-up asks the site for forum notifications.
        testing::writeText(folder->filePath("account.ini"),
                           "[SupportForumAccount]\r\nSupportUsername=jo\r\nSupportPassword=pw\r\n");
        // SiteUrl and SiteCaBundle are what lead the player to this site: its port is known only
        // at run time, and its certificate is signed by the test CA, which the player has to be
        // told about.
        result = testing::startPlayer(
            *folder,
            "ConfirmExit=0\r\nCheckUpdate=1\r\nLanguage=English\r\nSiteUrl=" + site->url("").toUtf8() +
                "\r\nSiteCaBundle=" + certs->ca().toUtf8() + "\r\n",
            "[Morning]\r\n");
        // Waits for the account request of the start-up; if none comes within 10 s the set-up goes
        // on, and the first test reports it.
        testing::pumpUntil(10000, [] { return bridgeRequests() >= 1; });
        // A condition that stays false makes this a plain 500 ms of event handling, time for the
        // reply to that request to arrive and be acted on.
        testing::pumpUntil(500, [] { return false; });
    }
    // ctest runs each test in a process of its own: a folder left behind each time fills /tmp.
    static void TearDownTestSuite() {
        // Destroying the QTemporaryDir deletes the folder with its contents from the disk.
        delete folder;
        delete site;
        delete certs;
    }
    // Clearing both recorders lets a test count boxes and opened pages from zero.
    void SetUp() override {
        ASSERT_EQ(result, startup::StartResult::Running);
        ui::MsgBoxScript::clear();
        ui::ShellRecorder::clear();
        // A test may have pointed the program at its own site, a closed port or a plain-http site,
        // so each test begins back on the shared one.
        app::ProgramRunState(*testing::assembled).SiteUrl = site->url("").toStdString();
        if (settings::Sett().dialog().SettingsOpen == 0)
            OpenSettings(app::ProgramDialogState(*testing::assembled));
        ASSERT_EQ(settings::Sett().dialog().SettingsOpen, 1);
    }
    // The test's own site ends here while the program still holds its address; the next SetUp
    // replaces that address before another request is made.
    void TearDown() override { own.reset(); }
    static SupportTab& tab() { return Sett().Support; }
    // Counts the POSTs to the account page, on the shared site when no peer is given. Requests for
    // versions or news do not count.
    static int bridgeRequests(const HttpPeer* peer = nullptr) {
        int n = 0;
        for (const auto& r : (peer ? peer : site)->requests())
            n += r.line().startsWith(QByteArray("POST ") + kBridge);
        return n;
    }
    // A site of the test's own whose account page gives `replies` in turn; the program talks to it.
    HttpPeer& ownSite(const QJsonArray& replies) {
        // Other paths answer 404 here. The site uses the same server certificate as the shared
        // one, so the CA bundle named in sr.ini still fits. The reference returned is good until
        // TearDown or the next call, which replaces the site.
        own = std::make_unique<HttpPeer>(QJsonObject{{kBridge, replies}}, reply(404), certs->server());
        app::ProgramRunState(*testing::assembled).SiteUrl = own->url("").toStdString();
        return *own;
    }
    // Used for failure messages; it gives an empty line when the site has had no request, since
    // back() on an empty list is undefined.
    static QByteArray lastLine() {
        return site->requests().empty() ? QByteArray() : site->requests().back().line();
    }
    // Returns false when the time runs out, so a test can also expect false to show that a caption
    // has not come yet.
    static bool waitCaption(const QString& caption, int ms = 10000) {
        return testing::pumpUntil(ms, [&] { return tab().btnCheckAccount->Caption() == caption; });
    }
    // The password holds the characters that have a meaning in a form body. Sent unescaped,
    // "a&b+c%d=e" would break into several fields; the verify test expects a%26b%2Bc%25d%3De.
    static void fillAccount() {
        tab().txtSuppUser->setText(QStringLiteral("jo"));
        tab().txtSuppPwd->setText(QStringLiteral("a&b+c%d=e"));
    }

    // Pointers filled in SetUpTestSuite rather than static objects, because they must be made in a
    // set order after main has begun.
    static inline QApplication* app = nullptr;
    static inline online::test::TestCertificates* certs = nullptr;
    static inline HttpPeer* site = nullptr;
    static inline QTemporaryDir* folder = nullptr;
    static inline startup::StartResult result{};
    std::unique_ptr<HttpPeer> own;
};

// This test triggers nothing itself: it looks at what the start in SetUpTestSuite sent and what
// the reply set off.
TEST_F(SupportTabTest, AtStartTheForumNotificationReplyLightsTheNotificationIcon) {
    ASSERT_GE(bridgeRequests(), 1);
    QByteArray first;
    // Keeps the body of the earliest account request and passes over later ones, since the one
    // from the start-up is meant. Its password is the stored "pw", not the one from fillAccount.
    for (const auto& r : site->requests())
        if (first.isEmpty() && r.line().startsWith(QByteArray("POST ") + kBridge))
            first = r.body();
    EXPECT_TRUE(first.contains("&action=checknotif&username=jo&password=pw&")) << first.toStdString();
    // The timer runs because the site's scripted reply carries notif_icon 1.
    EXPECT_TRUE(app::ProgramGridTimers(*testing::assembled).TimerNotif.Enabled())
        << "the icon blinks for the waiting messages";
}

TEST_F(SupportTabTest, TheAccountButtonsNeedBothFieldsAndTheFieldsFillTheSettings) {
    // Rests on the account.ini written before the start; the boxes are filled from it when the
    // dialog opens.
    EXPECT_TRUE(tab().btnCheckAccount->isEnabled()) << "the stored account enables both buttons";
    EXPECT_EQ(tab().txtSuppUser->Text(), QStringLiteral("jo"));
    SupportTab& t = tab();
    t.txtSuppUser->setText(QString());
    t.txtSuppPwd->setText(QString());
    EXPECT_FALSE(t.btnCheckAccount->isEnabled());
    EXPECT_FALSE(t.btnMyPosts->isEnabled());
    // Steps through the combinations: a name alone leaves both buttons off, a name and a password
    // turn them on, and clearing the name turns them off again.
    t.txtSuppUser->setText(QStringLiteral("jo"));
    EXPECT_FALSE(t.btnCheckAccount->isEnabled());
    t.txtSuppPwd->setText(QStringLiteral("x"));
    EXPECT_TRUE(t.btnCheckAccount->isEnabled());
    EXPECT_TRUE(t.btnMyPosts->isEnabled());
    t.txtSuppUser->setText(QString());
    EXPECT_FALSE(t.btnCheckAccount->isEnabled());
    EXPECT_FALSE(t.btnMyPosts->isEnabled());
    fillAccount();
    // Read straight after the boxes change, with no Close in between: the settings follow the text
    // at once.
    EXPECT_EQ(app::ProgramSettings(*testing::assembled).SupportUsername, "jo");
    EXPECT_EQ(app::ProgramSettings(*testing::assembled).SupportPassword, "a&b+c%d=e");
    EXPECT_EQ(t.txtSuppPwd->PasswordChar(), QStringLiteral("*")) << "the password box shows a mask";
}

TEST_F(SupportTabTest, VerifyShowsEachReplyForThreeSecondsAndIgnoresClicksWhileWaiting) {
    SupportTab& t = tab();
    fillAccount();
    // The first reply is slow so that the clicks below fall into the wait; the second comes at
    // full speed.
    HttpPeer& s =
        ownSite({json(R"({"loginstatus":"LOGGED_IN","restattempts":5})", true),
                 json(R"({"loginstatus":"FAILED","restattempts":3,"usererror":"LOGIN_ERROR_PASSWORD"})")});

    // Accepted (the site answers after 1.5 s): pending, then green, then idle.
    t.btnCheckAccount->simulateClick();
    // No events are pumped between the click and this check, so the pending look has to be set
    // inside the click itself.
    EXPECT_EQ(t.btnCheckAccount->Caption(), QStringLiteral("Checking..."));
    EXPECT_EQ(t.btnCheckAccount->BackColor(), ui::OleColor(kAccountPending));
    // 300 ms is well short of the roughly 1.5 s the reply takes, so both clicks meet a request
    // that is still open.
    testing::pumpUntil(300, [] { return false; });
    t.btnCheckAccount->simulateClick();
    t.btnMyPosts->simulateClick();
    ASSERT_TRUE(waitCaption(QStringLiteral("Account verified")));
    EXPECT_EQ(t.btnCheckAccount->BackColor(), ui::OleColor(0x00FF00));
    // Counted on the test's own site, where the first click is the one request expected. My posts
    // is held back as well, as both buttons share the lock.
    EXPECT_EQ(bridgeRequests(&s), 1) << "clicks while the request waits send nothing";
    const QByteArray body = s.requests().back().body();
    EXPECT_TRUE(body.contains("&action=checkonly&username=jo&password=a%26b%2Bc%25d%3De&"))
        << body.toStdString();
    // The two waits bracket the 3 s: the caption must not be back within 2.5 s and must be back
    // within the following 1.5 s, so by about 4 s.
    EXPECT_FALSE(waitCaption(QStringLiteral("Verify my account"), 2500)) << "the outcome stays 3 s";
    ASSERT_TRUE(waitCaption(QStringLiteral("Verify my account"), 1500));
    EXPECT_EQ(t.btnCheckAccount->BackColor(), ui::vbButtonFace);

    // Refused: red and the wrong-password box, then idle.
    t.btnCheckAccount->simulateClick();
    ASSERT_TRUE(waitCaption(QStringLiteral("Log-in failed")));
    // An OLE colour keeps red in its lowest byte, so 0x0000FF is red and not blue.
    EXPECT_EQ(t.btnCheckAccount->BackColor(), ui::OleColor(0x0000FF));
    // One box in total since SetUp, so the accepted reply before it raised none.
    ASSERT_EQ(ui::MsgBoxScript::calls().size(), 1u);
    EXPECT_EQ(ui::MsgBoxScript::calls()[0].prompt, QStringLiteral("The user name or the password is wrong."));
    ASSERT_TRUE(waitCaption(QStringLiteral("Verify my account"), 4000));

    // The password reaches no file in the clear when the dialog's Close saves.
    Sett().btOK_Click();
    OpenSettings(app::ProgramDialogState(*testing::assembled));
    EXPECT_FALSE(readFile(folder->filePath("account.ini")).contains("a&b+c%d=e"));
    EXPECT_FALSE(readFile(folder->filePath("sr.ini")).contains("a&b+c%d=e"));
    EXPECT_FALSE(readFile(folder->filePath("Error.log")).contains("a&b+c%d=e"));
}

TEST_F(SupportTabTest, MyPostsOpensTheReturnedSitePageAndReturnsToIdleAtOnce) {
    SupportTab& t = tab();
    fillAccount();
    // The first reply names a page of the site itself, the second another host.
    HttpPeer& s = ownSite(
        {json(R"({"loginstatus":"LOGGED","returnurl":"https://localhost:$PORT/support/search.php?mine"})"),
         json(R"({"loginstatus":"LOGGED","returnurl":"https://evil.example/"})")});
    t.btnMyPosts->simulateClick();
    EXPECT_EQ(t.btnMyPosts->BackColor(), ui::OleColor(kAccountPending));
    EXPECT_EQ(AccountAction, "MyPosts");
    // The colour is the sign that the reply has been handled, as this button shows no outcome of
    // its own; the verify button's caption has to stay idle meanwhile.
    ASSERT_TRUE(testing::pumpUntil(10000, [&] { return t.btnMyPosts->BackColor() == ui::vbButtonFace; }));
    EXPECT_EQ(t.btnCheckAccount->Caption(), QStringLiteral("Verify my account"));
    EXPECT_TRUE(s.requests().back().body().contains("&action=showposts&"));
    ASSERT_EQ(ui::ShellRecorder::requests().size(), 1u);
    EXPECT_EQ(ui::ShellRecorder::requests()[0].target, s.url("/support/search.php?mine"));
    // 3.5 s outlasts the 3 s timer, so it cannot run out in the middle of the second request.
    testing::pumpUntil(3500, [] { return false; }); // the timer that follows every reply

    t.btnMyPosts->simulateClick();
    ASSERT_TRUE(testing::pumpUntil(10000, [&] { return t.btnMyPosts->BackColor() == ui::vbButtonFace; }));
    EXPECT_EQ(ui::ShellRecorder::requests().size(), 1u) << "a page off the site never opens";
    // Lets the second reply's timer run out here rather than during a later test.
    testing::pumpUntil(3500, [] { return false; });
}

TEST_F(SupportTabTest, ASiteThatDoesNotAnswerShowsTheFailureAndTheButtonReturnsToIdle) {
    SupportTab& t = tab();
    fillAccount();
    // Port 1 on the local machine refuses the connection, so the failure comes quickly instead of
    // after a time-out.
    app::ProgramRunState(*testing::assembled).SiteUrl = "https://localhost:1"; // nothing listens there
    t.btnCheckAccount->simulateClick();
    ASSERT_TRUE(testing::pumpUntil(10000, [&] {
        return t.lblCheckUpdate->Caption() == QStringLiteral("The update server could not be reached");
    }));
    ASSERT_TRUE(waitCaption(QStringLiteral("Verify my account"), 4000));
    EXPECT_EQ(t.btnCheckAccount->BackColor(), ui::vbButtonFace);

    // A plain-http site gets no account data, and the button does not stay locked.
    HttpPeer plain({{kBridge, json("{}")}}, reply(404));
    app::ProgramRunState(*testing::assembled).SiteUrl = plain.url("").toStdString();
    t.btnCheckAccount->simulateClick();
    ASSERT_TRUE(waitCaption(QStringLiteral("Verify my account"), 4000));
    // Looked at once the button is idle. The peer would have recorded any request, so an empty
    // list means neither name nor password left the program.
    EXPECT_TRUE(plain.requests().empty());
}

TEST_F(SupportTabTest, TheManualCheckAsksForTheLastVersionWithoutADateAndOnTheChosenChannel) {
    SupportTab& t = tab();
    ASSERT_EQ(t.cmbUpdateChannel->ListCount(), 2);
    // The chosen row is stored in the settings at once: 0 asks with the plain address, 1 adds &pre
    // to it.
    t.cmbUpdateChannel->setListIndex(0);
    EXPECT_EQ(app::ProgramSettings(*testing::assembled).UpdateChannel, 0);
    t.btCheckUpdate->simulateClick();
    EXPECT_EQ(t.lblCheckUpdate->Caption(), QStringLiteral("Checking for updates..."));
    ASSERT_TRUE(testing::pumpUntil(
        10000, [&] { return t.lblCheckUpdate->Caption() == QStringLiteral("You have the latest version"); }));
    bool asked = false;
    for (const auto& r : site->requests())
        asked |= r.line() == "POST /checkupdate.php?lastver&filepath HTTP/1.1";
    EXPECT_TRUE(asked) << lastLine().toStdString();
    online::frmUpdateNews& update = online::UpdateNews(app::UpdateNewsLinksOf(*testing::assembled));
    // isVisibleTo asks whether the button would show if its window did, so the answer holds even
    // while the update window is hidden.
    EXPECT_FALSE(update.btCancel->isVisibleTo(&update)) << "a manual check offers no ignore button";

    t.cmbUpdateChannel->setListIndex(1);
    EXPECT_EQ(app::ProgramSettings(*testing::assembled).UpdateChannel, 1);
    t.btCheckUpdate->simulateClick();
    // The first check ended with the same caption, so the request with &pre is awaited first; it
    // proves that the second check went out, and on the other channel.
    ASSERT_TRUE(testing::pumpUntil(10000, [&] {
        for (const auto& r : site->requests())
            if (r.line() == "POST /checkupdate.php?lastver&filepath&pre HTTP/1.1")
                return true;
        return false;
    }));
    ASSERT_TRUE(testing::pumpUntil(
        10000, [&] { return t.lblCheckUpdate->Caption() == QStringLiteral("You have the latest version"); }));
    // Back to the first channel, because the settings outlive this test.
    t.cmbUpdateChannel->setListIndex(0);

    // Reopening the dialog keeps what the check found.
    OpenSettings(app::ProgramDialogState(*testing::assembled));
    OpenSettings(app::ProgramDialogState(*testing::assembled));
    EXPECT_EQ(t.lblCheckUpdate->Caption(), QStringLiteral("You have the latest version"));
}

TEST_F(SupportTabTest, TheStartCheckBoxStoresItsValueThroughTheUpdateWindowAtOnce) {
    SupportTab& t = tab();
    online::frmUpdateNews& w = online::UpdateNews(app::UpdateNewsLinksOf(*testing::assembled));
    // The player started with CheckUpdate=1, so the change to 0 further down is the one that must
    // alter the file. In both directions sr.ini is read without closing the dialog.
    t.ckCheckUpdate->setValue(ui::vbChecked);
    EXPECT_TRUE(w.ckCheckUpdate->isChecked());
    EXPECT_TRUE(readFile(folder->filePath("sr.ini")).contains("CheckUpdate=1"));
    t.ckCheckUpdate->setValue(ui::vbUnchecked);
    EXPECT_FALSE(w.ckCheckUpdate->isChecked());
    EXPECT_EQ(app::ProgramSettings(*testing::assembled).CheckUpdate, 0);
    EXPECT_TRUE(readFile(folder->filePath("sr.ini")).contains("CheckUpdate=0"));
}

TEST_F(SupportTabTest, TheLinksOpenTheSitePagesAndTheDeleteButtonRemovesOnlyErrorsTxt) {
    SupportTab& t = tab();
    EXPECT_EQ(t.web->Text(), site->url(""));
    t.web->Click.raise();
    t.btnGoCreateAccount->simulateClick();
    // Read after both clicks, in their order: the site link is entry 0 and the account page entry
    // 1.
    const auto& opened = ui::ShellRecorder::requests();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].target, site->url("/?srv=100")) << "version 1.0.0 gives the digits 100";
    EXPECT_EQ(opened[1].target, site->url("/support/ucp.php?mode=register"));

    // Both files are made first, so that the log's survival shows the button picks out Errors.txt
    // by name.
    testing::writeText(folder->filePath("Errors.txt"), "report");
    testing::writeText(folder->filePath("Error.log"), "log");
    t.btClearErrors->simulateClick();
    EXPECT_FALSE(QFileInfo::exists(folder->filePath("Errors.txt")));
    EXPECT_TRUE(QFileInfo::exists(folder->filePath("Error.log")));
    const int reports = int(ui::MsgBoxScript::calls().size());
    t.btClearErrors->simulateClick(); // nothing to delete: nothing happens, nothing is reported
    EXPECT_EQ(int(ui::MsgBoxScript::calls().size()), reports);
}

// The about section's credits from the language file, and the licence under the about text, once however
// often the texts are filled.
TEST_F(SupportTabTest, TheAboutSectionShowsTheCreditsAndTheLicenceUnderTheAboutText) {
    // The index -1 stands for a label outside an array, such as lblThx. A label not found gives
    // "(missing)", so the comparison fails with a readable text instead of a null pointer being
    // followed.
    auto caption = [](const char* name, int index = -1) {
        auto* l = Sett().get<ui::Label>(QString::fromLatin1(name), index);
        return l ? l->Caption() : QStringLiteral("(missing)");
    };
    const QString about =
        "Stingrack plays jingles, beds, effects and spots the instant a presenter presses a "
        "button.\r\n\r\nProvided as is, without warranty of any kind.";
    // The first run reads the texts as the dialog already has them, the second fills them again. A
    // fill that appended to the caption instead of rebuilding it would show the licence twice in
    // the second run.
    for (int run = 0; run < 2; ++run) {
        if (run == 1)
            app::StartupHooksOf(*testing::assembled).LnStrings("frmSett");
        EXPECT_EQ(caption("lblDescription", 1), "Created by: the Stingrack developers");
        EXPECT_EQ(caption("lblDescription", 2), "Website");
        EXPECT_EQ(caption("lblDescription", 3), "Edited by: the Stingrack project");
        EXPECT_EQ(caption("lblThx"), "Special thanks to: the presenters who tried it on air");
        EXPECT_EQ(caption("lblIntLang"), "English interface by:");
        EXPECT_EQ(caption("lblIntLang2"), "the Stingrack developers");
        EXPECT_EQ(caption("lblDescription", 0), about) << "run " << run;
    }
}

// ---- the shortcut list ----

void key(QWidget* w, int qtKey, const QString& text = {}) {
    QKeyEvent down(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
    QApplication::sendEvent(w, &up);
}

TEST_F(SupportTabTest, TheShortcutListShowsItsRowsSwallowsKeysAndKeepsItsScrollPosition) {
    Sett().btHelp_Click(); // the dialog's Help opens it as F1 does
    frmShortcuts& w = Shortcuts();
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(w.Caption(), QStringLiteral("  List of keyboard shortcuts"));
    // Looked up by row at each call, the rows being labels of one name told apart by their index.
    auto desc = [&](int row) { return w.get<ui::Label>(QStringLiteral("lblSCDesc"), row); };
    EXPECT_EQ(desc(7)->Caption(), QStringLiteral("Switches to the 'Options' tab")) << "the language text";
    // SetUpTestSuite removed this row's key from the language table, which is why the French text
    // stands here beside English rows.
    EXPECT_TRUE(desc(21)->Caption().startsWith(QStringLiteral("Maintenir pour déplacer un jingle")))
        << "without its key the row keeps its built-in text";
    EXPECT_FALSE(desc(27)->isVisibleTo(&w)) << "the F12 row never shows";
    EXPECT_EQ(w.get<ui::Label>(QStringLiteral("lblKeyBis"), 3)->Caption(), QStringLiteral("F4"));

    // Enter, Space and letters do nothing (and reach no button); Esc hides.
    key(&w, Qt::Key_Return, QStringLiteral("\r"));
    key(&w, Qt::Key_Space, QStringLiteral(" "));
    key(&w, Qt::Key_A, QStringLiteral("a"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(ui::ShellRecorder::requests().empty());
    key(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());

    // Scrolled to the end, hidden and opened again: still at the end.
    ShowShortcutList(app::ProgramSettings(*testing::assembled), app::ProgramRunState(*testing::assembled),
                     app::StartupHooksOf(*testing::assembled).mainWindow());
    // 1000 is the bar's end, where the inner frame sits 6285 above its start. Bar and frame are
    // both checked after reopening, since one could be restored without the other.
    w.ucScrollbarV->setValue(1000);
    EXPECT_DOUBLE_EQ(w.picIntFrame->Top(), -6285);
    w.btOK_Click();
    EXPECT_FALSE(w.isVisible());
    ShowShortcutList(app::ProgramSettings(*testing::assembled), app::ProgramRunState(*testing::assembled),
                     app::StartupHooksOf(*testing::assembled).mainWindow());
    EXPECT_EQ(w.ucScrollbarV->Value(), 1000);
    EXPECT_DOUBLE_EQ(w.picIntFrame->Top(), -6285);

    // F1 in the window opens the manual and hides the window; a missing manual says where it should be.
    const int before = int(ui::MsgBoxScript::calls().size());
    key(&w, Qt::Key_F1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(ui::ShellRecorder::requests().empty());
    ASSERT_EQ(int(ui::MsgBoxScript::calls().size()), before + 1);
    EXPECT_TRUE(ui::MsgBoxScript::calls().back().prompt.contains(folder->filePath("Stingrack.html")))
        << ui::MsgBoxScript::calls().back().prompt.toStdString();
    // With the manual now in the folder the same key opens it. The list has to be shown again
    // first, as F1 hid it.
    testing::writeText(folder->filePath("Stingrack.html"), "<html></html>");
    ShowShortcutList(app::ProgramSettings(*testing::assembled), app::ProgramRunState(*testing::assembled),
                     app::StartupHooksOf(*testing::assembled).mainWindow());
    key(&w, Qt::Key_F1);
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(ui::ShellRecorder::requests().size(), 1u);
    EXPECT_EQ(ui::ShellRecorder::requests()[0].target, folder->filePath("Stingrack.html"));
    EXPECT_EQ(int(ui::MsgBoxScript::calls().size()), before + 1);
    // The folder is shared by the suite, so the manual is taken away again for tests that expect
    // none.
    QFile::remove(folder->filePath("Stingrack.html"));
}

// A suffix of letters, digits, "_" or "-" is put before the extension as it stands. One with a
// slash, a dot, a space or an accented letter is dropped whole rather than trimmed: "a b" gives
// Stingrack.html, not Stingrackab.html, and "/../../etc/x" cannot lead out of the folder.
TEST(ManualPath, TheLanguageSuffixCountsOnlyWhenItIsPlain) {
    const struct {
        const char* suffix;
        const char* path;
    } rows[] = {{"", "/p/Stingrack.html"},         {"_fr", "/p/Stingrack_fr.html"},
                {"FR-2", "/p/StingrackFR-2.html"}, {"/../../etc/x", "/p/Stingrack.html"},
                {"a b", "/p/Stingrack.html"},      {"é", "/p/Stingrack.html"}};
    for (const auto& r : rows)
        EXPECT_EQ(ManualPath("/p", r.suffix), r.path) << r.suffix;
}

} // namespace
} // namespace sr::settings

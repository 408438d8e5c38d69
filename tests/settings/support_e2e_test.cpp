// The real player under Xvfb and openbox against a support site on 127.0.0.1 over https (a test CA): on
// the settings dialog's Support tab the manual update check finds a newer version, its status line says
// so and the update window shows the news page readably; an account typed in is verified (the button turns
// green); F1 shows the shortcut list.
#include <QTemporaryDir>

#include "tests/online/http/http_test_support.h"
#include "tests/support/e2e/e2e_harness.h"

using namespace sr::e2e;
using sr::online::test::HttpPeer;
using sr::online::test::reply;

namespace {

// The share of a screen area's pixels in one colour.
double shareOf(const QImage& shot, const QRect& area, QRgb colour) {
    const QRect r = area.intersected(shot.rect());
    if (r.isEmpty())
        return 0;
    qsizetype n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += (shot.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
    return double(n) / double(r.width() * r.height());
}

// The player in `folder` on its Support tab, its site `site`; `checkAtStart` sets the check at start.
::testing::AssertionResult startOnSite(Player& player, const QString& folder, const HttpPeer& site,
                                       const sr::online::test::TestCertificates& certs, bool checkAtStart) {
    if (!Player::prepare(folder) ||
        !writeFiles(folder, {{"sr.ini", "[Settings]\r\nConfirmExit=0\r\nCheckUpdate=" +
                                            QByteArray(checkAtStart ? "1" : "0") +
                                            "\r\nActiveSTab=3\r\nSiteUrl=" + site.url("").toUtf8() +
                                            "\r\nSiteCaBundle=" + certs.ca().toUtf8() + "\r\n"}}))
        return ::testing::AssertionFailure() << "the program folder could not be made";
    player.setScreen("1600x1000x24");
    if (!player.start(folder))
        return ::testing::AssertionFailure() << "the main window never showed";
    return ::testing::AssertionSuccess();
}

// A site offering version 1.2.0 over `certificate` (the test CA's leaf and key), and the player on it with
// F2 showing its Support tab.
struct NewVersionSite {
    explicit NewVersionSite(const QStringList& certificate)
        : site({{"/checkupdate.php?lastver&filepath", reply(200, "setup/Stingrack_1.2.0")}},
               reply(200, "<h1>Version 1.2.0</h1>"), certificate) {}
    ::testing::AssertionResult showSupportTab(Player& player, const QString& folder,
                                              const sr::online::test::TestCertificates& certs) {
        if (site.port() <= 0)
            return ::testing::AssertionFailure() << "the site did not start";
        if (auto started = startOnSite(player, folder, site, certs, false); !started)
            return started;
        player.key("F2");
        if (!waitFor(15000, [&] { return player.showing("btCheckUpdate"); }))
            return ::testing::AssertionFailure() << "F2 showed no Support tab";
        return ::testing::AssertionSuccess();
    }
    HttpPeer site;
};

} // namespace

TEST(SupportEndToEnd, TheManualCheckAndTheAccountCheckAnswerOnTheSupportTab) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    sr::online::test::TestCertificates certs;
    ASSERT_TRUE(certs.ok());
    HttpPeer site({{"/checkupdate.php?lastver&filepath", reply(200, "setup/Stingrack_1.2.0")},
                   {"/support/accountbridge.php",
                    reply(200, R"({"loginstatus":"LOGGED_IN","restattempts":5})",
                          {sr::online::test::header("Content-Type", "application/json")})}},
                  reply(200, "<h1>Version 1.2.0</h1><p>Faster fades and a clearer display.</p>"),
                  certs.server());
    ASSERT_GT(site.port(), 0);

    QTemporaryDir dir;
    Player player;
    ASSERT_TRUE(startOnSite(player, dir.path(), site, certs, false));

    player.key("F2");
    ASSERT_TRUE(waitFor(15000, [&] { return player.showing("btCheckUpdate"); }))
        << "F2 shows the dialog on its Support tab";
    saveScreenshot(player.display(), artefact("support_tab.png"));

    // The manual check: the status line, then the update window with its news page.
    ASSERT_TRUE(player.click("description", "btCheckUpdate"));
    ASSERT_TRUE(waitFor(20000, [&] { return player.showing("btDownload"); }))
        << "the update window never showed";
    EXPECT_TRUE(waitFor(10000, [&] { return player.text("lblCheckUpdate") == "A new version is available"; }))
        << player.text("lblCheckUpdate").toStdString();
    EXPECT_FALSE(player.showing("btCancel")) << "a manual check offers no ignore button";
    expectPainted(
        player, "news page", [&] { return player.area("description", "WebBrowser1"); },
        artefact("support_news.png"));
    bool asked = false;
    for (const auto& r : site.requests())
        asked |= r.line() == "POST /checkupdate.php?lastver&filepath HTTP/1.1";
    EXPECT_TRUE(asked);
    // The update window's Close stands 4080 twips left of its download button (the dialog has a btOK too).
    const std::optional<QPoint> download = player.centre("description", "btDownload");
    ASSERT_TRUE(download.has_value());
    player.xdotool(
        {"mousemove", QString::number(download->x() - 272), QString::number(download->y()), "click", "1"});
    ASSERT_TRUE(waitFor(10000, [&] { return !player.showing("btDownload"); }));

    // The account: typed in, verified, the button green for a while.
    // Each box is typed into once it has the focus (a loaded machine can take its time over a click).
    ASSERT_TRUE(player.click("description", "txtSuppUser"));
    ASSERT_TRUE(waitFor(10000, [&] { return player.focused() == "txtSuppUser"; }));
    player.xdotool({"type", "--delay", "30", "jo"});
    ASSERT_TRUE(waitFor(5000, [&] { return player.text("txtSuppUser") == "jo"; }))
        << player.text("txtSuppUser").toStdString();
    ASSERT_TRUE(player.click("description", "txtSuppPwd"));
    ASSERT_TRUE(waitFor(10000, [&] { return player.focused() == "txtSuppPwd"; }));
    // A password box shows the bus none of its text; the keys reach the player before the click below.
    player.xdotool({"type", "--delay", "30", "pw"});
    const std::optional<QRect> verify = player.area("description", "btnCheckAccount");
    ASSERT_TRUE(verify.has_value());
    ASSERT_TRUE(player.click("description", "btnCheckAccount"));
    const QRect edge(verify->left() + 3, verify->top() + 3, 12, verify->height() - 6);
    EXPECT_TRUE(waitFor(10000, [&] {
        return shareOf(screenshot(player.display()), edge, qRgb(0, 255, 0)) > 0.5;
    })) << "the verify button never turned green";
    saveScreenshot(player.display(), artefact("support_verified.png"));
    bool verified = false;
    for (const auto& r : site.requests())
        verified |= r.line().startsWith("POST /support/accountbridge.php ") &&
                    r.body().contains("&action=checkonly&username=jo&password=pw&");
    EXPECT_TRUE(verified);

    // Help shows the shortcut list over the dialog.
    ASSERT_TRUE(player.click("description", "btHelp"));
    ASSERT_TRUE(waitFor(10000, [&] { return player.showing("lblSCDesc(0)"); })) << "no shortcut list";
    expectPainted(
        player, "shortcut list", [&] { return player.windowOf("description", "lblSCDesc(0)"); },
        artefact("support_shortcuts.png"));
    player.key("Escape");
    EXPECT_TRUE(waitFor(10000, [&] { return !player.showing("lblSCDesc(0)"); })) << "Esc hides the list";
}

// The check at start runs while the dialog is hidden; opening the dialog, and opening it again, shows what
// that check found rather than the line's idle text.
TEST(SupportEndToEnd, OpeningTheDialogShowsTheLastCheckOutcome) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    sr::online::test::TestCertificates certs;
    ASSERT_TRUE(certs.ok());
    // Every page of the site names an older version: the program is up to date (and newer than the site's).
    HttpPeer site({{"/support/accountbridge.php",
                    reply(200, R"({"loginstatus":"NOT_LOGGED","notif_icon":0})",
                          {sr::online::test::header("Content-Type", "application/json")})}},
                  reply(200, "setup/Stingrack_0.0.1"), certs.server());
    ASSERT_GT(site.port(), 0);

    QTemporaryDir dir;
    Player player;
    ASSERT_TRUE(startOnSite(player, dir.path(), site, certs, true));
    // The news page is asked for once the version reply is in; the outcome is written right after it.
    ASSERT_TRUE(waitFor(20000, [&] {
        for (const auto& r : site.requests())
            if (r.line().startsWith("POST /checkupdate.php?b="))
                return true;
        return false;
    })) << "the check at start never asked for the news";

    const QString outcome = "*You have the latest version";
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        player.key("F2");
        ASSERT_TRUE(waitFor(15000, [&] { return player.showing("lblCheckUpdate"); }))
            << "F2 shows the dialog";
        EXPECT_TRUE(waitFor(10000, [&] { return player.text("lblCheckUpdate") == outcome; }))
            << player.text("lblCheckUpdate").toStdString();
        saveScreenshot(player.display(), artefact(QString("support_status_opening%1.png").arg(opening)));
        ASSERT_TRUE(player.click("description", "btOK"));
        ASSERT_TRUE(waitFor(15000, [&] { return !player.showing("lblCheckUpdate"); })) << "Close hides it";
    }
}

// The keyboard alone: Tab reaches "Check for update" and Return runs the check; in the update window Tab
// reaches its buttons and Return on Close closes it.
TEST(SupportEndToEnd, TabAndReturnRunTheManualCheckAndCloseTheUpdateWindow) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    sr::online::test::TestCertificates certs;
    ASSERT_TRUE(certs.ok());
    NewVersionSite site(certs.server());
    QTemporaryDir dir;
    Player player;
    ASSERT_TRUE(site.showSupportTab(player, dir.path(), certs));
    activate(player, "Configuration settings");
    const QStringList toCheck = tabTo(player, "btCheckUpdate");
    ASSERT_TRUE(toCheck.contains("btCheckUpdate")) << toCheck.join(' ').toStdString();
    player.key("Return");
    ASSERT_TRUE(waitFor(20000, [&] { return player.showing("btDownload"); }))
        << "Return on the check button showed no update window";

    const QStringList inWindow = tabTo(player, "btDownload");
    ASSERT_TRUE(inWindow.contains("btDownload")) << inWindow.join(' ').toStdString();
    stillScreen(player);
    saveScreenshot(player.display(), artefact("support_update_focused.png"));
    player.key("shift+Tab");
    ASSERT_TRUE(waitFor(5000, [&] { return player.focused() == "btOK"; })) << player.focused().toStdString();
    player.key("Return");
    EXPECT_TRUE(waitFor(10000, [&] { return !player.showing("btDownload"); })) << "Return on Close";
}

// A site reached whose certificate is refused: the status line says the secure connection failed, not that
// the server could not be reached, and the error log says why.
TEST(SupportEndToEnd, ARefusedCertificateIsToldAsSuchOnTheSupportTab) {
    if (!Player::available() || !tool("/usr/bin/openbox"))
        GTEST_SKIP() << "Xvfb, openbox, xdotool and the accessibility bus are needed";
    sr::online::test::TestCertificates certs;
    ASSERT_TRUE(certs.ok());
    NewVersionSite site(certs.expiredServer());
    QTemporaryDir dir;
    Player player;
    ASSERT_TRUE(site.showSupportTab(player, dir.path(), certs));
    ASSERT_TRUE(player.click("description", "btCheckUpdate"));
    const QString refused = "Secure connection not available";
    EXPECT_TRUE(waitFor(20000, [&] { return player.text("lblCheckUpdate") == refused; }))
        << player.text("lblCheckUpdate").toStdString();
    EXPECT_TRUE(waitFor(10000, [&] {
        return fileText(dir.path() + "/Error.log").contains("The certificate has expired");
    })) << fileText(dir.path() + "/Error.log").toStdString();
    saveScreenshot(player.display(), artefact("support_refused_certificate.png"));
    EXPECT_FALSE(player.showing("btDownload")) << "an update window from a refused site";
}

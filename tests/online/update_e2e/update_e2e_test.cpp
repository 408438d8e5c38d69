// The real player under Xvfb against a support site on 127.0.0.1 over https (a test CA): the start-up
// check finds a newer version and shows it, the download lands in the program folder, and at Exit the
// player starts Upgrader, which runs the downloaded (signed, harmless) update program; an endless answer
// to the check fails at its limit with the player's memory bounded; a download that fails names its reason
// in its message and in Error.log; a large update goes to its file as it arrives, the memory flat, and one
// cut short leaves no file behind.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUrl>

#include "tests/online/http/http_test_support.h"
#include "tests/online/services/update_signer.h"
#include "tests/support/e2e/e2e_harness.h"

namespace {

using sr::e2e::Player;
using sr::online::test::HttpPeer;
using sr::online::test::reply;

// A shell script that notes each run, padded with comment lines to the size of a real update.
QByteArray updateScript() {
    QByteArray s = "#!/bin/sh\necho ran >> \"$PWD/update_ran.txt\"\nexit 0\n";
    const QByteArray pad = "# " + QByteArray(76, 'x') + "\n";
    while (s.size() < 8000000)
        s += pad;
    return s;
}

// A site's test certificates and update signing key, and the settings that send the player's check at
// start there.
struct SigningSite {
    sr::online::test::TestCertificates certs;
    sr::online::test::UpdateSigner signer;
    bool ok() const { return certs.ok() && signer.ok(); }
    bool writeSettings(const QString& folder, const HttpPeer& site, const QByteArray& more = {}) const {
        QFile s(folder + "/sr.ini");
        return s.open(QIODevice::WriteOnly) &&
               s.write("[Settings]\r\nCheckUpdate=1\r\nConfirmExit=0\r\nPRAfterDate=2026-01-02\r\n"
                       "IgnoredUpdate=1.0.0\r\n" +
                       more + "SiteUrl=" + site.url("").toUtf8() + "\r\nSiteCaBundle=" + certs.ca().toUtf8() +
                       "\r\nUpdatePublicKey=" + signer.publicKey() + "\r\n") > 0;
    }
};

TEST(UpdateEndToEnd, CheckShowsTheNewVersionDownloadLandsAndUpgraderRunsItAtExit) {
    if (!Player::available())
        GTEST_SKIP() << "Xvfb, xdotool, dbus-daemon, at-spi2-core and python3-gi are needed";
    SigningSite keys;
    ASSERT_TRUE(keys.ok());
    const QByteArray update = updateScript();
    const QString last = "/checkupdate.php?lastver&filepath&datever=2026-01-02";
    HttpPeer site(
        {{last, reply(200, "setup/Stingrack_1.0.1\n" + QString::fromLatin1(keys.signer.proof(update)))},
         {"/setup/Stingrack_1.0.1",
          QJsonObject{{"status", 200}, {"body_b64", sr::online::test::b64(update)}}}},
        reply(200,
              "<h1 id=\"news\">Version 1.0.1</h1><p>Faster fades.</p><img src=\"https://x.example/t.png\">"),
        keys.certs.server());
    ASSERT_GT(site.port(), 0);

    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    ASSERT_TRUE(QFileInfo::exists(folder + "/Upgrader"));
    ASSERT_TRUE(keys.writeSettings(folder, site));

    Player player;
    ASSERT_TRUE(player.start(folder));
    ASSERT_TRUE(sr::e2e::waitFor(30000, [&] { return player.showing("btDownload"); }))
        << "the update window never showed";
    // The window shows its buttons and the news page on the screen.
    sr::e2e::expectPainted(
        player, "update window", [&] { return player.windowOf("description", "btDownload"); },
        sr::e2e::artefact("update_e2e_window.png"));
    sr::e2e::expectPainted(
        player, "news page", [&] { return player.area("description", "WebBrowser1"); },
        sr::e2e::artefact("update_e2e_news.png"));

    ASSERT_TRUE(player.click("description", "btDownload"));
    // The download ends in the exit question; yes quits.
    ASSERT_TRUE(sr::e2e::waitFor(30000, [&] { return player.centre("name", "Yes").has_value(); }))
        << "no exit question after the download";
    EXPECT_TRUE(QFileInfo::exists(folder + "/Update_StingrackNovex"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/Update_StingrackNovex.part"));
    player.click("name", "Yes");
    ASSERT_TRUE(player.app().waitForFinished(20000)) << "the player did not end";

    // Upgrader ran the update in the program folder, once.
    ASSERT_TRUE(sr::e2e::waitFor(10000, [&] { return QFileInfo::exists(folder + "/update_ran.txt"); }))
        << "the update never ran";
    EXPECT_TRUE(
        sr::e2e::waitFor(5000, [&] { return sr::e2e::fileText(folder + "/update_ran.txt") == "ran\n"; }));
    EXPECT_TRUE(sr::e2e::holds(500, [&] { return sr::e2e::fileText(folder + "/update_ran.txt") == "ran\n"; }))
        << "the update ran again: " << sr::e2e::fileText(folder + "/update_ran.txt").toStdString();

    bool logged = false, fetched = false;
    for (const auto& r : site.requests()) {
        logged |= r.line().startsWith("POST /updatelog.php ");
        fetched |= r.line().startsWith("GET /setup/Stingrack_1.0.1 ");
        EXPECT_FALSE(r.line().contains("x.example")) << "the news page loads nothing";
    }
    EXPECT_TRUE(logged);
    EXPECT_TRUE(fetched);
}

// The player's resident memory in bytes (or its peak, "VmHWM:"), 0 once it is gone.
qint64 residentBytes(qint64 pid, const QByteArray& field = "VmRSS:") {
    QFile f(QString("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// sr.ini of a player that reaches `site` (https, the test CA): "[Settings]", `settings`, then the site.
bool writeSiteSettings(const QString& folder, const HttpPeer& site,
                       const sr::online::test::TestCertificates& certs, const QByteArray& settings) {
    QFile s(folder + "/sr.ini");
    return s.open(QIODevice::WriteOnly) &&
           s.write("[Settings]\r\n" + settings + "SiteUrl=" + site.url("").toUtf8() +
                   "\r\nSiteCaBundle=" + certs.ca().toUtf8() + "\r\n") > 0;
}

// An answer to the start-up check that never ends (a chunked body without its last chunk) fails with its
// reason once past the answer's limit, and the player's memory stays within 100 MB of where it was.
TEST(UpdateEndToEnd, AnEndlessAnswerToTheCheckFailsWithItsReasonAndTheMemoryStaysBounded) {
    if (!Player::available())
        GTEST_SKIP() << "Xvfb, xdotool, dbus-daemon, at-spi2-core and python3-gi are needed";
    sr::online::test::TestCertificates certs;
    ASSERT_TRUE(certs.ok());
    HttpPeer site({}, QJsonObject{{"endless", true}}, certs.server());
    ASSERT_GT(site.port(), 0);
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    ASSERT_TRUE(writeSiteSettings(folder, site, certs, "CheckUpdate=1\r\nConfirmExit=0\r\nErrorLog=1\r\n"));
    Player player;
    ASSERT_TRUE(player.start(folder));
    const qint64 pid = player.app().processId();
    const qint64 before = residentBytes(pid);
    ASSERT_GT(before, 0);
    qint64 peak = before;
    QByteArray log;
    const bool failed = sr::e2e::waitFor(60000, [&] {
        peak = std::max(peak, residentBytes(pid));
        QFile f(folder + "/Error.log");
        log = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        return log.contains("The update check failed");
    });
    ASSERT_TRUE(failed) << "the endless answer never failed; memory grew from " << before / 1048576 << " to "
                        << peak / 1048576 << " MiB";
    EXPECT_TRUE(log.contains("The response body is larger than")) << log.toStdString();
    for (int i = 0; i < 10; ++i) {
        peak = std::max(peak, residentBytes(pid));
        QThread::msleep(100);
    }
    EXPECT_LT(peak - before, qint64(100) << 20)
        << "from " << before / 1048576 << " to " << peak / 1048576 << " MiB";
    // The player goes on as usual.
    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(20000));
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A download that fails says why, in the message the user answers and in Error.log with ErrorLog off: a
// file far too short for the update, then (tried again) a site whose certificate ran out meanwhile, then a
// site that sends the update gzip-compressed although the download asked for it as it is.
TEST(UpdateEndToEnd, AFailedDownloadNamesItsReasonInTheMessageAndInErrorLog) {
    if (!Player::available())
        GTEST_SKIP() << "Xvfb, xdotool, dbus-daemon, at-spi2-core and python3-gi are needed";
    SigningSite keys;
    ASSERT_TRUE(keys.ok());
    const QStringList expired = keys.certs.expiredServer();
    ASSERT_TRUE(QFileInfo::exists(expired.front()));
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString outOfDate = folder + "/certificate-ran-out";
    const QByteArray update = updateScript();
    // The check at start and the manual check get the same answer.
    const QJsonObject version =
        reply(200, "setup/Stingrack_1.0.1\n" + QString::fromLatin1(keys.signer.proof(update)));
    HttpPeer site(
        {{"/checkupdate.php?lastver&filepath&datever=2026-01-02", version},
         {"/checkupdate.php?lastver&filepath", version},
         {"/setup/Stingrack_1.0.1",
          QJsonArray{
              QJsonObject{{"status", 200}, {"body_size", 1000}},
              QJsonObject{{"status", 200}, {"body_b64", sr::online::test::b64(update)}, {"gzip", true}}}}},
        reply(200, "<h1>Version 1.0.1</h1>"), keys.certs.server(),
        QJsonObject{{"tls_switch",
                     QJsonObject{{"when_exists", outOfDate}, {"cert", expired[0]}, {"key", expired[1]}}}});
    ASSERT_GT(site.port(), 0);
    ASSERT_TRUE(Player::prepare(folder));
    ASSERT_TRUE(keys.writeSettings(folder, site, "ErrorLog=0\r\nActiveSTab=3\r\n"));
    Player player;
    ASSERT_TRUE(player.start(folder));

    const struct {
        const char* name;
        const char* reason;
    } rows[] = {
        {"too short", "the file is too short to be the update"},
        {"expired certificate", "The certificate has expired"},
        {"compressed", "the site sent the update encoded (gzip)"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const bool again = &r != &rows[0];
        const bool expiredRow = QString::fromLatin1(r.name) == "expired certificate";
        if (!expiredRow)
            QFile::remove(outOfDate);
        if (again) {
            // The window went with the failure: the manual check on the Support tab offers the update again
            // (the settings stay open from the last row's check).
            if (!player.showing("btCheckUpdate"))
                player.key("F2");
            ASSERT_TRUE(sr::e2e::waitFor(15000, [&] { return player.showing("btCheckUpdate"); }));
            ASSERT_TRUE(player.click("description", "btCheckUpdate"));
        }
        ASSERT_TRUE(sr::e2e::waitFor(30000, [&] { return player.showing("btDownload"); }))
            << "the update window never showed";
        if (expiredRow) {
            QFile mark(outOfDate);
            ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(player.click("description", "btDownload"));
        QString message;
        const bool told = sr::e2e::waitFor(30000, [&] {
            message = player.textBy("namepart", "could not be downloaded");
            return !message.isEmpty();
        });
        if (!told)
            sr::e2e::saveScreenshot(player.display(), sr::e2e::artefact("update_e2e_untold.png"));
        ASSERT_TRUE(told) << "no failure message; Error.log holds:\n"
                          << readAll(folder + "/Error.log").toStdString();
        sr::e2e::saveScreenshot(
            player.display(),
            sr::e2e::artefact(QString("update_e2e_failed_%1.png").arg(r.name).replace(' ', '_')));
        const QString reason = message.section("Reason: ", 1);
        EXPECT_TRUE(reason.contains(QString::fromLatin1(r.reason))) << message.toStdString();
        QFile log(folder + "/Error.log");
        ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << "the reason is kept whatever ErrorLog holds";
        const QByteArray logged = log.readAll();
        EXPECT_TRUE(!reason.isEmpty() && logged.contains(reason.trimmed().toUtf8())) << logged.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder + "/Update_StingrackNovex"));
        ASSERT_TRUE(player.click("name", "No"));
        ASSERT_TRUE(sr::e2e::waitFor(
            10000, [&] { return player.textBy("namepart", "could not be downloaded").isEmpty(); }));
    }
    int downloads = 0;
    for (const auto& request : site.requests()) {
        if (!request.line().startsWith("GET /setup/Stingrack_1.0.1 "))
            continue;
        ++downloads;
        EXPECT_TRUE(request.head().contains("\r\nAccept-Encoding: identity\r\n"))
            << request.head().toStdString();
    }
    EXPECT_EQ(downloads, 2) << "the download with the certificate that ran out reaches no request";
    // The player goes on as usual.
    ASSERT_EQ(player.app().state(), QProcess::Running)
        << "the player ended with status " << player.app().exitCode() << " ("
        << int(player.app().exitStatus()) << "): " << player.errorOutput().toStdString();
    ASSERT_TRUE(player.click("description", "btOK"));
    ASSERT_TRUE(sr::e2e::waitFor(10000, [&] { return !player.showing("btCheckUpdate"); }));
    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(20000));
}

// The test server's "body_size" bytes: 0 to 255 over and over.
QByteArray patternBody(qsizetype size) {
    QByteArray body(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        body[i] = char(i % 256);
    return body;
}

QByteArray fileSha256(const QString& path) {
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return f.open(QIODevice::ReadOnly) && hash.addData(&f) ? hash.result() : QByteArray();
}

// A 160 MB update: cut off half-way, the download fails and leaves neither the update nor its partial file;
// tried again, it lands whole. Through both the player's memory stays within 64 MiB of where it was, since
// the body goes to the file as it arrives instead of being held until the end.
TEST(UpdateEndToEnd, ALargeUpdateGoesToItsFileAsItArrivesAndACutOneLeavesNoFile) {
    if (!Player::available())
        GTEST_SKIP() << "Xvfb, xdotool, dbus-daemon, at-spi2-core and python3-gi are needed";
    SigningSite keys;
    ASSERT_TRUE(keys.ok());
    constexpr int kSize = 160 * 1000 * 1000;
    const QByteArray update = patternBody(kSize);
    const QByteArray digest = sr::online::test::UpdateSigner::sha256(update);
    const QJsonObject version =
        reply(200, "setup/Stingrack_1.0.1\n" + QString::fromLatin1(keys.signer.proof(update)));
    HttpPeer site({{"/checkupdate.php?lastver&filepath&datever=2026-01-02", version},
                   {"/checkupdate.php?lastver&filepath", version},
                   {"/setup/Stingrack_1.0.1",
                    QJsonArray{QJsonObject{{"status", 200}, {"body_size", kSize}, {"truncate", kSize / 2}},
                               QJsonObject{{"status", 200}, {"body_size", kSize}}}}},
                  reply(200, "<h1>Version 1.0.1</h1>"), keys.certs.server());
    ASSERT_GT(site.port(), 0);
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    ASSERT_TRUE(keys.writeSettings(folder, site, "ErrorLog=0\r\nActiveSTab=3\r\n"));
    Player player;
    ASSERT_TRUE(player.start(folder));
    ASSERT_TRUE(sr::e2e::waitFor(30000, [&] { return player.showing("btDownload"); }))
        << "the update window never showed";
    // The kernel's peak of the player's resident memory starts again from here.
    const qint64 pid = player.app().processId();
    const qint64 before = residentBytes(pid);
    ASSERT_GT(before, 0);
    QFile clear(QString("/proc/%1/clear_refs").arg(pid));
    ASSERT_TRUE(clear.open(QIODevice::WriteOnly) && clear.write("5") == 1);
    clear.close();

    ASSERT_TRUE(player.click("description", "btDownload"));
    ASSERT_TRUE(sr::e2e::waitFor(60000, [&] {
        return !player.textBy("namepart", "could not be downloaded").isEmpty();
    })) << "no failure message for the cut download";
    EXPECT_FALSE(QFileInfo::exists(folder + "/Update_StingrackNovex"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/Update_StingrackNovex.part"));
    ASSERT_TRUE(player.click("name", "No"));
    ASSERT_TRUE(sr::e2e::waitFor(
        10000, [&] { return player.textBy("namepart", "could not be downloaded").isEmpty(); }));

    player.key("F2");
    ASSERT_TRUE(sr::e2e::waitFor(15000, [&] { return player.showing("btCheckUpdate"); }));
    ASSERT_TRUE(player.click("description", "btCheckUpdate"));
    ASSERT_TRUE(sr::e2e::waitFor(30000, [&] { return player.showing("btDownload"); }));
    ASSERT_TRUE(player.click("description", "btDownload"));
    ASSERT_TRUE(sr::e2e::waitFor(60000, [&] { return player.centre("name", "Yes").has_value(); }))
        << "no exit question after the download; Error.log holds:\n"
        << readAll(folder + "/Error.log").toStdString();
    EXPECT_EQ(QFileInfo(folder + "/Update_StingrackNovex").size(), kSize);
    EXPECT_EQ(fileSha256(folder + "/Update_StingrackNovex"), digest) << "the update is not whole";
    EXPECT_FALSE(QFileInfo::exists(folder + "/Update_StingrackNovex.part"));
    const qint64 peak = residentBytes(pid, "VmHWM:");
    EXPECT_LT(peak - before, qint64(64) << 20)
        << "from " << before / 1048576 << " to " << peak / 1048576 << " MiB";
    ASSERT_TRUE(player.click("name", "No"));
}

} // namespace

// A site that takes the check and never answers: after its limit the check ends as one whose server could
// not be reached, in Error.log, and the player goes on.
TEST(UpdateEndToEnd, ACheckThatASilentSiteNeverAnswersEndsAfterItsLimit) {
    if (!Player::available())
        GTEST_SKIP() << "Xvfb, xdotool, dbus-daemon, at-spi2-core and python3-gi are needed";
    sr::online::test::TestCertificates certs;
    ASSERT_TRUE(certs.ok());
    HttpPeer site({}, QJsonObject{{"silent", true}}, certs.server());
    ASSERT_GT(site.port(), 0);
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    ASSERT_TRUE(writeSiteSettings(folder, site, certs, "CheckUpdate=1\r\nConfirmExit=0\r\n"));
    Player player;
    ASSERT_TRUE(player.start(folder));
    QByteArray log;
    qint64 endedAt = 0;
    ASSERT_TRUE(sr::e2e::waitFor(60000, [&] {
        log = readAll(folder + "/Error.log");
        endedAt = QDateTime::currentMSecsSinceEpoch();
        return log.contains("The update check failed");
    })) << "the check never ended";
    EXPECT_TRUE(log.contains("The operation timed out")) << log.toStdString();
    const auto requests = site.requests();
    ASSERT_FALSE(requests.empty()) << "the check never reached the site";
    // The check may begin before the main window shows: its time counts from the request the site read.
    EXPECT_GE(endedAt - qint64(requests.front().at * 1000), 25000) << "ended before its limit";
    ASSERT_TRUE(player.click("description", "btExit"));
    EXPECT_TRUE(player.app().waitForFinished(20000));
}

// The error report typed as a user would: a click empties the e-mail prompt and the address typed is what
// the site receives; a site that never answers leaves the send failed after its limit, the button ready
// to send again.
TEST(UpdateEndToEnd, AReportTakesTheTypedAddressAndASilentSiteEndsItsSendAfterTheLimit) {
    if (!Player::available())
        GTEST_SKIP() << "Xvfb, xdotool, dbus-daemon, at-spi2-core and python3-gi are needed";
    sr::online::test::TestCertificates certs;
    ASSERT_TRUE(certs.ok());
    HttpPeer site({{"/support/accountbridge.php", QJsonObject{{"silent", true}}}}, reply(404, "none"),
                  certs.server());
    ASSERT_GT(site.port(), 0);
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(Player::prepare(folder));
    // A value the settings load cannot read raises the error report at start.
    ASSERT_TRUE(writeSiteSettings(folder, site, certs, "CheckUpdate=0\r\nConfirmExit=0\r\nTouch=abc\r\n"));
    Player player;
    player.setActivateOnStart(false);
    ASSERT_TRUE(player.start(folder));
    ASSERT_TRUE(sr::e2e::waitFor(15000, [&] { return player.showing("txtEmail"); }))
        << "no error report window";
    const QString prompt = player.text("txtEmail");
    ASSERT_FALSE(prompt.isEmpty());
    ASSERT_TRUE(player.click("description", "txtEmail"));
    EXPECT_TRUE(sr::e2e::waitFor(5000, [&] { return player.text("txtEmail").isEmpty(); }))
        << "the click left " << player.text("txtEmail").toStdString();
    player.xdotool({"type", "--delay", "20", "me@example.org"});
    ASSERT_TRUE(sr::e2e::waitFor(5000, [&] { return player.text("txtEmail") == "me@example.org"; }))
        << player.text("txtEmail").toStdString();
    ASSERT_TRUE(player.click("description", "txtDescription"));
    player.xdotool({"type", "--delay", "20", "The bed stopped when I pressed F5"});
    ASSERT_TRUE(sr::e2e::waitFor(
        5000, [&] { return player.text("txtDescription").endsWith("The bed stopped when I pressed F5"); }));
    ASSERT_TRUE(player.click("description", "btOK"));
    QElapsedTimer since;
    since.start();
    QByteArray body;
    ASSERT_TRUE(sr::e2e::waitFor(15000, [&] {
        for (const auto& r : site.requests())
            if (r.line().startsWith("POST /support/accountbridge.php "))
                body = r.body();
        return !body.isEmpty();
    })) << "the report never reached the site";
    const QString sent = QUrl::fromPercentEncoding(QByteArray(body).replace('+', ' '));
    EXPECT_TRUE(sent.contains("[HideMe]me@example.org")) << sent.toStdString();
    EXPECT_FALSE(sent.contains(prompt)) << "the prompt was sent: " << sent.toStdString();
    // No answer: once past the limit the button sends again, under its own caption.
    ASSERT_TRUE(sr::e2e::waitFor(60000, [&] { return player.text("btOK") == "Send"; }))
        << "still " << player.text("btOK").toStdString();
    EXPECT_GE(since.elapsed(), 25000) << "ended before its limit";
    EXPECT_TRUE(readAll(folder + "/Error.log").contains("The operation timed out"));
}

// https over the TLS socket: a Python https server and openssl s_server on 127.0.0.1 with a test CA,
// certificate checks, connection reuse inside one TLS session, and redirects between the schemes.
#include "http_test_support.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace sr::online;
using namespace sr::online::test;

TEST(HttpTls, HttpsWithATestCaReusesItsSession) {
    TestCertificates certs;
    ASSERT_TRUE(certs.ok());
    QJsonObject big{{"status", 200}, {"body_random", 1000000}, {"chunked", true}, {"chunk_size", 70000}};
    HttpPeer peer({{"/news", keepAlive(reply(200, QString::fromUtf8("Nouvelles \xc3\xa9t\xc3\xa9"),
                                             {header("Content-Type", "text/html; charset=utf-8")}))},
                   {"/big", keepAlive(big)}},
                  QJsonObject(), certs.server());
    Client client;
    client.request.SetOption(kOptRootCa, certs.ca());
    ASSERT_EQ(client.fetch(peer.url("/news")), 0)
        << (client.events.errors.empty() ? QString() : client.events.errors[0]).toStdString();
    EXPECT_EQ(client.request.Status(), 200);
    EXPECT_EQ(client.request.ResponseText(), QString::fromUtf8("Nouvelles \xc3\xa9t\xc3\xa9"));
    ASSERT_EQ(client.fetch(peer.url("/big")), 0);
    EXPECT_EQ(client.request.ResponseBody().size(), 1000000u);
    ASSERT_EQ(client.fetch(peer.url("/news"), QStringLiteral("POST"), QStringLiteral("{\"a\":1}")), 0);
    EXPECT_EQ(peer.connections(), 1);
    ASSERT_EQ(peer.requests().size(), 3u);
    EXPECT_EQ(peer.requests()[2].body(), QByteArray("{\"a\":1}"));
}

TEST(HttpTls, TheServerCertificateIsChecked) {
    TestCertificates certs;
    ASSERT_TRUE(certs.ok());
    HttpPeer peer({}, reply(200, "secret"), certs.server());
    Client untrusted; // the system's roots do not know the test CA
    EXPECT_EQ(untrusted.fetch(peer.url("/")), kHttpEngineError);
    ASSERT_FALSE(untrusted.events.errors.empty());
    EXPECT_EQ(untrusted.request.Status(), 0);

    Client wrongName; // the certificate is for localhost and 127.0.0.1 only
    wrongName.request.SetOption(kOptRootCa, certs.ca());
    EXPECT_NE(wrongName.fetch(QStringLiteral("https://localhost.:%1/").arg(peer.port())), 0);

    Client skipping;
    skipping.request.SetOption(kOptSslErrorIgnoreFlags, 0x3300);
    ASSERT_EQ(skipping.fetch(peer.url("/")), 0);
    EXPECT_EQ(skipping.request.ResponseText(), QStringLiteral("secret"));

    Client plain; // https spoken to a plain http server, which waits for a head that never comes
    plain.request.SetTimeouts(1000, 1000, 1000, 1000);
    HttpPeer http({}, reply(200, "x"));
    EXPECT_NE(plain.fetch(QStringLiteral("https://127.0.0.1:%1/").arg(http.port())), 0);
    EXPECT_EQ(plain.request.State(), kStateIdle);
}

TEST(HttpTls, RedirectsBetweenSchemes) {
    TestCertificates certs;
    ASSERT_TRUE(certs.ok());
    HttpPeer http({{"/up", reply(200, "plain page")}});
    HttpPeer https({{"/down", reply(302, "", {header("Location", http.url("/up"))})}}, QJsonObject(),
                   certs.server());
    HttpPeer start({{"/go", reply(301, "", {header("Location", https.url("/down"))})}});
    Client client;
    client.request.SetOption(kOptRootCa, certs.ca());
    ASSERT_EQ(client.fetch(start.url("/go")), 0);
    EXPECT_EQ(client.request.Status(), 302); // https to http is not followed
    EXPECT_TRUE(http.requests().empty());

    Client allowed;
    allowed.request.SetOption(kOptRootCa, certs.ca());
    allowed.request.SetOption(kOptEnableHttpsToHttpRedirects, true);
    ASSERT_EQ(allowed.fetch(start.url("/go")), 0);
    EXPECT_EQ(allowed.request.ResponseText(), QStringLiteral("plain page"));
}

TEST(HttpTls, OpensslServerAnswers) {
    TestCertificates certs;
    ASSERT_TRUE(certs.ok());
    const int port = [] {
        RefusingPort p;
        return p.port();
    }();
    QProcess server;
    server.start(QStringLiteral("openssl"), {"s_server", "-accept", QString::number(port), "-cert",
                                             certs.certificate(), "-key", certs.key(), "-www", "-quiet"});
    ASSERT_TRUE(server.waitForStarted(5000));
    Client client;
    client.request.SetOption(kOptRootCa, certs.ca());
    client.request.SetTimeouts(5000, 5000, 5000, 5000);
    std::int32_t result = -1;
    QElapsedTimer t;
    t.start();
    do { // until s_server listens
        client.events.errors.clear();
        result = client.fetch(QStringLiteral("https://localhost:%1/").arg(port));
    } while (result == static_cast<std::int32_t>(0x80070000u | sr::net::WSAECONNREFUSED) &&
             t.elapsed() < 5000);
    server.kill();
    server.waitForFinished(2000);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(client.request.Status(), 200);
    EXPECT_TRUE(client.request.ResponseText().contains(QStringLiteral("TLSv1.3")));
}

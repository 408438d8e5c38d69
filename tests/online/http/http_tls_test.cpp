// https over the TLS socket: a Python https server and openssl s_server on 127.0.0.1 with a test CA,
// certificate checks, connection reuse inside one TLS session, and redirects between the schemes.
#include "http_test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace sr::online;
using namespace sr::online::test;

namespace {

// A GET of https://localhost:port/ as soon as the server started there listens.
std::int32_t FetchOnceListening(Client& client, int port, const QString& rootCa = QString()) {
    if (!rootCa.isEmpty())
        client.request.SetOption(kOptRootCa, rootCa);
    client.request.SetTimeouts(10000, 10000, 10000, 10000);
    std::int32_t result = -1;
    QElapsedTimer t;
    t.start();
    do {
        client.events.errors.clear();
        result = client.fetch(QStringLiteral("https://localhost:%1/").arg(port));
    } while (result == static_cast<std::int32_t>(0x80070000u | sr::net::WSAECONNREFUSED) &&
             t.elapsed() < 10000);
    return result;
}

} // namespace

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
    const std::int32_t result = FetchOnceListening(client, port);
    server.kill();
    server.waitForFinished(2000);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(client.request.Status(), 200);
    EXPECT_TRUE(client.request.ResponseText().contains(QStringLiteral("TLSv1.3")));
}

// A server that insists on a client certificate gets the one the user chose from the certificate store, and
// none when the user chose none, though the store holds one it would take.
TEST(HttpTls, ClientCertificateFromTheStoreOnlyWhenChosen) {
    TestCertificates certs;
    ASSERT_TRUE(certs.ok());
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const QString d = QFileInfo(certs.ca()).absolutePath();
    auto run = [](const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("openssl"), args);
        return p.waitForFinished(20000) && p.exitCode() == 0;
    };
    ASSERT_TRUE(run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "/client.key", "-out",
                     d + "/client.csr", "-subj", "/CN=Studio Desk Client"}));
    ASSERT_TRUE(run({"x509", "-req", "-in", d + "/client.csr", "-CA", certs.ca(), "-CAkey", d + "/ca.key",
                     "-CAcreateserial", "-out", d + "/client.crt", "-days", "2"}));
    const QString store = config.path() + "/Stingrack/certificates/CURRENT_USER/MY";
    ASSERT_TRUE(QDir().mkpath(store));
    {
        QFile out(store + "/desk.pem");
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        for (const char* name : {"/client.crt", "/client.key"}) {
            QFile in(d + name);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            out.write(in.readAll());
        }
    }
    const int port = [] {
        RefusingPort p;
        return p.port();
    }();
    QProcess server;
    server.start(QStringLiteral("openssl"),
                 {"s_server", "-accept", QString::number(port), "-cert", certs.certificate(), "-key",
                  certs.key(), "-Verify", "1", "-verify_return_error", "-CAfile", certs.ca(), "-www",
                  "-quiet"});
    ASSERT_TRUE(server.waitForStarted(5000));
    Client chosen;
    chosen.request.SetClientCertificate(QStringLiteral("CURRENT_USER\\MY\\Studio Desk"));
    ASSERT_EQ(FetchOnceListening(chosen, port, certs.ca()), 0)
        << (chosen.events.errors.empty() ? QString() : chosen.events.errors[0]).toStdString();
    EXPECT_EQ(chosen.request.Status(), 200);

    Client none;
    EXPECT_NE(FetchOnceListening(none, port, certs.ca()), 0)
        << "no certificate goes out unless one was chosen";

    Client missing;
    try {
        missing.request.SetClientCertificate(QStringLiteral("No Such Desk"));
        ADD_FAILURE() << "a certificate that is not in the store is refused";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.Number(), kHttpClientCertNotFound);
    }
    server.kill();
    server.waitForFinished(2000);
    qunsetenv("XDG_CONFIG_HOME");
}

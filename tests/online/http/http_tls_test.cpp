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

// openssl s_server with a 1024-bit RSA key, then with a chain of 13 certificates (leaf, 11 intermediates and
// the trusted root): each refused with its reason, while the same CA's 2048-bit key and a 10-certificate
// chain go through.
TEST(HttpTls, AWeakServerKeyAndAnOverlongChainAreRefusedWithTheirReasons) {
    QTemporaryDir dir;
    const QString d = dir.path();
    auto openssl = [](const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("openssl"), args);
        return p.waitForFinished(30000) && p.exitCode() == 0;
    };
    auto write = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    ASSERT_TRUE(
        write(d + "/ca.ext", "basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n"));
    ASSERT_TRUE(write(d + "/leaf.ext", "subjectAltName=DNS:localhost\nextendedKeyUsage=serverAuth\n"
                                       "basicConstraints=CA:FALSE\n"));
    ASSERT_TRUE(
        openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                 d + "/c0.key", "-out", d + "/c0.pem", "-days", "2", "-subj", "/CN=Test Root", "-addext",
                 "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"}));
    // A certificate issued by `issuer` with a key of its own ("rsa:1024", or P-256).
    auto issue = [&](const QString& name, const QString& issuer, const QString& ext, const QString& rsa) {
        const QStringList key = rsa.isEmpty()
                                    ? QStringList{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256"}
                                    : QStringList{"-newkey", rsa};
        return openssl(QStringList{"req"} + key +
                       QStringList{"-nodes", "-keyout", d + "/" + name + ".key", "-out",
                                   d + "/" + name + ".csr", "-subj",
                                   "/CN=" + (ext.contains("leaf") ? QString("localhost") : name)}) &&
               openssl({"x509", "-req", "-in", d + "/" + name + ".csr", "-CA", d + "/" + issuer + ".pem",
                        "-CAkey", d + "/" + issuer + ".key", "-CAcreateserial", "-out",
                        d + "/" + name + ".pem", "-days", "2", "-extfile", ext});
    };
    ASSERT_TRUE(issue("weak", "c0", d + "/leaf.ext", "rsa:1024"));
    ASSERT_TRUE(issue("strong", "c0", d + "/leaf.ext", "rsa:2048"));
    QByteArray chain;
    for (int i = 1; i <= 11; ++i) {
        ASSERT_TRUE(issue(QString("c%1").arg(i), QString("c%1").arg(i - 1), d + "/ca.ext", {}));
        QFile f(d + QString("/c%1.pem").arg(i));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        chain = f.readAll() + chain; // nearest the leaf first
        if (i == 8) {
            ASSERT_TRUE(write(d + "/chain10.pem", chain));
        }
    }
    ASSERT_TRUE(write(d + "/chain13.pem", chain));
    ASSERT_TRUE(issue("long10", "c8", d + "/leaf.ext", {}));
    ASSERT_TRUE(issue("long13", "c11", d + "/leaf.ext", {}));

    struct Case {
        const char* what;
        QString cert, chainFile;
        const char* refusal; // nullptr: accepted
    };
    const Case cases[] = {
        {"RSA-1024", d + "/weak", {}, "has a key weaker than 2048-bit RSA"},
        {"RSA-2048", d + "/strong", {}, nullptr},
        {"13 certificates", d + "/long13", d + "/chain13.pem",
         "The certificate chain is longer than 10 certificates"},
        {"10 certificates", d + "/long10", d + "/chain10.pem", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int port = [] {
            RefusingPort p;
            return p.port();
        }();
        QStringList args{"s_server",      "-accept", QString::number(port), "-cert",
                         c.cert + ".pem", "-key",    c.cert + ".key",       "-www",
                         "-quiet",        "-cipher", "DEFAULT@SECLEVEL=0"};
        if (!c.chainFile.isEmpty())
            args << "-cert_chain" << c.chainFile;
        QProcess server;
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start(QStringLiteral("openssl"), args);
        ASSERT_TRUE(server.waitForStarted(5000));
        Client client;
        const std::int32_t result = FetchOnceListening(client, port, d + "/c0.pem");
        server.kill();
        server.waitForFinished(2000);
        const QString error = client.events.errors.empty() ? QString() : client.events.errors[0];
        if (c.refusal) {
            EXPECT_NE(result, 0);
            EXPECT_TRUE(error.contains(QString::fromLatin1(c.refusal))) << error.toStdString();
        } else {
            EXPECT_EQ(result, 0) << error.toStdString();
            EXPECT_EQ(client.request.Status(), 200);
        }
    }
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

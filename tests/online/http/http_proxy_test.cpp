// Proxies: plain http in absolute form and https through CONNECT, against tinyproxy with Basic
// authentication and against a scripted proxy that shows the bytes; the proxy list, its scheme
// selectors, the bypass list and the environment's configuration.
#include "http_test_support.h"
#include "tests/support/loopback.h"

#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace sr::online;
using namespace sr::online::test;

namespace {

// tinyproxy in the foreground on 127.0.0.1, asking for Basic credentials joe / s3cret.
class TinyProxy {
public:
    TinyProxy() {
        ensureApp();
        m_port = sr::test::FreeLoopbackPort();
        QFile conf(m_dir.filePath("tinyproxy.conf"));
        conf.open(QIODevice::WriteOnly);
        conf.write(QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\nLogLevel Error\n"
                                  "BasicAuth joe s3cret\n")
                       .arg(m_port)
                       .toLatin1());
        conf.close();
        m_process.setProgram(QStringLiteral("tinyproxy"));
        m_process.setArguments({QStringLiteral("-d"), QStringLiteral("-c"), conf.fileName()});
        m_process.start();
        QElapsedTimer t;
        t.start();
        while (m_process.waitForStarted(100) && !sr::test::LoopbackAccepts(m_port) && t.elapsed() < 5000)
            ::usleep(20000);
    }
    ~TinyProxy() {
        m_process.terminate();
        if (!m_process.waitForFinished(2000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
    int port() const { return m_port; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

} // namespace

TEST(HttpProxy, PlainHttpThroughTinyproxyWithBasicAuth) {
    HttpPeer origin({{"/news", reply(200, "through the proxy", {header("Content-Type", "text/plain")})}});
    TinyProxy proxy;
    ASSERT_TRUE(sr::test::LoopbackAccepts(proxy.port())) << "tinyproxy did not start";
    const QString entry = QStringLiteral("127.0.0.1:%1").arg(proxy.port());

    Client refused;
    refused.request.SetProxy(2, entry, QStringLiteral("none.example"));
    ASSERT_EQ(refused.fetch(origin.url("/news")), 0);
    EXPECT_EQ(refused.request.Status(), 407);
    EXPECT_TRUE(origin.requests().empty());

    Client client;
    client.request.SetProxy(2, entry, QStringLiteral("none.example"));
    client.request.SetCredentials(QStringLiteral("joe"), QStringLiteral("s3cret"), 1);
    ASSERT_EQ(client.fetch(origin.url("/news")), 0);
    EXPECT_EQ(client.request.Status(), 200);
    EXPECT_EQ(client.request.ResponseText(), QStringLiteral("through the proxy"));
    ASSERT_EQ(origin.requests().size(), 1u);
    EXPECT_EQ(origin.requests()[0].line(), QByteArray("GET /news HTTP/1.1"));

    // Credentials written in the proxy entry serve as well.
    Client inEntry;
    inEntry.request.SetProxy(2, QStringLiteral("http://joe:s3cret@") + entry, QStringLiteral("none.example"));
    ASSERT_EQ(inEntry.fetch(origin.url("/news")), 0);
    EXPECT_EQ(inEntry.request.Status(), 200);
}

TEST(HttpProxy, HttpsThroughTinyproxyRunsTlsInsideTheTunnel) {
    TestCertificates certs;
    ASSERT_TRUE(certs.ok());
    TinyProxy proxy;
    ASSERT_TRUE(sr::test::LoopbackAccepts(proxy.port()));
    HttpPeer origin({{"/account", reply(200, "tunnelled", {header("Connection", "Keep-Alive")})}},
                    QJsonObject(), certs.server());
    Client client;
    client.request.SetOption(kOptRootCa, certs.ca());
    client.request.SetProxy(2, QStringLiteral("127.0.0.1:%1").arg(proxy.port()),
                            QStringLiteral("none.example"));
    client.request.SetCredentials(QStringLiteral("joe"), QStringLiteral("s3cret"), 1);
    ASSERT_EQ(client.fetch(origin.url("/account")), 0);
    EXPECT_EQ(client.request.Status(), 200);
    EXPECT_EQ(client.request.ResponseText(), QStringLiteral("tunnelled"));
    ASSERT_EQ(origin.requests().size(), 1u);
    EXPECT_TRUE(origin.requests()[0].head().startsWith("GET /account HTTP/1.1\r\nHost: localhost:"));
    EXPECT_FALSE(origin.requests()[0].head().contains("Proxy-"));
    // A tunnel is never kept: the next request opens a new one.
    ASSERT_EQ(client.fetch(origin.url("/account")), 0);
    EXPECT_EQ(origin.connections(), 2);
}

TEST(HttpProxy, HttpsThroughAProxyThatSpeaksTls) {
    TestCertificates certs;
    ASSERT_TRUE(certs.ok());
    HttpPeer origin({{"/inner", reply(200, "two sessions deep")}}, QJsonObject(), certs.server());
    QTemporaryDir dir;
    QProcess proxy;
    proxy.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(SR_SOURCE_DIR "/tests/online/http/servers/tls_proxy.py"), certs.certificate(),
                 certs.key(), dir.filePath(QStringLiteral("connect.log"))});
    ASSERT_TRUE(proxy.waitForStarted(5000) && proxy.waitForReadyRead(10000));
    const int port = QString::fromUtf8(proxy.readLine()).trimmed().toInt();
    Client client;
    client.request.SetOption(kOptRootCa, certs.ca());
    client.request.SetProxy(2, QStringLiteral("https://localhost:%1").arg(port),
                            QStringLiteral("none.example"));
    ASSERT_EQ(client.fetch(origin.url("/inner")), 0)
        << (client.events.errors.empty() ? QString() : client.events.errors[0]).toStdString();
    EXPECT_EQ(client.request.ResponseText(), QStringLiteral("two sessions deep"));
    QFile log(dir.filePath(QStringLiteral("connect.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().startsWith(
        QStringLiteral("CONNECT localhost:%1 HTTP/1.1\r\n").arg(origin.port()).toLatin1()));
    proxy.closeWriteChannel();
    proxy.waitForFinished(3000);
}

TEST(HttpProxy, ScriptedProxySeesAbsoluteFormAndTheConnectRequest) {
    HttpPeer proxy(
        {{"http://example.org/page?q=1", reply(200, "proxied")},
         {"example.org:443", QJsonObject{{"raw_b64", b64("HTTP/1.1 200 Connection established\r\n\r\n")}}},
         {"refused.example:443", QJsonObject{{"raw_b64", b64("HTTP/1.1 407 Proxy Authentication Required\r\n"
                                                             "Content-Length: 0\r\n\r\n")}}}});
    const QString entry = QStringLiteral("127.0.0.1:%1").arg(proxy.port());
    Client client;
    client.request.SetProxy(2, entry);
    client.request.SetCredentials(QStringLiteral("ann"), QStringLiteral("pw"), 1);
    ASSERT_EQ(client.fetch(QStringLiteral("http://example.org/page?q=1")), 0);
    EXPECT_EQ(client.request.ResponseText(), QStringLiteral("proxied"));
    const QByteArray token = "Basic " + QByteArray("ann:pw").toBase64();
    const QByteArray plain = proxy.requests().at(0).head();
    EXPECT_TRUE(plain.startsWith("GET http://example.org/page?q=1 HTTP/1.1\r\nHost: example.org\r\n"))
        << plain.constData();
    EXPECT_TRUE(plain.contains("\r\nProxy-Authorization: " + token + "\r\nProxy-Connection: Keep-Alive\r\n"));

    Client tunnel; // the scripted proxy answers the CONNECT, then cannot speak TLS
    tunnel.request.SetProxy(2, entry);
    tunnel.request.SetCredentials(QStringLiteral("ann"), QStringLiteral("pw"), 1);
    tunnel.request.SetTimeouts(1000, 1000, 300, 300);
    EXPECT_NE(tunnel.fetch(QStringLiteral("https://example.org/secret")), 0);
    EXPECT_EQ(proxy.requests().at(1).bytes,
              "CONNECT example.org:443 HTTP/1.1\r\nHost: example.org:443\r\nProxy-Authorization: " + token +
                  "\r\n\r\n");

    // A refused tunnel: the synchronous send waits out its limit, the asynchronous one ends in an error.
    Client sync;
    sync.request.SetProxy(2, entry);
    sync.request.SetTimeouts(1000, 1000, 300, 1000);
    EXPECT_EQ(sync.fetch(QStringLiteral("https://refused.example/")), kHttpTimeout);
    Client async;
    async.request.SetProxy(2, entry);
    async.request.Open(QStringLiteral("GET"), QStringLiteral("https://refused.example/"), true);
    async.request.Send();
    ASSERT_TRUE(runUntil([&] { return !async.events.errors.empty(); }, 5000));
    EXPECT_TRUE(async.events.has(errorEvent(kHttpConnectionError)));
    EXPECT_TRUE(async.events.errors[0].contains(QStringLiteral("407")));
}

TEST(HttpProxy, SchemeSelectorsBypassAndTheEnvironment) {
    HttpPeer origin({{"/direct", reply(200, "direct")}});
    HttpPeer proxy({}, reply(200, "via proxy"));
    const QString proxyEntry = QStringLiteral("127.0.0.1:%1").arg(proxy.port());
    struct Case {
        QString server;
        QString bypass;
        const char* text;
    };
    const Case cases[] = {
        {QStringLiteral("https=127.0.0.1:1 http=") + proxyEntry, QStringLiteral("none.example"), "via proxy"},
        {QStringLiteral("https=") + proxyEntry, QStringLiteral("none.example"), "direct"},
        {proxyEntry, QStringLiteral("none.example;127.0.0.*"), "direct"},
        {proxyEntry, QString(), "via proxy"}, // "<local>" does not cover 127.0.0.1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server.toStdString() + " / " + c.bypass.toStdString());
        Client client;
        client.request.SetProxy(2, c.server, c.bypass);
        ASSERT_EQ(client.fetch(origin.url("/direct")), 0);
        EXPECT_EQ(client.request.ResponseText(), QString::fromLatin1(c.text));
    }

    qputenv("http_proxy", ("http://" + proxyEntry).toLatin1());
    qunsetenv("no_proxy");
    Client fromEnvironment;
    fromEnvironment.request.SetProxy(0);
    ASSERT_EQ(fromEnvironment.fetch(origin.url("/direct")), 0);
    EXPECT_EQ(fromEnvironment.request.ResponseText(), QStringLiteral("via proxy"));
    qunsetenv("http_proxy");
    Client none;
    none.request.SetProxy(0);
    ASSERT_EQ(none.fetch(origin.url("/direct")), 0);
    EXPECT_EQ(none.request.ResponseText(), QStringLiteral("direct"));
}

TEST(HttpProxy, BadSettingsKeepThePreviousConfiguration) {
    HttpPeer origin({{"/x", reply(200, "direct")}});
    HttpPeer proxy({}, reply(200, "via proxy"));
    Client client;
    client.request.SetProxy(2, QStringLiteral("127.0.0.1:%1").arg(proxy.port()),
                            QStringLiteral("none.example"));
    const std::pair<QString, std::int32_t> cases[] = {
        {QStringLiteral("127.0.0.1:1; 127.0.0.1:2"), kHttpInvalidUrl},
        {QStringLiteral("ftp://127.0.0.1:21"), kHttpUnrecognizedScheme},
    };
    for (const auto& [server, error] : cases) {
        SCOPED_TRACE(server.toStdString());
        try {
            client.request.SetProxy(2, server);
            ADD_FAILURE() << "no error";
        } catch (const HttpError& e) {
            EXPECT_EQ(e.Number(), error);
            EXPECT_TRUE(
                e.Source().startsWith(QStringLiteral("cHttpRequest::SetProxy (online/http/http_proxy.cpp)")));
        }
    }
    EXPECT_THROW(client.request.SetProxy(3), HttpError);
    ASSERT_EQ(client.fetch(origin.url("/x")), 0);
    EXPECT_EQ(client.request.ResponseText(), QStringLiteral("via proxy"));
}

// The TLS socket as a server: openssl s_client and this program's own client against a listener on
// 127.0.0.1, for TLS 1.2 and 1.3, a HelloRetryRequest, ALPN, the hello's refusals, and the self-signed
// certificate a listener without one makes.
#include "tls_peer_support.h"

#include "tls/tls_asn1.h"
#include "tls/tls_engine.h"
#include "tls/tls_handshake_reader.h"
#include "tls/tls_negotiation.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace sr::online;
using namespace sr::online::test;

namespace {

// A listener that accepts every connection into a socket of its own and answers each received line with
// "echo:" and the line, then closes.
class Listener : public TlsSocketEvents {
public:
    struct Connection {
        std::shared_ptr<cTlsSocket> socket;
        std::unique_ptr<TlsRecorder> recorder;
    };
    class Echo : public TlsRecorder {
    public:
        Echo(cTlsSocket* socket) : TlsRecorder(socket), m_socket(socket) {}
        void OnReceive() override {
            TlsRecorder::OnReceive();
            if (received.contains('\n') && !answered) {
                answered = true;
                m_socket->SendText(QStringLiteral("echo:") + QString::fromUtf8(received));
                m_socket->Close_();
            }
        }
        bool answered = false;

    private:
        cTlsSocket* m_socket;
    };

    explicit Listener(const std::function<bool(cTlsSocket&)>& init) : socket(std::make_shared<cTlsSocket>()) {
        ensureApp();
        socket->SetEventHandler(this);
        ok = socket->Create(0, sr::net::kSockStream, kFdAllEvents, QStringLiteral("127.0.0.1")) &&
             socket->Listen() && init(*socket);
        QString address;
        socket->GetSockName(address, port);
    }
    ~Listener() override { socket->SetEventHandler(nullptr); }

    void OnAccept() override {
        Connection c;
        QString address;
        std::int32_t peerPort = 0;
        if (!socket->Accept(c.socket, address, peerPort)) {
            ++failedAccepts;
            return;
        }
        c.recorder = std::make_unique<Echo>(c.socket.get());
        c.socket->SetEventHandler(c.recorder.get());
        peerAddresses.push_back(address);
        connections.push_back(std::move(c));
    }
    void OnCertificate(sr::tls::TlsCollection&, bool&) override { ++certificateAsks; }

    std::shared_ptr<cTlsSocket> socket;
    bool ok = false;
    std::int32_t port = 0;
    std::vector<Connection> connections;
    std::vector<QString> peerAddresses;
    int failedAccepts = 0;
    int certificateAsks = 0;
};

// openssl s_client run to its end: sends one line, prints the handshake and what came back.
struct ClientRun {
    bool finished = false;
    QByteArray output;
};

ClientRun RunSClient(Listener& listener, const QStringList& args) {
    QProcess client;
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(QStringLiteral("openssl"),
                 QStringList{QStringLiteral("s_client"), QStringLiteral("-connect"),
                             QStringLiteral("127.0.0.1:%1").arg(listener.port), QStringLiteral("-ign_eof")} +
                     args);
    ClientRun run;
    if (!client.waitForStarted(10000))
        return run;
    client.write("ping\n");
    run.finished = runUntil([&] { return client.state() == QProcess::NotRunning; }, 30000);
    if (!run.finished) {
        client.kill();
        client.waitForFinished(2000);
    }
    run.output = client.readAll();
    return run;
}

class TlsServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ensureApp();
        s_certs = new CertFactory;
        ASSERT_TRUE(s_certs->MakeCa("ca", "Stingrack Test Root"));
        ASSERT_TRUE(s_certs->MakeLeaf("rsa", "ca", "rsa", "DNS:localhost"));
        ASSERT_TRUE(s_certs->MakeLeaf("ec", "ca", "ec", "DNS:localhost"));
    }
    static void TearDownTestSuite() {
        delete s_certs;
        s_certs = nullptr;
    }
    static QString P(const QString& name) { return s_certs->path(name); }
    static CertFactory* s_certs;
};

CertFactory* TlsServerTest::s_certs = nullptr;

TEST_F(TlsServerTest, OpenSslClientCompletesHandshakesWithTheServer) {
    struct Case {
        const char* name;
        const char* key; // "rsa" or "ec"
        QStringList args;
        std::vector<const char*> clientSays; // lines s_client must print
        int retryGroup;                      // the group a HelloRetryRequest asked for, 0 for none
        const char* alpn;                    // what the server negotiated
    };
    const std::vector<Case> cases = {
        {"tls13", "rsa", {"-tls1_3"}, {"Protocol version: TLSv1.3", "echo:ping"}, 0, ""},
        {"tls13_key_share_decides",
         "ec",
         {"-tls1_3", "-groups", "P-384:X25519"},
         {"Server Temp Key: ECDH, secp384r1"},
         0,
         ""},
        {"tls13_retry",
         "rsa",
         {"-tls1_3", "-groups", "X448:P-256"},
         {"Server Temp Key: ECDH, prime256v1", "echo:ping"},
         23,
         ""},
        {"tls13_retry_x25519",
         "ec",
         {"-tls1_3", "-groups", "P-521:X25519:P-256"},
         {"Server Temp Key: X25519", "echo:ping"},
         29,
         ""},
        {"tls13_alpn_server_order",
         "rsa",
         {"-tls1_3", "-alpn", "http/1.1,h2"},
         {"ALPN protocol: h2", "echo:ping"},
         0,
         "h2"},
        {"tls12_ecdhe_rsa", "rsa", {"-tls1_2"}, {"Protocol version: TLSv1.2", "echo:ping"}, 0, ""},
        {"tls12_ecdhe_ecdsa", "ec", {"-tls1_2"}, {"Ciphersuite: ECDHE-ECDSA", "echo:ping"}, 0, ""},
        {"tls12_rsa_cbc",
         "rsa",
         {"-tls1_2", "-cipher", "AES128-SHA"},
         {"Ciphersuite: AES128-SHA", "echo:ping"},
         0,
         ""},
        {"tls12_ecdhe_cbc",
         "rsa",
         {"-tls1_2", "-cipher", "ECDHE-RSA-AES256-SHA"},
         {"Ciphersuite: ECDHE-RSA-AES256-SHA", "echo:ping"},
         0,
         ""},
        {"tls12_alpn",
         "ec",
         {"-tls1_2", "-alpn", "http/1.1,h2"},
         {"ALPN protocol: h2", "echo:ping"},
         0,
         "h2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Listener listener([&](cTlsSocket& s) {
            return s.InitServerTls(P(QString::fromLatin1(c.key) + ".crt") + "|" +
                                       P(QString::fromLatin1(c.key) + ".key"),
                                   QString(), QString(), {}, {}, QStringLiteral("h2|http/1.1"));
        });
        ASSERT_TRUE(listener.ok) << listener.socket->LastError().Description.toStdString();
        // The brief form leaves ALPN out.
        const QStringList form = c.alpn[0] ? QStringList{} : QStringList{"-brief"};
        const ClientRun run = RunSClient(listener, form + QStringList{"-servername", "localhost"} + c.args);
        EXPECT_TRUE(run.finished);
        for (const char* line : c.clientSays)
            EXPECT_TRUE(run.output.contains(line)) << line << "\n" << run.output.toStdString();
        ASSERT_EQ(listener.connections.size(), 1u);
        const cTlsSocket& accepted = *listener.connections[0].socket;
        EXPECT_TRUE(accepted.IsServer());
        EXPECT_EQ(accepted.Session().HelloRetryExchangeGroup, c.retryGroup);
        EXPECT_EQ(accepted.AlpnNegotiated().toStdString(), c.alpn);
        EXPECT_EQ(accepted.SniRequested().toStdString(), "localhost");
        EXPECT_EQ(listener.peerAddresses[0].toStdString(), "127.0.0.1");
        EXPECT_FALSE(listener.connections[0].recorder->hasError())
            << listener.connections[0].recorder->lastError.Description.toStdString();
    }
}

namespace {

// s_client with args against a listener with the certificate and only "h2": nothing gets through, and the
// accepted socket's first error is returned (empty when it never failed).
std::string ServerRefusal(const QString& certificate, const QString& key, const QStringList& args) {
    Listener listener([&](cTlsSocket& s) {
        return s.InitServerTls(certificate + "|" + key, QString(), QString(), {}, {}, QStringLiteral("h2"));
    });
    EXPECT_TRUE(listener.ok);
    const ClientRun run = RunSClient(listener, args);
    EXPECT_TRUE(run.finished);
    EXPECT_FALSE(run.output.contains("echo:")) << run.output.toStdString();
    if (listener.connections.size() != 1u) {
        ADD_FAILURE() << listener.connections.size() << " connections\n" << run.output.toStdString();
        return {};
    }
    TlsRecorder& r = *listener.connections[0].recorder;
    EXPECT_TRUE(runUntil([&] { return r.hasError(); }, 5000));
    return r.firstError.Description.toStdString();
}

} // namespace

TEST_F(TlsServerTest, HellosTheServerCannotAnswerAreRefusedWithTheirReason) {
    struct Case {
        const char* name;
        QStringList args;
        const char* serverSays; // the accepted socket's error text
    };
    const std::vector<Case> cases = {
        {"no_common_protocol", {"-tls1_3", "-alpn", "spdy/1"}, "No application protocol negotiated"},
        {"bad_server_name",
         {"-tls1_3", "-servername", "bad_name.example"},
         "Invalid server name (bad_name.example)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = ServerRefusal(P("rsa.crt"), P("rsa.key"), c.args);
        EXPECT_NE(error.find(c.serverSays), std::string::npos) << error;
    }
}

TEST_F(TlsServerTest, AClientWithNoGroupOfTheServersIsRefusedAfterItsRetry) {
    const QString groups = QStringLiteral("X448:P-521");
    if (!OpenSslOffersGroups(groups))
        GTEST_SKIP() << OpenSslVersion().toStdString() << " offers no " << groups.toStdString();
    const std::string error = ServerRefusal(P("rsa.crt"), P("rsa.key"), {"-tls1_3", "-groups", groups});
    EXPECT_NE(error.find("HelloRetryRequest failed"), std::string::npos) << error;
}

TEST_F(TlsServerTest, AClientWithNoSuiteOfTheServersIsRefusedNamingWhatItOffered) {
    // Any TLS 1.2 suite the peer still offers and the server does not will do; distributions drop suites
    // from one openssl release to the next.
    const std::vector<int32_t> ours =
        sr::tls::pvTlsOfferedCipherSuites(sr::tls::kFeatureTls12, sr::tls::kOidRsaEncryption);
    QString suite;
    int number = 0;
    for (const char* candidate : {"DHE-RSA-AES128-GCM-SHA256", "ECDHE-ARIA128-GCM-SHA256",
                                  "ECDHE-RSA-CAMELLIA128-SHA256", "AES128-CCM", "ARIA128-GCM-SHA256"}) {
        number = OpenSslSuiteNumber(QString::fromLatin1(candidate));
        if (number != 0 && std::find(ours.begin(), ours.end(), number) == ours.end()) {
            suite = QString::fromLatin1(candidate);
            break;
        }
    }
    if (suite.isEmpty())
        GTEST_SKIP() << OpenSslVersion().toStdString() << " offers no TLS 1.2 suite the server lacks";
    const std::string error = ServerRefusal(P("rsa.crt"), P("rsa.key"), {"-tls1_2", "-cipher", suite});
    // The refusal lists the client's suites, this one first.
    const std::string expected =
        "Missing supported ciphersuite (" + sr::tls::HexCode(static_cast<uint32_t>(number));
    EXPECT_NE(error.find(expected), std::string::npos) << error << " (expected " << expected << ")";
}

TEST_F(TlsServerTest, OwnClientTalksToOwnServer) {
    struct Case {
        const char* name;
        const char* key;
        std::int32_t features;
    };
    for (const Case& c :
         {Case{"tls13_rsa", "rsa", kTlsFeatureTls13}, Case{"tls12_rsa", "rsa", kTlsFeatureTls12},
          Case{"tls13_ec", "ec", kTlsFeatureTls13}, Case{"tls12_ec", "ec", kTlsFeatureTls12}}) {
        SCOPED_TRACE(c.name);
        Listener listener([&](cTlsSocket& s) {
            return s.InitServerTls(P(QString::fromLatin1(c.key) + ".crt") + "|" +
                                       P(QString::fromLatin1(c.key) + ".key"),
                                   QString(), QString(), {}, {}, QStringLiteral("stingrack/1|h2"));
        });
        ASSERT_TRUE(listener.ok);
        auto client = std::make_shared<cTlsSocket>();
        TlsRecorder recorder(client.get());
        client->SetEventHandler(&recorder);
        ASSERT_TRUE(client->ImportPemRootCaCertStore(P("ca.crt")));
        ASSERT_TRUE(client->Create());
        ASSERT_TRUE(client->Connect("localhost", listener.port, true,
                                    c.features | kTlsFeatureNoRevocationCheck, nullptr,
                                    QStringLiteral("h2|stingrack/1")));
        ASSERT_TRUE(runUntil([&] { return recorder.has("Connect") || recorder.hasError(); }, 15000));
        ASSERT_TRUE(recorder.has("Connect")) << recorder.lastError.Description.toStdString();
        EXPECT_EQ(client->AlpnNegotiated().toStdString(), "stingrack/1");
        ASSERT_TRUE(client->SendText(QStringLiteral("hello server\n")));
        EXPECT_TRUE(runUntil([&] { return recorder.received.contains("echo:hello server"); }, 15000))
            << recorder.received.toStdString();
        EXPECT_EQ(client->Session().ProtocolVersion,
                  c.features == kTlsFeatureTls13 ? sr::tls::kTls13 : sr::tls::kTls12);
        ASSERT_EQ(listener.connections.size(), 1u);
        // The client answers the server's close_notify with its own, as a closure: once the client is gone
        // the server reads that answer, then the end of the connection, and sees no error.
        ASSERT_TRUE(runUntil([&] { return client->IsClosed(); }, 15000)) << "no close_notify from the server";
        client->SetEventHandler(nullptr);
        client.reset();
        const TlsRecorder& server = *listener.connections[0].recorder;
        EXPECT_TRUE(runUntil([&] { return server.has("Close") || server.hasError(); }, 15000))
            << "the server never saw the client's close";
        EXPECT_FALSE(server.hasError()) << server.lastError.Description.toStdString();
    }
}

TEST_F(TlsServerTest, ListenerWithoutCertificateMakesOneSelfSignedCertificateOnce) {
    Listener listener([](cTlsSocket& s) { return s.InitServerTls(); });
    ASSERT_TRUE(listener.ok);
    EXPECT_EQ(listener.socket->LocalFeatures(), 15);
    EXPECT_TRUE(listener.socket->LocalCertificates().Empty());
    for (const char* version : {"-tls1_3", "-tls1_2"}) {
        SCOPED_TRACE(version);
        const ClientRun run = RunSClient(listener, {"-brief", version});
        EXPECT_TRUE(run.output.contains("echo:ping")) << run.output.toStdString();
    }
    EXPECT_EQ(listener.certificateAsks, 1);
    ASSERT_EQ(listener.socket->LocalCertificates().Count(), 1);
    ASSERT_EQ(listener.connections.size(), 2u);
    for (const Listener::Connection& c : listener.connections)
        EXPECT_EQ(*sr::tls::ValueBytes(*c.socket->LocalCertificates().ItemAt(0)),
                  *sr::tls::ValueBytes(*listener.socket->LocalCertificates().ItemAt(0)));
    // A second InitServerTls on a socket in TLS mode changes nothing.
    EXPECT_FALSE(listener.socket->InitServerTls(P("rsa.crt") + "|" + P("rsa.key")));
    EXPECT_EQ(listener.socket->LocalCertificates().Count(), 1);
}

TEST_F(TlsServerTest, PlainAcceptOnATlsListenerAndMissingCertificates) {
    Listener listener([&](cTlsSocket& s) { return s.InitServerTls(P("rsa.crt") + "|" + P("rsa.key")); });
    ASSERT_TRUE(listener.ok);
    // An accept asked for plain mode gives a connection that carries bytes as they are.
    listener.socket->SetEventHandler(nullptr);
    std::shared_ptr<cTlsSocket> plain;
    Recorder clientEvents;
    auto client = std::make_shared<cAsyncSocket>();
    client->SetEvents(&clientEvents);
    ASSERT_TRUE(client->Create());
    ASSERT_TRUE(client->Connect(QStringLiteral("127.0.0.1"), listener.port));
    QString address;
    std::int32_t port = 0;
    ASSERT_TRUE(runUntil([&] { return listener.socket->Accept(plain, address, port, false); }, 10000));
    EXPECT_FALSE(plain->UseTls());
    ASSERT_TRUE(runUntil([&] { return clientEvents.has("Connect"); }, 10000));
    ASSERT_TRUE(client->SendText(QStringLiteral("plain")));
    ByteArray bytes;
    ASSERT_TRUE(runUntil([&] { return plain->ReceiveArray(bytes) && !bytes.empty(); }, 10000));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "plain");

    cTlsSocket none;
    EXPECT_FALSE(none.InitServerTls(P("missing.pem")));
    EXPECT_EQ(none.LastError().Number, kTlsSocketError);
    EXPECT_EQ(none.LastError().Source.toStdString(),
              "cTlsSocket::InitServerTls (online/socket/tls_socket_server.cpp)");
    EXPECT_EQ(none.LastError().Description.toStdString(), "No certificate is available");
    EXPECT_FALSE(none.UseTls());
}

} // namespace

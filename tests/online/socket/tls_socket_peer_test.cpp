// The TLS socket against real peers on 127.0.0.1: openssl s_server and gnutls-serv, with certificates made by
// the test. Every case connects, checks the negotiated version and suite, sends a line that the peer must
// print and gets a line back decrypted.
#include "tls_peer_support.h"

#include "tls/tls_negotiation.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace sr::online;
using namespace sr::online::test;

namespace {

// Fixture shared by the plain tests here and the parameterised suites derived from it. Each of
// those suites inherits the static set-up, so the certificates are made again for each suite and
// removed after it. A test calls Connect, checks the recorder for the outcome and, if it
// connected, usually passes a line each way with ExchangeLines.
class TlsSocketPeerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ensureApp();
        s_certs = new CertFactory;
        // Connect imports "ca" as the trusted root. "otherca" is never imported by a test here, so
        // the leaves under it reach a root the socket does not know.
        ASSERT_TRUE(s_certs->MakeCa("ca", "Stingrack Test Root"));
        ASSERT_TRUE(s_certs->MakeCa("otherca", "Unknown Test Root"));
        ASSERT_TRUE(s_certs->MakeLeaf("rsa", "ca", "rsa", "DNS:localhost,DNS:*.wild.test"));
        ASSERT_TRUE(s_certs->MakeLeaf("ecdsa", "ca", "ec", "DNS:localhost"));
        // The closing 0 takes the place of the 30 passed for "clientonly". The ExpiredLeaf case
        // needs this leaf to be out of date while its name and issuer are in order, so that expiry
        // is the only reason to refuse it.
        ASSERT_TRUE(s_certs->MakeLeaf("expired", "ca", "rsa", "DNS:localhost", 0));
        ASSERT_TRUE(s_certs->MakeLeaf("stranger", "otherca", "rsa", "DNS:localhost"));
        ASSERT_TRUE(s_certs->MakeLeaf("attacker", "otherca", "ec", "DNS:attacker.test"));
        ASSERT_TRUE(s_certs->MakeLeaf("revoked", "ca", "rsa", "DNS:localhost"));
        // The answers are made after their leaves, as each speaks about one certificate. The last
        // argument picks the status: false for the good "rsa", true for "revoked".
        // StapledRevocationAnswerDecides has the server hand them out.
        ASSERT_TRUE(s_certs->MakeOcspResponse("rsa", "ca", false));
        ASSERT_TRUE(s_certs->MakeOcspResponse("revoked", "ca", true));
        // The extra extension limits this leaf to client use. It is refused when a server presents
        // it (NotForServers) and accepted when the socket presents it as a client.
        ASSERT_TRUE(s_certs->MakeLeaf("clientonly", "ca", "rsa", "DNS:localhost", 30,
                                      QStringLiteral("extendedKeyUsage=clientAuth")));
    }
    static void TearDownTestSuite() {
        delete s_certs;
        // Cleared because the pointer is one static shared by the derived suites; the next suite's
        // set-up fills it again.
        s_certs = nullptr;
    }
    // Dereferences s_certs, so it works only between suite set-up and tear-down. Parameter tables
    // are built earlier and cannot call it.
    static QString P(const QString& name) { return s_certs->path(name); }
    static QStringList Cert(const QString& name) {
        return {"-cert", P(name + ".crt"), "-key", P(name + ".key")};
    }

    // Connects to the peer through a new socket trusting the test root; the socket is left in m_socket.
    void Connect(int port, const QString& host = QStringLiteral("localhost"), std::int32_t features = 0,
                 bool checkRevocation = false) {
        // The socket is replaced before the recorder. In tests that connect in a loop, the fixture
        // thus lets go of the old socket while the handler it was given still exists; the other
        // order would leave that socket with a pointer to a destroyed recorder.
        m_socket = std::make_shared<cTlsSocket>();
        m_recorder = std::make_unique<TlsRecorder>(m_socket.get());
        m_socket->SetEventHandler(m_recorder.get());
        ASSERT_TRUE(m_socket->ImportPemRootCaCertStore(P("ca.crt")));
        ASSERT_TRUE(m_socket->Create());
        // The true asks for TLS at once, where the StartTls test passes false. Revocation checking
        // is turned off unless the caller wants it, since most peers here staple no answer and
        // would be refused with an unknown status.
        ASSERT_TRUE(m_socket->Connect(host, port, true,
                                      features | (checkRevocation ? 0 : kTlsFeatureNoRevocationCheck)));
        // The result of the wait is dropped on purpose of use: refusal tests expect an error where
        // others expect "Connect". An ASSERT in this helper also leaves only the helper, so
        // callers must check the recorder themselves.
        runUntil(
            [&] { return m_recorder->has("Connect") || m_recorder->hasError() || m_recorder->has("Close"); },
            10000);
    }

    // A line each way over the established connection.
    void ExchangeLines(TlsPeer& peer) {
        ASSERT_TRUE(m_socket->SendArray(ByteArray{'p', 'i', 'n', 'g', '\n'}));
        ASSERT_TRUE(runUntil([&] { return peer.Output().contains("ping"); }, 5000))
            << peer.Output().toStdString();
        // Written only after the peer has printed "ping", so a failure shows which direction
        // broke. The recorder must be reading on receive, or nothing reaches its received buffer.
        peer.Write("pong from the peer\n");
        ASSERT_TRUE(runUntil([&] { return m_recorder->received.contains("pong from the peer\n"); }, 5000));
    }

    // Text for failure messages: the events in order, then the last error. With events "Connect"
    // and "Close" and no error it gives "Connect Close | ".
    std::string Events() const {
        std::string s;
        for (const auto& e : m_recorder->events)
            s += e + " ";
        return s + "| " + m_recorder->lastError.Description.toStdString();
    }

    static CertFactory* s_certs;
    std::shared_ptr<cTlsSocket> m_socket;
    std::unique_ptr<TlsRecorder> m_recorder;
};

CertFactory* TlsSocketPeerTest::s_certs = nullptr;

// One suite with the certificate to serve it. The peer is given only this suite, so the number the
// session reports can be compared with a single expected value.
struct SuiteCase {
    const char* peerSuite; // the peer's name for it
    const char* certificate;
    bool tls13;
    int suite; // the number the socket must report
};

class TlsSocketSuiteTest : public TlsSocketPeerTest, public ::testing::WithParamInterface<SuiteCase> {};

TEST_P(TlsSocketSuiteTest, HandshakeAndDataBothWays) {
    const SuiteCase& c = GetParam();
    // Builds of openssl differ in the suites they offer; without this check a missing suite would
    // look like a failure of the socket.
    if (!OpenSslOffersSuite(QString::fromLatin1(c.peerSuite)))
        GTEST_SKIP() << OpenSslVersion().toStdString() << " offers no " << c.peerSuite;
    QStringList args = Cert(c.certificate);
    // openssl keeps the TLS 1.3 suites and the older ones in separate lists, set by -ciphersuites
    // and -cipher. The version flag pins the protocol as well, so the server cannot settle on the
    // other version with its default suites.
    if (c.tls13)
        args += {"-tls1_3", "-ciphersuites", c.peerSuite};
    else
        args += {"-tls1_2", "-cipher", c.peerSuite};
    TlsPeer peer = TlsPeer::OpenSsl(args);
    ASSERT_GT(peer.port(), 0) << peer.Output().toStdString();
    Connect(peer.port());
    ASSERT_TRUE(m_recorder->has("Connect")) << Events();
    EXPECT_EQ(m_socket->Session().ProtocolVersion, c.tls13 ? sr::tls::kTls13 : sr::tls::kTls12);
    EXPECT_EQ(m_socket->Session().CipherSuite, c.suite);
    ExchangeLines(peer);
    EXPECT_FALSE(m_recorder->hasError()) << Events();
}

// For TLS 1.2 the certificate must fit the suite: ECDHE-ECDSA needs the EC leaf, while ECDHE-RSA
// and the plain AES suites need the RSA one. TLS 1.3 suites do not name a signature type, so
// either leaf serves there.
INSTANTIATE_TEST_SUITE_P(OpenSslServer, TlsSocketSuiteTest,
                         ::testing::Values(SuiteCase{"TLS_AES_128_GCM_SHA256", "rsa", true, 0x1301},
                                           SuiteCase{"TLS_AES_256_GCM_SHA384", "ecdsa", true, 0x1302},
                                           SuiteCase{"TLS_CHACHA20_POLY1305_SHA256", "rsa", true, 0x1303},
                                           SuiteCase{"ECDHE-RSA-AES128-GCM-SHA256", "rsa", false, 0xC02F},
                                           SuiteCase{"ECDHE-RSA-AES256-GCM-SHA384", "rsa", false, 0xC030},
                                           SuiteCase{"ECDHE-RSA-CHACHA20-POLY1305", "rsa", false, 0xCCA8},
                                           SuiteCase{"ECDHE-RSA-AES128-SHA", "rsa", false, 0xC013},
                                           SuiteCase{"ECDHE-RSA-AES256-SHA", "rsa", false, 0xC014},
                                           SuiteCase{"ECDHE-ECDSA-AES128-GCM-SHA256", "ecdsa", false, 0xC02B},
                                           SuiteCase{"ECDHE-ECDSA-AES256-GCM-SHA384", "ecdsa", false, 0xC02C},
                                           SuiteCase{"ECDHE-ECDSA-CHACHA20-POLY1305", "ecdsa", false, 0xCCA9},
                                           SuiteCase{"ECDHE-ECDSA-AES128-SHA", "ecdsa", false, 0xC009},
                                           SuiteCase{"ECDHE-ECDSA-AES256-SHA", "ecdsa", false, 0xC00A},
                                           SuiteCase{"AES128-GCM-SHA256", "rsa", false, 0x009C},
                                           SuiteCase{"AES256-GCM-SHA384", "rsa", false, 0x009D},
                                           SuiteCase{"AES128-SHA", "rsa", false, 0x002F},
                                           SuiteCase{"AES256-SHA", "rsa", false, 0x0035}),
                         [](const ::testing::TestParamInfo<SuiteCase>& info) {
                             // googletest takes only letters, digits and underscores in a test
                             // name, and names must be unique in the suite. "AES128-SHA" with
                             // "rsa" becomes "AES128_SHA_rsa".
                             std::string name =
                                 std::string(info.param.peerSuite) + "_" + info.param.certificate;
                             // The cast matters because isalnum is undefined for a negative char
                             // value.
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST_F(TlsSocketPeerTest, HelloRetryRequestForP256) {
    // The server takes no group but P-256. A TLS 1.3 server answers a hello that supports the
    // group but brings no key share for it with a HelloRetryRequest, and the client must then send
    // a second hello. The session must end up reporting this group.
    TlsPeer peer = TlsPeer::OpenSsl(Cert("rsa") + QStringList{"-tls1_3", "-groups", "P-256"});
    Connect(peer.port());
    ASSERT_TRUE(m_recorder->has("Connect")) << Events();
    EXPECT_EQ(m_socket->Session().ExchangeGroup, sr::tls::kGroupSecp256r1);
    ExchangeLines(peer);
}

TEST_F(TlsSocketPeerTest, KeyUpdateFromThePeerKeepsTheConnection) {
    TlsPeer peer = TlsPeer::OpenSsl(Cert("ecdsa") + QStringList{"-tls1_3"});
    Connect(peer.port());
    ASSERT_TRUE(m_recorder->has("Connect")) << Events();
    ExchangeLines(peer);
    // "K": the peer updates its keys and asks for ours to be updated too; both sides must carry on.
    const sr::tls::Bytes remoteBefore = m_socket->Session().RemoteTrafficSecret;
    // Both secrets are copied before the update, as the session's own are expected to change and
    // the comparison below needs the old values.
    const sr::tls::Bytes localBefore = m_socket->Session().LocalTrafficSecret;
    peer.Write("K\n");
    runFor(300); // a line of its own, or the peer takes it for data
    // Emptied so that the wait below can be met only by data that arrives after the update
    // command.
    m_recorder->received.clear();
    peer.Write("after the update\n");
    ASSERT_TRUE(runUntil([&] { return m_recorder->received.contains("after the update\n"); }, 5000))
        << Events();
    // The remote secret moves on with the peer's own update, the local one because the peer asked
    // for it. Checking both catches a socket that follows the peer but never answers the request.
    EXPECT_NE(m_socket->Session().RemoteTrafficSecret, remoteBefore);
    EXPECT_NE(m_socket->Session().LocalTrafficSecret, localBefore);
    // Sent under the new local keys; the peer can print the word only if it derived the same ones.
    ASSERT_TRUE(m_socket->SendArray(ByteArray{'n', 'e', 'w', 'k', 'e', 'y', 's', '\n'}));
    ASSERT_TRUE(runUntil([&] { return peer.Output().contains("newkeys"); }, 5000))
        << peer.Output().toStdString();
    EXPECT_FALSE(m_recorder->hasError()) << Events();
}

TEST_F(TlsSocketPeerTest, SecureRenegotiationRequestedByThePeer) {
    // Pinned to TLS 1.2 because TLS 1.3 has no renegotiation.
    TlsPeer peer = TlsPeer::OpenSsl(Cert("rsa") + QStringList{"-tls1_2"});
    Connect(peer.port());
    ASSERT_TRUE(m_recorder->has("Connect")) << Events();
    ExchangeLines(peer);
    // The Finished value of the first handshake, 12 bytes long in TLS 1.2. It depends on the
    // handshake's messages and secrets, so a different value after the "R" command shows that a
    // new handshake completed rather than the request being ignored.
    const sr::tls::Bytes firstFinished = m_socket->Session().LocalVerifyData;
    ASSERT_EQ(firstFinished.size(), 12u);
    peer.Write("R\n");
    m_recorder->received.clear();
    // Gives the command time to be read by itself, so that the next line is sent as data and not
    // joined to it.
    runFor(300);
    peer.Write("renegotiated\n");
    ASSERT_TRUE(runUntil([&] { return m_recorder->received.contains("renegotiated\n"); }, 5000)) << Events();
    EXPECT_NE(m_socket->Session().LocalVerifyData, firstFinished) << "a second handshake ran";
    EXPECT_FALSE(m_recorder->hasError()) << Events();
}

// One GnuTLS server set-up: the priority string fixes the protocol version, and version is what
// the session must then report.
struct GnuTlsCase {
    const char* priority;
    const char* certificate;
    int version;
};

class TlsSocketGnuTlsTest : public TlsSocketPeerTest, public ::testing::WithParamInterface<GnuTlsCase> {};

TEST_P(TlsSocketGnuTlsTest, EchoesWhatWasSent) {
    const GnuTlsCase& c = GetParam();
    TlsPeer peer =
        TlsPeer::GnuTls({"--priority", c.priority, "--x509certfile", P(QString(c.certificate) + ".crt"),
                         "--x509keyfile", P(QString(c.certificate) + ".key")});
    ASSERT_GT(peer.port(), 0);
    Connect(peer.port());
    ASSERT_TRUE(m_recorder->has("Connect")) << Events() << peer.Output().toStdString();
    EXPECT_EQ(m_socket->Session().ProtocolVersion, c.version);
    // The peer sends back what it receives, so one line covers encryption and decryption without
    // writing to the peer's input.
    ASSERT_TRUE(m_socket->SendArray(ByteArray{'e', 'c', 'h', 'o', '\n'}));
    ASSERT_TRUE(runUntil([&] { return m_recorder->received.contains("echo\n"); }, 5000)) << Events();
}

// Each priority string first removes all versions and then adds a single one, so a socket that
// negotiates anything else cannot connect.
INSTANTIATE_TEST_SUITE_P(
    GnuTlsServer, TlsSocketGnuTlsTest,
    ::testing::Values(GnuTlsCase{"NORMAL:-VERS-ALL:+VERS-TLS1.3", "rsa", sr::tls::kTls13},
                      GnuTlsCase{"NORMAL:-VERS-ALL:+VERS-TLS1.3", "ecdsa", sr::tls::kTls13},
                      GnuTlsCase{"NORMAL:-VERS-ALL:+VERS-TLS1.2", "rsa", sr::tls::kTls12},
                      GnuTlsCase{"NORMAL:-VERS-ALL:+VERS-TLS1.2", "ecdsa", sr::tls::kTls12}));

// One server set-up that must be refused, with the exact error text. In peerArgs a leading "@"
// marks a file of the certificate factory, because the table is built before the factory exists
// and cannot hold real paths.
struct RefusalCase {
    const char* name;
    QStringList peerArgs;
    const char* host;
    const char* text;
};

class TlsSocketRefusalTest : public TlsSocketPeerTest, public ::testing::WithParamInterface<RefusalCase> {};

// A server that fails validation gets no OnConnect, only OnError with the reason, and no data is sent.
TEST_P(TlsSocketRefusalTest, RefusedWithItsText) {
    const RefusalCase& c = GetParam();
    QStringList args;
    // Resolves the marks now that the certificates exist: "@rsa.crt" becomes the path of rsa.crt,
    // while "-cert" passes through unchanged.
    for (const QString& a : c.peerArgs)
        args += a.startsWith("@") ? P(a.mid(1)) : a;
    TlsPeer peer = TlsPeer::OpenSsl(args);
    ASSERT_GT(peer.port(), 0);
    Connect(peer.port(), QString::fromLatin1(c.host));
    EXPECT_FALSE(m_recorder->has("Connect")) << Events();
    // The event string carries the error code, so this tells a refusal by the TLS socket from
    // another kind of error. The description and source below then pin the reason and the place it
    // came from.
    ASSERT_TRUE(m_recorder->has("Error(" + std::to_string(kTlsSocketError) + ",1)")) << Events();
    EXPECT_EQ(m_recorder->lastError.Description.toStdString(), c.text);
    EXPECT_EQ(m_recorder->lastError.Source.toStdString(),
              "cTlsSocket::pvPkiCertValidate (online/socket/tls_socket.cpp)");
}

// UnknownRoot and UnknownIssuer serve the same leaf and differ only in what is sent behind it.
// With otherca.crt the chain ends in a root that is not trusted; without it the issuer cannot be
// found and the chain stays incomplete. WrongHost asks for an address, which the DNS names of the
// "rsa" leaf do not cover.
INSTANTIATE_TEST_SUITE_P(
    Validation, TlsSocketRefusalTest,
    ::testing::Values(
        RefusalCase{"WrongHost",
                    {"-cert", "@rsa.crt", "-key", "@rsa.key"},
                    "127.0.0.1",
                    "No certificate subject name matches target host name"},
        RefusalCase{"ExpiredLeaf",
                    {"-cert", "@expired.crt", "-key", "@expired.key"},
                    "localhost",
                    "The certificate has expired"},
        RefusalCase{"UnknownRoot",
                    {"-cert", "@stranger.crt", "-key", "@stranger.key", "-cert_chain", "@otherca.crt"},
                    "localhost",
                    "The certificate or certificate chain is based on an untrusted root"},
        RefusalCase{"UnknownIssuer",
                    {"-cert", "@stranger.crt", "-key", "@stranger.key"},
                    "localhost",
                    "The certificate chain is not complete"},
        RefusalCase{"NotForServers",
                    {"-cert", "@clientonly.crt", "-key", "@clientonly.key"},
                    "localhost",
                    "The certificate is not valid for the requested usage"},
        // The server signs with a key of its own and sends a genuine certificate for the host behind it: the
        // genuine one proves nothing, as its key did not sign the handshake.
        RefusalCase{"GenuineCertificateBehindTheSigningOne",
                    {"-cert", "@attacker.crt", "-key", "@attacker.key", "-cert_chain", "@rsa.crt"},
                    "localhost",
                    "No certificate subject name matches target host name"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(TlsSocketPeerTest, WildcardNameOverStartTlsOnAPlainConnection) {
    TlsPeer peer = TlsPeer::OpenSsl(Cert("rsa") + QStringList{"-tls1_3"});
    // The "rsa" leaf holds *.wild.test, and a wildcard stands for exactly one label: "jingles"
    // fits, "a.jingles" is two and must be refused.
    for (const auto& [host, accepted] :
         {std::pair{"jingles.wild.test", true}, std::pair{"a.jingles.wild.test", false}}) {
        SCOPED_TRACE(host);
        auto socket = std::make_shared<cTlsSocket>();
        TlsRecorder recorder(socket.get());
        socket->SetEventHandler(&recorder);
        ASSERT_TRUE(socket->ImportPemRootCaCertStore(P("ca.crt")));
        ASSERT_TRUE(socket->Create());
        bool started = false;
        const char* const name = host; // a lambda cannot capture a structured binding under clang
        // The connect event fires twice on success, first for the plain connection and again once
        // TLS is up. The flag keeps the second one from starting TLS again.
        recorder.onConnect = [&] {
            if (!started) {
                started = true;
                EXPECT_TRUE(socket->StartTls(QString::fromLatin1(name),
                                             kTlsFeatureTls13 | kTlsFeatureNoRevocationCheck));
            }
        };
        ASSERT_TRUE(socket->Connect(QStringLiteral("127.0.0.1"), peer.port(), false));
        // Two events settle either outcome: "Connect" twice when accepted, "Connect" and then an
        // error when refused. The short run after it lets late events arrive before they are
        // counted.
        ASSERT_TRUE(runUntil([&] { return recorder.events.size() >= 2 || recorder.hasError(); }, 10000));
        runFor(100);
        EXPECT_EQ(recorder.has("Error(" + std::to_string(kTlsSocketError) + ",1)"), !accepted);
        EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), "Connect"), accepted ? 2 : 1);
    }
}

// Asked for a client certificate, the socket offers the request to its owner once and, given none, answers
// with an empty certificate list; the peer that only asks (does not insist) then serves the connection.
TEST_F(TlsSocketPeerTest, CertificateRequestWithoutAClientCertificate) {
    for (const char* version : {"-tls1_3", "-tls1_2"}) {
        SCOPED_TRACE(version);
        TlsPeer peer = TlsPeer::OpenSsl(Cert("rsa") + QStringList{version, "-verify", "1"});
        // Connect installs a new recorder, so the request count starts afresh for each version and
        // must be exactly one.
        Connect(peer.port());
        ASSERT_TRUE(m_recorder->has("Connect")) << Events();
        EXPECT_EQ(m_recorder->certificateRequests, 1);
        ExchangeLines(peer);
    }
}

TEST_F(TlsSocketPeerTest, PostHandshakeCertificateRequestIsAnswered) {
    TlsPeer peer = TlsPeer::OpenSsl(Cert("rsa") + QStringList{"-tls1_3", "-verify", "1"});
    Connect(peer.port());
    ASSERT_TRUE(m_recorder->has("Connect")) << Events();
    ExchangeLines(peer);
    // The -verify option already makes the server ask during the handshake, so the count is
    // compared with its value at this point and not with zero.
    const int before = m_recorder->certificateRequests;
    peer.Write("c\n"); // the peer asks for a certificate after the handshake
    ASSERT_TRUE(runUntil([&] { return m_recorder->certificateRequests > before; }, 5000)) << Events();
    runFor(200);
    m_recorder->received.clear();
    peer.Write("still here\n");
    // A line that still arrives shows that the peer accepted the answer and that both sides stayed
    // in step.
    ASSERT_TRUE(runUntil([&] { return m_recorder->received.contains("still here\n"); }, 5000)) << Events();
    EXPECT_FALSE(m_recorder->hasError()) << Events();
}

TEST_F(TlsSocketPeerTest, PartialReadsThenPoliteShutdown) {
    TlsPeer peer = TlsPeer::OpenSsl(Cert("ecdsa"));
    Connect(peer.port());
    ASSERT_TRUE(m_recorder->has("Connect")) << Events();
    // Must be off before the peer writes; otherwise the recorder would drain the data and nothing
    // would be left to read in parts.
    m_recorder->readOnReceive = false;
    peer.Write("0123456789abcdefghijklmn\n"); // 25 bytes
    ASSERT_TRUE(runUntil([&] { return m_socket->AvailableBytes() == 25; }, 5000)) << Events();
    char part[10];
    // Reading 10 of the 25 bytes leaves 15 decrypted bytes waiting: the 14 letters and the
    // newline, which ReceiveArray then returns whole.
    EXPECT_EQ(m_socket->Receive(part, 10), 10);
    EXPECT_EQ(std::string(part, 10), "0123456789");
    EXPECT_EQ(m_socket->AvailableBytes(), 15);
    ByteArray rest;
    ASSERT_TRUE(m_socket->ReceiveArray(rest));
    EXPECT_EQ(std::string(rest.begin(), rest.end()), "abcdefghijklmn\n");
    // An empty send is no error and reports 0 bytes.
    EXPECT_EQ(m_socket->Send(part, 0), 0);

    m_socket->Close_(); // close_notify: the session is done, the transport stays until the peer closes
    EXPECT_TRUE(m_socket->IsClosed());
    EXPECT_FALSE(m_socket->Socket()->IsClosed());
    EXPECT_FALSE(m_socket->StartTls()) << "a session in shutdown cannot start again";
    EXPECT_FALSE(m_socket->SendArray(ByteArray{'x'})) << "nothing goes after close_notify";
    // The refused send leaves its own description with the recorder, while the check at the end
    // makes sure that an orderly shutdown is never reported as a TLS socket error.
    EXPECT_EQ(m_recorder->lastError.Description.toStdString(), "Connection shut down");
    ASSERT_TRUE(runUntil([&] { return m_recorder->has("Close"); }, 5000)) << Events();
    EXPECT_FALSE(m_recorder->has("Error(" + std::to_string(kTlsSocketError) + ",1)")) << Events();
}

// Only when the owner hands one over does the socket send a client certificate; the peer here insists on one.
TEST_F(TlsSocketPeerTest, ClientCertificateFromTheOwnerSatisfiesAPeerThatRequiresOne) {
    // The owner hands over raw DER, so the certificate and key are converted first. This leaf is
    // the one limited to client use, which suits the role it plays here.
    const QString der = P("clientonly.crt.der"), keyDer = P("clientonly.key.der");
    ASSERT_TRUE(RunTool("openssl", {"x509", "-in", P("clientonly.crt"), "-outform", "DER", "-out", der}));
    ASSERT_TRUE(RunTool("openssl", {"pkey", "-in", P("clientonly.key"), "-outform", "DER", "-out", keyDer}));
    auto read = [](const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray b = f.readAll();
        return sr::tls::Bytes(b.begin(), b.end());
    };
    class Supplier : public TlsRecorder {
    public:
        using TlsRecorder::TlsRecorder;
        cTlsSocket* socket = nullptr;
        sr::tls::Bytes cert, key;
        // The base is called first so that the recorder still counts the request. Certificate and
        // key go into the socket before confirmed is set, since the handshake continues with them
        // after this returns.
        void OnCertificate(sr::tls::TlsCollection& issuers, bool& confirmed) override {
            TlsRecorder::OnCertificate(issuers, confirmed);
            sr::tls::TlsCollection certs, keys;
            certs.Add(cert);
            keys.Add(key);
            socket->SetLocalCertificates(certs);
            socket->SetLocalPrivateKey(keys);
            confirmed = true;
        }
    };
    for (const char* version : {"-tls1_3", "-tls1_2"}) {
        SCOPED_TRACE(version);
        // -Verify demands a certificate where -verify only asks, and -verify_return_error ends the
        // handshake if it does not validate against the CA given. A connection therefore proves
        // that the certificate was sent and accepted.
        TlsPeer peer =
            TlsPeer::OpenSsl(Cert("rsa") + QStringList{version, "-Verify", "1", "-verify_return_error",
                                                       "-CAfile", P("ca.crt")});
        // Set up by hand because the Connect helper would install a plain recorder, which supplies
        // no certificate.
        m_socket = std::make_shared<cTlsSocket>();
        auto supplier = std::make_unique<Supplier>(m_socket.get());
        supplier->socket = m_socket.get();
        supplier->cert = read(der);
        supplier->key = read(keyDer);
        m_socket->SetEventHandler(supplier.get());
        ASSERT_TRUE(m_socket->ImportPemRootCaCertStore(P("ca.crt")));
        ASSERT_TRUE(m_socket->Create());
        ASSERT_TRUE(m_socket->Connect("localhost", peer.port(), true, kTlsFeatureNoRevocationCheck));
        // Moving the unique_ptr leaves the object where it is, so the handler pointer held by the
        // socket stays valid. From here Events and ExchangeLines work on the supplier.
        m_recorder = std::move(supplier);
        ASSERT_TRUE(runUntil([&] { return m_recorder->has("Connect") || m_recorder->hasError(); }, 10000));
        ASSERT_TRUE(m_recorder->has("Connect")) << Events();
        EXPECT_EQ(m_recorder->certificateRequests, 1);
        ExchangeLines(peer);
        EXPECT_FALSE(m_recorder->hasError()) << Events();
    }
}

TEST_F(TlsSocketPeerTest, AlpnNameTheServerChose) {
    TlsPeer peer = TlsPeer::OpenSsl(Cert("ecdsa") + QStringList{"-alpn", "http/1.1"});
    m_socket = std::make_shared<cTlsSocket>();
    m_recorder = std::make_unique<TlsRecorder>(m_socket.get());
    m_socket->SetEventHandler(m_recorder.get());
    ASSERT_TRUE(m_socket->ImportPemRootCaCertStore(P("ca.crt")));
    ASSERT_TRUE(m_socket->Create());
    // The socket offers two protocols separated by "|", and the server knows only the second. The
    // result must be the server's choice, not the first name offered.
    ASSERT_TRUE(m_socket->Connect("localhost", peer.port(), true, kTlsFeatureNoRevocationCheck, nullptr,
                                  "h2|http/1.1"));
    ASSERT_TRUE(runUntil([&] { return m_recorder->has("Connect") || m_recorder->hasError(); }, 10000));
    EXPECT_EQ(m_socket->AlpnNegotiated(), QStringLiteral("http/1.1")) << Events();
}

TEST_F(TlsSocketPeerTest, RevocationCheckWithoutAStapledAnswerIsUnknown) {
    TlsPeer peer = TlsPeer::OpenSsl(Cert("rsa") + QStringList{"-tls1_3"});
    // The last argument leaves revocation checking on, and the server is given no answer to
    // staple. The same leaf connects in other tests, so the missing answer alone causes the
    // refusal.
    Connect(peer.port(), QStringLiteral("localhost"), 0, true);
    EXPECT_FALSE(m_recorder->has("Connect")) << Events();
    EXPECT_EQ(m_recorder->lastError.Description.toStdString(),
              "The revocation status of the certificate or one of the certificates in the certificate chain "
              "is unknown");
}

// With revocation checking on, the answer the server staples decides, in both versions.
TEST_F(TlsSocketPeerTest, StapledRevocationAnswerDecides) {
    for (const char* version : {"-tls1_3", "-tls1_2"}) {
        for (const bool revoked : {false, true}) {
            // Both leaves come from the trusted root and name localhost, so within a version only
            // the stapled status separates the two outcomes.
            const QString leaf = revoked ? "revoked" : "rsa";
            SCOPED_TRACE(std::string(version) + (revoked ? " revoked" : " good"));
            TlsPeer peer =
                TlsPeer::OpenSsl(Cert(leaf) + QStringList{version, "-status_file", P(leaf + ".ocsp.der")});
            Connect(peer.port(), QStringLiteral("localhost"), 0, true);
            EXPECT_EQ(m_recorder->has("Connect"), !revoked) << Events();
            if (revoked) {
                EXPECT_EQ(
                    m_recorder->lastError.Description.toStdString(),
                    "Trust for this certificate or one of the certificates in the certificate chain has been "
                    "revoked");
            }
        }
    }
}

// A peer that is no TLS server, or goes away halfway, ends the attempt with OnError before OnClose.
TEST_F(TlsSocketPeerTest, APeerThatIsNoTlsServerIsAnError) {
    // Hex bytes for the peer to send before it closes, with the text expected. The first reply
    // must fail on its record type, the second on the connection ending in the middle of the
    // handshake.
    const std::pair<const char*, const char*> cases[] = {
        {"485454502f312e3120323030204f4b0d0a0d0a", "Unexpected record type (72). Unexpected message."},
        {"1603030050020000", "Connection closed by the server during the TLS handshake"},
    };
    for (const auto& [bytes, text] : cases) {
        SCOPED_TRACE(bytes);
        PyPeer peer({"read-send-close", bytes});
        Connect(peer.port());
        ASSERT_TRUE(runUntil([&] { return m_recorder->has("Close") || m_recorder->hasError(); }, 5000))
            << Events();
        // Leaves time for the close to follow the error, so that their order can be compared. If
        // no close comes, the search yields the end of the list and the error still counts as
        // earlier.
        runFor(50);
        EXPECT_FALSE(m_recorder->has("Connect"));
        ASSERT_TRUE(m_recorder->hasError()) << Events();
        // Whatever the transport says after it (a reset), the failure comes first.
        EXPECT_LT(std::find_if(m_recorder->events.begin(), m_recorder->events.end(),
                               [](const std::string& e) { return e.rfind("Error", 0) == 0; }),
                  std::find(m_recorder->events.begin(), m_recorder->events.end(), "Close"));
        // The first error is checked, as a later one from the transport would have replaced the
        // last.
        EXPECT_EQ(m_recorder->firstError.Description.toStdString(), text);
    }
}

// A relay rewrites the server's TLS 1.2 key-exchange signature with the long form of its DER length: the
// same r and s, but not their DER encoding, which is the only one a signature may take. Passed on unchanged,
// the same server connects.
TEST_F(TlsSocketPeerTest, KeyExchangeSignatureOnlyInItsDerForm) {
    // An ECDSA suite, because its signature is a DER structure holding r and s; an RSA signature
    // has no such lengths to rewrite.
    const QString suite = QStringLiteral("ECDHE-ECDSA-AES128-GCM-SHA256");
    if (!OpenSslOffersSuite(suite))
        GTEST_SKIP() << OpenSslVersion().toStdString() << " offers no " << suite.toStdString();
    TlsPeer server = TlsPeer::OpenSsl(Cert("ecdsa") + QStringList{"-tls1_2", "-cipher", suite});
    ASSERT_GT(server.port(), 0) << server.Output().toStdString();
    // The unchanged pass runs first as a control: it shows that the relay itself does not break
    // the handshake, so the second failure comes from the rewritten length.
    for (const char* mode : {"pass", "long-length"}) {
        SCOPED_TRACE(mode);
        const bool rewritten = std::string(mode) != "pass";
        PyPeer relay({QString::number(server.port()), QString::fromLatin1(mode)},
                     QStringLiteral("signature_rewriter.py"));
        ASSERT_GT(relay.port(), 0);
        // Connects to the relay's port, not the server's, and allows only TLS 1.2, the version
        // whose key-exchange message the relay rewrites.
        Connect(relay.port(), QStringLiteral("localhost"), kTlsFeatureTls12);
        EXPECT_EQ(m_recorder->has("Connect"), !rewritten) << Events();
        if (rewritten) {
            ASSERT_TRUE(m_recorder->hasError()) << Events();
            EXPECT_EQ(m_recorder->lastError.Description.toStdString(),
                      "Invalid certificate signature. Handshake failure.");
        }
    }
}

TEST_F(TlsSocketPeerTest, HandshakeFailureFromThePeerIsAnError) {
    // A server that speaks only TLS 1.2 to a client that allows only 1.3 ends the handshake with an alert.
    TlsPeer peer = TlsPeer::OpenSsl(Cert("rsa") + QStringList{"-tls1_2"});
    Connect(peer.port(), QStringLiteral("localhost"), kTlsFeatureTls13);
    EXPECT_FALSE(m_recorder->has("Connect")) << Events();
    ASSERT_TRUE(m_recorder->hasError()) << Events();
    EXPECT_TRUE(m_socket->IsClosed());
    // Only the presence of a description is required; its wording is left open.
    EXPECT_FALSE(m_recorder->lastError.Description.isEmpty());
}

} // namespace

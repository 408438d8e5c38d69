// The TLS socket's blocking calls against a Python TLS peer on 127.0.0.1 (servers/tls_peer.py): each call
// must end on its own event, on the session's end or on its time limit, and say which through LastError.
#include "tls_peer_support.h"

#include "tls/tls_engine.h"

#include <cstring>

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace sr::online;
using namespace sr::online::test;

namespace {

ByteArray Bytes(const char* text) {
    return ByteArray(text, text + std::strlen(text));
}
std::string Text(const ByteArray& b) {
    return std::string(b.begin(), b.end());
}

class TlsSocketSyncTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ensureApp();
        s_certs = new CertFactory;
        ASSERT_TRUE(s_certs->MakeCa("ca", "Stingrack Test Root"));
        ASSERT_TRUE(s_certs->MakeLeaf("leaf", "ca", "ec", "DNS:localhost"));
    }
    static void TearDownTestSuite() {
        delete s_certs;
        s_certs = nullptr;
    }
    static QString P(const QString& name) { return s_certs->path(name); }
    static PyPeer Peer(const QStringList& modeArgs) {
        return PyPeer(QStringList{P("leaf.crt"), P("leaf.key")} + modeArgs, QStringLiteral("tls_peer.py"));
    }

    // A socket trusting the test root, connected by SyncConnect with TLS.
    void SyncConnect(int port) {
        m_socket = std::make_shared<cTlsSocket>();
        ASSERT_TRUE(m_socket->ImportPemRootCaCertStore(P("ca.crt")));
        ASSERT_TRUE(m_socket->Create());
        ASSERT_TRUE(m_socket->SyncConnect(QStringLiteral("localhost"), port, 30000, true,
                                          kTlsFeatureNoRevocationCheck))
            << m_socket->LastError().Description.toStdString();
        ASSERT_TRUE(sr::tls::TlsStateReady(m_socket->Session()));
    }

    static CertFactory* s_certs;
    std::shared_ptr<cTlsSocket> m_socket;
};

CertFactory* TlsSocketSyncTest::s_certs = nullptr;

TEST_F(TlsSocketSyncTest, ReceiveCollectsChunksUpToTheNeededLengthThenSendAndEcho) {
    PyPeer peer = Peer({"split", "61626364", "65666768696a"}); // 4 bytes, a pause, 6 bytes
    ASSERT_GT(peer.port(), 0);
    SyncConnect(peer.port());
    ByteArray buffer;
    ASSERT_TRUE(m_socket->SyncReceiveArray(buffer, 10, 20000))
        << m_socket->LastError().Description.toStdString();
    EXPECT_EQ(Text(buffer), "abcdefghij");

    ASSERT_TRUE(m_socket->SyncSendText(QStringLiteral("ping äö\n"), 20000));
    EXPECT_EQ(m_socket->SyncReceiveText(8, 20000), QStringLiteral("ping äö\n"));
    // Need 0: the first pass that yields a byte ends the call.
    ASSERT_TRUE(m_socket->SyncSendArray(Bytes("x"), 20000));
    ASSERT_TRUE(m_socket->SyncReceiveArray(buffer, 0, 20000));
    EXPECT_EQ(Text(buffer), "x");
}

TEST_F(TlsSocketSyncTest, SilentPeerTimesOutWithTheDefaultLimit) {
    PyPeer peer = Peer({"silent"});
    SyncConnect(peer.port());
    QElapsedTimer clock;
    clock.start();
    ByteArray buffer;
    EXPECT_FALSE(m_socket->SyncReceiveArray(buffer, 0, 0)); // 0: the default of five seconds
    EXPECT_GE(clock.elapsed(), 4990);
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_EQ(m_socket->LastError().Number, kErrTimeout);
    EXPECT_TRUE(buffer.empty());
    // A text receive with need 0 returns after its first pass, even an empty one.
    clock.restart();
    EXPECT_EQ(m_socket->SyncReceiveText(0, 20000), QString());
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST_F(TlsSocketSyncTest, WaitForEventAnswersAnEarlierEventAtOnceAndClearsEveryBit) {
    PyPeer peer = Peer({"echo"});
    SyncConnect(peer.port());
    ASSERT_TRUE(m_socket->SendArray(Bytes("hello")));
    ASSERT_TRUE(
        runUntil([&] { return m_socket->AvailableBytes() > 0; }, 20000)); // OnReceive raised meanwhile
    QElapsedTimer clock;
    clock.start();
    // No new data comes: only the event raised before can end this wait with true.
    EXPECT_TRUE(m_socket->SyncWaitForEvent(20000, kFdRead));
    EXPECT_LT(clock.elapsed(), 10000);
    clock.restart();
    // The write bit from the send went with it: a wait for it now runs out.
    EXPECT_FALSE(m_socket->SyncWaitForEvent(300, kFdWrite));
    EXPECT_GE(clock.elapsed(), 290);
    EXPECT_EQ(m_socket->LastError().Number, kErrTimeout);
}

TEST_F(TlsSocketSyncTest, PeerCloseEndsTheWaitBeforeItsLimit) {
    PyPeer peer = Peer({"close"});
    SyncConnect(peer.port());
    QElapsedTimer clock;
    clock.start();
    ByteArray buffer;
    EXPECT_FALSE(m_socket->SyncReceiveArray(buffer, 10, 60000));
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_TRUE(m_socket->IsClosed());
}

TEST_F(TlsSocketSyncTest, UntrustedServerFailsTheConnectWithTheCertificateError) {
    PyPeer peer = Peer({"echo"});
    auto socket = std::make_shared<cTlsSocket>();
    ASSERT_TRUE(socket->Create());
    // Trusts the system's roots only, which never signed the test certificate.
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(socket->SyncConnect(QStringLiteral("localhost"), peer.port(), 60000, true,
                                     kTlsFeatureNoRevocationCheck));
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_EQ(socket->LastError().Number, kTlsSocketError);
    EXPECT_FALSE(socket->LastError().Description.isEmpty());
}

TEST_F(TlsSocketSyncTest, StartTlsAfterAPlainExchangeThenPlainAgainOnTheSameObject) {
    PyPeer tlsPeer = Peer({"starttls"});
    m_socket = std::make_shared<cTlsSocket>();
    ASSERT_TRUE(m_socket->ImportPemRootCaCertStore(P("ca.crt")));
    ASSERT_TRUE(m_socket->Create());
    ASSERT_TRUE(m_socket->SyncConnect(QStringLiteral("127.0.0.1"), tlsPeer.port(), 20000, false));
    EXPECT_FALSE(m_socket->UseTls());
    ASSERT_TRUE(m_socket->SyncSendText(QStringLiteral("STARTTLS\n"), 20000));
    EXPECT_EQ(m_socket->SyncReceiveText(3, 20000), QStringLiteral("OK\n"));
    ASSERT_TRUE(m_socket->SyncStartTls(QStringLiteral("localhost"), kTlsFeatureNoRevocationCheck, 20000))
        << m_socket->LastError().Description.toStdString();
    EXPECT_TRUE(m_socket->UseTls());
    ASSERT_TRUE(m_socket->SyncSendText(QStringLiteral("secret\n"), 20000));
    EXPECT_EQ(m_socket->SyncReceiveText(7, 20000), QStringLiteral("secret\n"));

    // The same object, plain this time, against a plain echo peer.
    PyPeer plainPeer({"echo"});
    m_socket->Close_();
    ASSERT_TRUE(m_socket->Create());
    ASSERT_TRUE(m_socket->SyncConnect(QStringLiteral("127.0.0.1"), plainPeer.port(), 20000, false));
    EXPECT_FALSE(m_socket->UseTls());
    ASSERT_TRUE(m_socket->SyncSendText(QStringLiteral("clear\n"), 20000));
    EXPECT_EQ(m_socket->SyncReceiveText(6, 20000), QStringLiteral("clear\n"));
}

TEST(TlsSocketSyncPlain, EmptySendIsDoneWithoutASession) {
    cTlsSocket socket;
    EXPECT_TRUE(socket.SyncSendArray(ByteArray{}));
    EXPECT_TRUE(socket.SyncSendText(QString()));
}

} // namespace

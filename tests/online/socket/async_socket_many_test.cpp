// Many sockets at once on one thread: 200 connections each echo 1 MB through a local peer, every byte
// in its place, and nothing is left open afterwards.
#include "socket_test_support.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>

using namespace sr::online;
using namespace sr::online::test;

namespace {

// Runs the connections side by side, with an EchoClient as the event handler of its own socket.
// Connect and send events call pump, which writes until the socket takes no more, while receive
// events check the echo against a computed pattern, so no copy of the data is kept. The test
// starts the clients before it turns the loop, waits until they have succeeded or failed, and
// destroys them before it looks for what is still open. Everything runs on one thread, so the
// counters need no locks.
constexpr int kConnections = 200;
constexpr std::size_t kBytes = 1 << 20;

// The connection number shifts the pattern, so mixed-up connections show. Since pos * 31 repeats
// every 256 bytes, pos >> 12 shifts it again every 4096, so that a misplaced block shows too. For
// connection 1, position 0 gives 7 and position 4096 gives 126976 + 7 + 1, whose low byte is 8.
std::uint8_t patternByte(int conn, std::size_t pos) {
    return static_cast<std::uint8_t>(pos * 31 + static_cast<std::size_t>(conn) * 7 + (pos >> 12));
}

class EchoClient : public AsyncSocketEvents {
public:
    // The socket is given this object's address before it connects, so the object must stay where
    // it is. The test therefore holds the clients through unique_ptr.
    EchoClient(int index, int port) : m_index(index), m_socket(std::make_shared<cAsyncSocket>()) {
        m_socket->SetEvents(this);
        m_ok = m_socket->Connect(QStringLiteral("127.0.0.1"), port);
    }
    bool started() const { return m_ok; }
    // Failure counts as finished, so that a broken connection ends the wait early instead of using
    // up the full time limit.
    bool finished() const { return m_done || m_error != 0 || m_mismatch; }
    // Finishing takes at least kBytes, but being correct takes exactly that many, so surplus bytes
    // fail the test.
    bool correct() const { return m_done && m_error == 0 && !m_mismatch && m_received == kBytes; }
    std::int32_t error() const { return m_error; }
    bool closed() const { return m_socket->IsClosed(); }

    void OnConnect() override { pump(); }
    void OnSend() override { pump(); }
    void OnReceive() override {
        ByteArray part;
        if (!m_socket->ReceiveArray(part)) {
            m_error = m_socket->LastError().Number;
            return;
        }
        // m_received is both the count and the position in the stream, so the check holds however
        // the echo is cut into pieces.
        for (std::uint8_t b : part)
            if (b != patternByte(m_index, m_received++))
                m_mismatch = true;
        if (m_received >= kBytes) {
            m_done = true;
            m_socket->Close_();
        }
    }
    void OnError(std::int32_t code, std::int32_t) override { m_error = code; }

private:
    // The chunk is built again from m_sent on each round, so a partial send needs no leftover
    // buffer. If 40000 of 65536 bytes are taken, the next chunk starts at position 40000.
    void pump() {
        std::uint8_t chunk[65536];
        while (m_sent < kBytes) {
            const std::size_t n = std::min(sizeof chunk, kBytes - m_sent);
            for (std::size_t k = 0; k < n; ++k)
                chunk[k] = patternByte(m_index, m_sent + k);
            const std::int32_t r = m_socket->Send(chunk, static_cast<std::int32_t>(n));
            if (r < 0) {
                // A failed send with an event pending just means that there is no room. Without
                // one the failure is real and ends this client.
                if (!m_socket->HasPendingEvent())
                    m_error = m_socket->LastError().Number;
                return; // OnSend comes when there is room again
            }
            m_sent += static_cast<std::size_t>(r);
        }
    }

    int m_index;
    std::shared_ptr<cAsyncSocket> m_socket;
    bool m_ok = false;
    bool m_done = false;
    bool m_mismatch = false;
    std::int32_t m_error = 0;
    std::size_t m_sent = 0;
    std::size_t m_received = 0;
};

int openDescriptors() {
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

// Connections to the port that `ss -tn` still shows in a state other than TIME-WAIT.
int openConnectionsTo(int port) {
    QProcess ss;
    ss.start(QStringLiteral("ss"), {QStringLiteral("-tn")});
    // Returning -1 keeps a failed query apart from a count of zero, so the caller's wait goes on.
    if (!ss.waitForFinished(5000))
        return -1;
    int open = 0;
    // The space at the end keeps port 1234 from matching 12345. The loop adds a space to the line
    // as well, for an address that stands at its very end.
    const QString needle = QStringLiteral("127.0.0.1:%1 ").arg(port);
    for (const QString& line : QString::fromUtf8(ss.readAllStandardOutput()).split(QLatin1Char('\n')))
        if ((line + QLatin1Char(' ')).contains(needle) && !line.startsWith(QLatin1String("TIME-WAIT")))
            ++open;
    return open;
}

TEST(AsyncSocketMany, TwoHundredConnectionsEchoAMegabyteEach) {
    ensureApp();
    PyPeer peer({"echo"});
    ASSERT_GT(peer.port(), 0);
    const int before = openDescriptors();
    {
        // The inner block destroys the clients and their sockets before the checks below it.
        std::vector<std::unique_ptr<EchoClient>> clients;
        for (int i = 0; i < kConnections; ++i) {
            clients.push_back(std::make_unique<EchoClient>(i, peer.port()));
            ASSERT_TRUE(clients.back()->started()) << i;
        }
        const bool allFinished = runUntil(
            [&] {
                return std::all_of(clients.begin(), clients.end(),
                                   [](const auto& c) { return c->finished(); });
            },
            120000);
        ASSERT_TRUE(allFinished);
        int correct = 0;
        for (const auto& c : clients) {
            correct += c->correct() ? 1 : 0;
            EXPECT_EQ(c->error(), 0);
            EXPECT_TRUE(c->closed());
        }
        EXPECT_EQ(correct, kConnections);
    }
    EXPECT_EQ(openDescriptors(), before);
    // The closing handshake can still be running when the clients are gone, so the count is polled
    // for up to ten seconds.
    EXPECT_TRUE(runUntil([&] { return openConnectionsTo(peer.port()) == 0; }, 10000))
        << openConnectionsTo(peer.port());
}

} // namespace

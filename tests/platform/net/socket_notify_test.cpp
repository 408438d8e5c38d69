// Readiness reaches the window as the Windows layer posts it: once per condition, re-armed by the
// call that consumes it, a close only after the data, a connect with its error word.
#include "loopback.h"
#include "platform/net/net_errors.h"
#include "platform/net/winsock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

using namespace sr::net;
using namespace sr::net::test;
namespace ws = sr::net::winsock;

namespace {

constexpr std::uint32_t kMsg = WM_USER + 10;

// The low 16 bits of lParam hold the event and the next 16 hold the error. A refused connect
// carries 10061, or 0x274D, in the upper half. Comparing the whole lParam with a bare FD_ value,
// as many tests here do, therefore also checks that the error is zero.
std::int32_t eventOf(const WindowMessage& m) {
    return static_cast<std::int32_t>(m.lParam & 0xFFFF);
}
std::int32_t errorOf(const WindowMessage& m) {
    return static_cast<std::int32_t>((m.lParam >> 16) & 0xFFFF);
}

class SocketNotify : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no message is carried from one test to the
    // next.
    NotifyWindow window;

    // A client selected to the window and connected to the listener; returns the server side.
    int connectClient(SOCKET& client, Listener& listener) {
        client = ws::socket(kAfInet, kSockStream, 0);
        // The checks in this helper are EXPECT, not ASSERT, because a fatal GoogleTest assertion
        // needs a function that returns void, and this one returns the server's descriptor.
        EXPECT_NE(client, INVALID_SOCKET);
        EXPECT_EQ(ws::WSAAsyncSelect(client, &window, kMsg, FD_ALL_EVENTS), 0);
        // The socket was selected to the window first, so connect does not wait: it fails with
        // WSAEWOULDBLOCK and the outcome comes as a message.
        EXPECT_EQ(ws::connect(client, loopbackAddress(listener.port)), SOCKET_ERROR);
        EXPECT_EQ(ws::WSAGetLastError(), WSAEWOULDBLOCK);
        WindowMessage m;
        // Both notices are taken off the queue here, so a test that calls this helper starts with
        // an empty queue and can count what comes next.
        EXPECT_TRUE(nextMessage(window, m, kMsg, kMsg));
        EXPECT_EQ(m.lParam, FD_CONNECT);
        EXPECT_TRUE(nextMessage(window, m, kMsg, kMsg));
        EXPECT_EQ(m.lParam, FD_WRITE);
        // The kernel completes the handshake from the listen backlog, which is why the connect
        // notice can arrive before this accept.
        return listener.accept();
    }
};

TEST_F(SocketNotify, ConnectPostsConnectThenWrite) {
    Listener listener;
    SOCKET client;
    int server = connectClient(client, listener);
    ASSERT_GE(server, 0);
    EXPECT_TRUE(nothingQueued(window, kMsg, kMsg));
    ::close(server);
    ws::closesocket(client);
}

TEST_F(SocketNotify, RefusedConnectPostsOnlyTheConnectError) {
    Listener bound(false); // bound but not listening: connections are refused
    SOCKET client = ws::socket(kAfInet, kSockStream, 0);
    ws::WSAAsyncSelect(client, &window, kMsg, FD_ALL_EVENTS);
    // The call itself still says WSAEWOULDBLOCK; the refusal shows only in the error word of the
    // message.
    EXPECT_EQ(ws::connect(client, loopbackAddress(bound.port)), SOCKET_ERROR);
    EXPECT_EQ(ws::WSAGetLastError(), WSAEWOULDBLOCK);
    WindowMessage m;
    ASSERT_TRUE(nextMessage(window, m, kMsg, kMsg));
    EXPECT_EQ(m.wParam, client);
    EXPECT_EQ(eventOf(m), FD_CONNECT);
    EXPECT_EQ(errorOf(m), WSAECONNREFUSED);
    // A failed connect must not be followed by the FD_WRITE that a successful one brings.
    EXPECT_TRUE(nothingQueued(window, kMsg, kMsg));
    ws::closesocket(client);
}

TEST_F(SocketNotify, ReadIsPostedOnceAndReArmedByReceive) {
    Listener listener;
    SOCKET client;
    int server = connectClient(client, listener);
    ASSERT_EQ(::send(server, "0123456789", 10, 0), 10);
    WindowMessage m;
    ASSERT_TRUE(nextMessage(window, m, kMsg, kMsg));
    EXPECT_EQ(m.lParam, FD_READ);
    EXPECT_TRUE(nothingQueued(window, kMsg, kMsg)); // data still waiting, but no second notice

    char buf[16];
    // Takes four of the ten bytes. The receive re-arms the notice, and since six bytes remain it
    // is posted again at once.
    ASSERT_EQ(ws::recv(client, buf, 4, 0), 4);
    ASSERT_TRUE(nextMessage(window, m, kMsg, kMsg)); // six bytes left: posted again
    EXPECT_EQ(m.lParam, FD_READ);
    ASSERT_EQ(ws::recv(client, buf, sizeof buf, 0), 6);
    // This receive re-armed the notice too, but the socket is now empty, so there is nothing to
    // report.
    EXPECT_TRUE(nothingQueued(window, kMsg, kMsg));
    // An empty but open connection is an error with WSAEWOULDBLOCK. A return of 0 would mean that
    // the peer has closed.
    EXPECT_EQ(ws::recv(client, buf, sizeof buf, 0), SOCKET_ERROR);
    EXPECT_EQ(ws::WSAGetLastError(), WSAEWOULDBLOCK);
    ::close(server);
    ws::closesocket(client);
}

TEST_F(SocketNotify, CloseComesOnlyAfterTheDataWasRead) {
    Listener listener;
    SOCKET client;
    int server = connectClient(client, listener);
    ASSERT_EQ(::send(server, "abc", 3, 0), 3);
    ::close(server);
    WindowMessage m;
    ASSERT_TRUE(nextMessage(window, m, kMsg, kMsg));
    EXPECT_EQ(m.lParam, FD_READ);
    // The peer has already closed, but FD_CLOSE is held back while its three bytes are unread.
    // Posted now, it could make the program drop the socket and lose them.
    EXPECT_TRUE(nothingQueued(window, kMsg, kMsg));
    char buf[8];
    ASSERT_EQ(ws::recv(client, buf, sizeof buf, 0), 3);
    ASSERT_TRUE(nextMessage(window, m, kMsg, kMsg));
    EXPECT_EQ(m.lParam, FD_CLOSE);
    // The receive that returns 0 must not re-arm the close notice, unlike a receive that leaves
    // data behind.
    EXPECT_EQ(ws::recv(client, buf, sizeof buf, 0), 0);
    EXPECT_TRUE(nothingQueued(window, kMsg, kMsg)); // reported once
    ws::closesocket(client);
}

TEST_F(SocketNotify, ResetIsACloseWithItsError) {
    Listener listener;
    SOCKET client;
    int server = connectClient(client, listener);
    // Linger switched on with zero seconds makes close send a reset instead of an orderly end, so
    // the client sees ECONNRESET.
    linger l{1, 0};
    ::setsockopt(server, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(server);
    WindowMessage m;
    ASSERT_TRUE(nextMessage(window, m, kMsg, kMsg));
    EXPECT_EQ(eventOf(m), FD_CLOSE);
    EXPECT_EQ(errorOf(m), WSAECONNRESET);
    ws::closesocket(client);
}

TEST_F(SocketNotify, WriteIsPostedAgainOnlyAfterASendWouldBlock) {
    Listener listener;
    SOCKET client;
    int server = connectClient(client, listener);
    std::vector<char> chunk(65536, 'x');
    long total = 0;
    int r;
    // Sends until both the client's send buffer and the peer's receive buffer are full. A send may
    // take less than the whole chunk, so the returned counts are added up, not the chunk size.
    while ((r = ws::send(client, chunk.data(), static_cast<int>(chunk.size()), 0)) > 0)
        total += r;
    EXPECT_EQ(ws::WSAGetLastError(), WSAEWOULDBLOCK);
    // The send that failed armed the write notice, but the buffers are still full, so it must not
    // be posted yet.
    EXPECT_TRUE(nothingQueued(window, kMsg, kMsg));
    // The peer drains everything: the client can send again.
    std::vector<char> sink(1 << 20);
    long drained = 0;
    // The peer's socket is a blocking one; stopping at the exact total keeps recv from waiting for
    // bytes that were never sent.
    while (drained < total) {
        ssize_t n = ::recv(server, sink.data(), sink.size(), 0);
        ASSERT_GT(n, 0);
        drained += n;
    }
    WindowMessage m;
    ASSERT_TRUE(nextMessage(window, m, kMsg, kMsg));
    EXPECT_EQ(m.lParam, FD_WRITE);
    EXPECT_TRUE(nothingQueued(window, kMsg, kMsg));
    ::close(server);
    ws::closesocket(client);
}

TEST_F(SocketNotify, AcceptIsPostedPerWaitingConnection) {
    SOCKET listener = ws::socket(kAfInet, kSockStream, 0);
    // Port 0 lets the system pick a free port, which getsockname reads back below.
    ASSERT_EQ(ws::bind(listener, loopbackAddress(0)), 0);
    ASSERT_EQ(ws::listen(listener, 5), 0);
    ASSERT_EQ(ws::WSAAsyncSelect(listener, &window, kMsg, FD_ALL_EVENTS), 0);
    SockAddrIn local;
    ASSERT_EQ(ws::getsockname(listener, &local), 0);
    int c1 = ::socket(AF_INET, SOCK_STREAM, 0), c2 = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    // The port and address are already in network byte order, so they are copied without htons or
    // htonl.
    sa.sin_port = local.port;
    sa.sin_addr.s_addr = local.address;
    // These are blocking connects, yet they return before any accept because the listener's
    // backlog takes the connections.
    ASSERT_EQ(::connect(c1, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    ASSERT_EQ(::connect(c2, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    WindowMessage m;
    ASSERT_TRUE(nextMessage(window, m, kMsg, kMsg));
    EXPECT_EQ(m.lParam, FD_ACCEPT);
    // Two connections wait but one notice is out; the accept call arms the next one.
    EXPECT_TRUE(nothingQueued(window, kMsg, kMsg));
    SockAddrIn peer;
    SOCKET a1 = ws::accept(listener, &peer);
    ASSERT_NE(a1, INVALID_SOCKET);
    EXPECT_EQ(ws::inet_ntoa(peer.address), "127.0.0.1");
    ASSERT_TRUE(nextMessage(window, m, kMsg, kMsg)); // the second one still waits
    EXPECT_EQ(m.lParam, FD_ACCEPT);
    SOCKET a2 = ws::accept(listener, nullptr);
    ASSERT_NE(a2, INVALID_SOCKET);
    EXPECT_TRUE(nothingQueued(window, kMsg, kMsg));
    for (SOCKET s : {a1, a2, listener})
        ws::closesocket(s);
    ::close(c1);
    ::close(c2);
}

TEST_F(SocketNotify, SendToAClosedPeerFailsWithoutASignal) {
    std::signal(SIGPIPE, SIG_DFL); // a SIGPIPE would end the test program
    Listener listener;
    SOCKET client;
    int server = connectClient(client, listener);
    ::close(server);
    int r = 0;
    // The first send can succeed, since the peer's reset comes only as an answer to it. The loop
    // repeats until a send fails, with 100 tries as its limit.
    for (int i = 0; i < 100 && r >= 0; ++i)
        r = ws::send(client, "ping", 4, 0);
    EXPECT_EQ(r, SOCKET_ERROR);
    // The failure may reach the socket as ECONNRESET or EPIPE, and both map to the same Windows
    // number.
    EXPECT_TRUE(ws::WSAGetLastError() == WSAECONNRESET || ws::WSAGetLastError() == WSAECONNABORTED);
    ws::closesocket(client);
}

TEST_F(SocketNotify, ClosingDropsTheSocketsQueuedMessages) {
    Listener listener;
    SOCKET client;
    int server = connectClient(client, listener);
    ::send(server, "x", 1, 0);
    WindowMessage m;
    window.WaitForActivity(100); // the socket's own read notice may be queued as well
    // Posted by hand so that a message for this socket is in the queue whether or not its own read
    // notice came in time. The WM_USER + 99 message does not belong to the socket and has to
    // survive.
    window.PostMessage(kMsg, client, FD_READ);
    window.PostMessage(WM_USER + 99, 0, 0);
    ws::WSAAsyncSelect(client, &window, 0, 0);
    ws::closesocket(client);
    EXPECT_FALSE(window.PeekMessage(m, kMsg, kMsg, false));
    EXPECT_TRUE(window.PeekMessage(m, WM_USER + 99, WM_USER + 99, false));
    ::close(server);
}

TEST_F(SocketNotify, OptionsUseWindowsNumbers) {
    SOCKET s = ws::socket(kAfInet, kSockStream, 0);
    // Starts at -1 so that a call that succeeds without filling in the value is noticed.
    std::int32_t v = -1;
    ASSERT_EQ(ws::getsockopt(s, kSolSocket, kSoType, &v), 0);
    EXPECT_EQ(v, kSockStream);
    // The timeout goes in and comes back as a plain integer, where a POSIX socket would take a
    // timeval.
    ASSERT_EQ(ws::setsockopt(s, kSolSocket, kSoRcvTimeo, 1234), 0);
    ASSERT_EQ(ws::getsockopt(s, kSolSocket, kSoRcvTimeo, &v), 0);
    EXPECT_EQ(v, 1234);
    EXPECT_EQ(ws::getsockopt(s, kSolSocket, 0x7777, &v), SOCKET_ERROR);
    EXPECT_EQ(ws::WSAGetLastError(), WSAENOPROTOOPT);
    ws::WSAAsyncSelect(s, &window, kMsg, FD_ALL_EVENTS);
    // Zero asks for blocking mode.
    std::uint32_t arg = 0;
    EXPECT_EQ(ws::ioctlsocket(s, kFionbio, &arg), SOCKET_ERROR); // a selected socket stays non-blocking
    EXPECT_EQ(ws::WSAGetLastError(), WSAEINVAL);
    ws::closesocket(s);
    EXPECT_EQ(ws::socket(23, kSockStream, 0), INVALID_SOCKET);
    EXPECT_EQ(ws::WSAGetLastError(), WSAEAFNOSUPPORT);
}

} // namespace

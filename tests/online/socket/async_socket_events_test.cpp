// The events of the asynchronous socket and their order, against peers on 127.0.0.1.
#include "socket_test_support.h"

#include "platform/net/winsock.h"

#include <gtest/gtest.h>

#include <fcntl.h>

using namespace sr::online;
using namespace sr::online::test;
using Events = std::vector<std::string>;

namespace {

// Most tests here attach a Recorder to a cAsyncSocket, start an operation against a local peer,
// and turn the event loop with runUntil or runFor before comparing the recorded strings. A
// notification reads as Before(mask), the event itself, then After(mask), where the mask is the
// FD_ bit: 1 read, 2 write, 4 out-of-band, 16 connect, 32 close. Errors are recorded as
// Error(code,mask) with no such bracket. SetEvents comes before Connect, and events arrive once
// the loop runs. The last tests cover accepting, giving up the handle and the error texts.
class AsyncSocketEventsTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApp(); }
};

TEST_F(AsyncSocketEventsTest, ConnectToADottedAddressRaisesConnectThenSendWithoutResolve) {
    PyPeer peer({"echo"});
    ASSERT_GT(peer.port(), 0);
    auto s = std::make_shared<cAsyncSocket>();
    Recorder r;
    s->SetEvents(&r);
    // True means that the attempt has started, not that it has succeeded, so the result has to be
    // awaited.
    ASSERT_TRUE(s->Connect(QStringLiteral("127.0.0.1"), peer.port()));
    EXPECT_EQ(s->LastError().Number, 0);
    EXPECT_FALSE(s->HasPendingResolve());
    EXPECT_FALSE(s->IsClosed());
    EXPECT_TRUE(r.events.empty()); // nothing is raised inside the call
    // After(2) closes the last expected group, so the whole list can be compared exactly, which
    // also rules out a Resolve entry.
    ASSERT_TRUE(runUntil([&] { return r.has("After(2)"); }));
    EXPECT_EQ(r.events, (Events{"Before(16)", "Connect", "After(16)", "Before(2)", "Send", "After(2)"}));
}

TEST_F(AsyncSocketEventsTest, HostNameResolvesFirst) {
    PyPeer peer({"echo"});
    auto s = std::make_shared<cAsyncSocket>();
    Recorder r;
    s->SetEvents(&r);
    ASSERT_TRUE(s->Connect(QStringLiteral("localhost"), peer.port()));
    // The name lookup is still open when Connect returns. It must be over by the time the
    // connection is reported.
    EXPECT_TRUE(s->HasPendingResolve());
    ASSERT_TRUE(runUntil([&] { return r.has("After(16)"); }));
    EXPECT_FALSE(s->HasPendingResolve());
    // Just the first four entries are compared, because the write notice may or may not have added
    // its own group by now.
    EXPECT_EQ(Events(r.events.begin(), r.events.begin() + 4),
              (Events{"Resolve(127.0.0.1)", "Before(16)", "Connect", "After(16)"}));
}

TEST_F(AsyncSocketEventsTest, NameThatDoesNotResolveRaisesOnlyTheResolveError) {
    auto s = std::make_shared<cAsyncSocket>();
    Recorder r;
    s->SetEvents(&r);
    ASSERT_TRUE(s->Connect(QStringLiteral("jingles.invalid"), 80));
    ASSERT_TRUE(runUntil([&] { return !r.events.empty(); }));
    // Gives a stray second event time to show up before the exact comparison.
    runFor(50);
    // 11001 is the Winsock code for an unknown host. The mask 32768 tells a failed lookup from a
    // failed connect, which reports 16.
    EXPECT_EQ(r.events, (Events{"Error(11001,32768)"}));
    EXPECT_EQ(s->LastError().Number, 11001);
    EXPECT_FALSE(s->LastError().Description.isEmpty());
}

TEST_F(AsyncSocketEventsTest, RefusedPortRaisesOnlyTheConnectError) {
    RefusingPort refusing;
    auto s = std::make_shared<cAsyncSocket>();
    Recorder r;
    s->SetEvents(&r);
    ASSERT_TRUE(s->Connect(QStringLiteral("127.0.0.1"), refusing.port()));
    ASSERT_TRUE(runUntil([&] { return !r.events.empty(); }));
    runFor(50);
    // 10061 is a refused connection. A failed connect raises neither Connect nor the Before and
    // After notifications around it.
    EXPECT_EQ(r.events, (Events{"Error(10061,16)"}));
}

TEST_F(AsyncSocketEventsTest, ClosingWhileResolvingRaisesNothing) {
    auto s = std::make_shared<cAsyncSocket>();
    Recorder r;
    s->SetEvents(&r);
    ASSERT_TRUE(s->Connect(QStringLiteral("localhost"), 9));
    // The lookup was started but its answer has not been handled, so closing has to withdraw it as
    // well as mark the socket closed.
    s->Close_();
    EXPECT_FALSE(s->HasPendingResolve());
    EXPECT_TRUE(s->IsClosed());
    // A late lookup answer would arrive in this time and must be dropped.
    runFor(100);
    EXPECT_TRUE(r.events.empty());
}

TEST_F(AsyncSocketEventsTest, ClosingInsideResolveStopsTheConnect) {
    PyPeer peer({"echo"});
    auto s = std::make_shared<cAsyncSocket>();
    Recorder r;
    // The lookup has succeeded here, and the socket is closed by its own handler. The connect step
    // must notice this when the handler returns, or it would go on with a closed socket.
    r.onResolve = [&](QString&) { s->Close_(); };
    s->SetEvents(&r);
    ASSERT_TRUE(s->Connect(QStringLiteral("localhost"), peer.port()));
    ASSERT_TRUE(runUntil([&] { return !r.events.empty(); }));
    runFor(50);
    EXPECT_EQ(r.events, (Events{"Resolve(127.0.0.1)"}));
    // 10004 is an interrupted call: the error left behind tells that the connect was given up,
    // although no Error event is raised.
    EXPECT_EQ(s->LastError().Number, 10004);
}

TEST_F(AsyncSocketEventsTest, CreateOnAHeldSocketFailsAndKeepsIt) {
    auto s = std::make_shared<cAsyncSocket>();
    ASSERT_TRUE(s->Create());
    const auto handle = s->SocketHandle();
    EXPECT_FALSE(s->Create());
    // 10037 is the Winsock code for an operation already in progress. The second Create must fail
    // before it touches the handle, or the first one would be lost while open.
    EXPECT_EQ(s->LastError().Number, 10037);
    EXPECT_EQ(s->SocketHandle(), handle);
    // Type 1 is a stream socket, which is what Create makes without arguments. Reading the option
    // also shows that the kept handle still works.
    EXPECT_EQ(s->SockOpt(sr::net::kSoType), 1);
}

TEST_F(AsyncSocketEventsTest, CancelInBeforeNotifySkipsTheEventAndAfterNotify) {
    PyPeer peer({"echo"});
    auto s = std::make_shared<cAsyncSocket>();
    Recorder r;
    // Cancels the connect notice and lets the others through: mask 16 sets cancel to true, mask 2
    // sets it to false.
    r.beforeNotify = [](std::int32_t mask, bool& cancel) { cancel = mask == kFdConnect; };
    s->SetEvents(&r);
    ASSERT_TRUE(s->Connect(QStringLiteral("127.0.0.1"), peer.port()));
    ASSERT_TRUE(runUntil([&] { return r.has("After(2)"); }));
    // Before(16) is recorded because the veto is given inside it. Connect and After(16) are then
    // missing, while the write notice runs in full.
    EXPECT_EQ(r.events, (Events{"Before(16)", "Before(2)", "Send", "After(2)"}));
}

TEST_F(AsyncSocketEventsTest, ReadNoticeWithNothingToReadRaisesOnlyTheNotifications) {
    PyPeer peer({"silent"});
    auto s = std::make_shared<cAsyncSocket>();
    Recorder r;
    s->SetEvents(&r);
    ASSERT_TRUE(s->Connect(QStringLiteral("127.0.0.1"), peer.port()));
    ASSERT_TRUE(runUntil([&] { return r.has("After(2)"); }));
    // Drops the entries of the connection, so that the list holds just what the posted notices
    // raise.
    r.events.clear();
    s->PostEvent(kFdRead, true);
    s->PostEvent(kFdOob, true);
    // The peer sends nothing, so the read and out-of-band notices find no bytes and leave out the
    // event between the two notifications.
    EXPECT_EQ(r.events, (Events{"Before(1)", "After(1)", "Before(4)", "After(4)"}));
    r.events.clear();
    s->PostEvent(kFdReceiveNoCount, true); // raises OnReceive without asking the count
    EXPECT_EQ(r.events, (Events{"Before(16384)", "Receive", "After(16384)"}));
}

TEST_F(AsyncSocketEventsTest, ReadNoticeWhoseDataWasAlreadyReadRaisesNoReceive) {
    PyPeer peer({"echo"});
    auto s = std::make_shared<cAsyncSocket>();
    Recorder r;
    s->SetEvents(&r);
    ASSERT_TRUE(s->Connect(QStringLiteral("127.0.0.1"), peer.port()));
    ASSERT_TRUE(runUntil([&] { return r.has("After(2)"); }));
    r.events.clear();
    ASSERT_TRUE(s->SendText(QStringLiteral("x")));
    ByteArray echoed;
    ASSERT_TRUE(s->SyncReceiveArray(echoed, 1, 2000)); // keeps the read notice, then reads the byte
    EXPECT_EQ(echoed, (ByteArray{'x'}));
    // Replays the notices that the wait kept, so that the list is settled before it is checked.
    EXPECT_TRUE(s->SyncProcessMsgQueue());
    // Whether the read notice was queued before the wait read the byte depends on scheduling; either way
    // it must not raise a receive for data that is gone.
    if (!r.events.empty()) {
        EXPECT_EQ(r.events, (Events{"Before(1)", "After(1)"}));
    }
    EXPECT_FALSE(r.has("Receive"));
}

TEST_F(AsyncSocketEventsTest, PostedEventsComeImmediatelyOrFromTheQueue) {
    PyPeer peer({"silent"});
    auto s = std::make_shared<cAsyncSocket>();
    Recorder r;
    s->SetEvents(&r);
    ASSERT_TRUE(s->Connect(QStringLiteral("127.0.0.1"), peer.port()));
    ASSERT_TRUE(runUntil([&] { return r.has("After(2)"); }));
    r.events.clear();
    // With true the handlers run inside the call. With false, below, the call returns first and
    // the loop delivers the notice.
    s->PostEvent(kFdWrite, true);
    EXPECT_EQ(r.events, (Events{"Before(2)", "Send", "After(2)"}));
    r.events.clear();
    s->PostEvent(kFdWrite, false);
    EXPECT_TRUE(r.events.empty());
    ASSERT_TRUE(runUntil([&] { return r.has("After(2)"); }));
    EXPECT_EQ(r.events, (Events{"Before(2)", "Send", "After(2)"}));
}

TEST_F(AsyncSocketEventsTest, DataArrivesAsReceiveAndCloseFollowsTheData) {
    PyPeer peer({"send-close", "4a696e676c6520e282ac"}); // "Jingle €"
    auto s = std::make_shared<cAsyncSocket>();
    Recorder r;
    QString text;
    // The bytes may come in several pieces, so the handler adds to the text instead of replacing
    // it.
    r.onReceive = [&] { text += s->ReceiveText(); };
    s->SetEvents(&r);
    ASSERT_TRUE(s->Connect(QStringLiteral("127.0.0.1"), peer.port()));
    ASSERT_TRUE(runUntil([&] { return r.has("Close"); }));
    // The ten bytes sent make eight characters: seven for "Jingle " and one for the three bytes e2
    // 82 ac.
    EXPECT_EQ(text, QStringLiteral("Jingle \u20AC"));
    // The close notice comes after every receive.
    EXPECT_EQ(r.events.back(), "After(32)");
    EXPECT_EQ(r.events[r.events.size() - 2], "Close");
}

TEST_F(AsyncSocketEventsTest, HandlerMayDropTheLastReference) {
    PyPeer peer({"echo"});
    auto s = std::make_shared<cAsyncSocket>();
    Recorder r;
    // This drops the test's one reference while the socket is still inside its own notification.
    // The socket must stay alive until After(16) has been raised.
    r.onConnect = [&] { s.reset(); };
    s->SetEvents(&r);
    ASSERT_TRUE(s->Connect(QStringLiteral("127.0.0.1"), peer.port()));
    ASSERT_TRUE(runUntil([&] { return r.has("After(16)"); }));
    EXPECT_FALSE(s);
    runFor(50);
    // No write group follows, since the socket is gone once the connect notice is finished.
    EXPECT_EQ(r.events, (Events{"Before(16)", "Connect", "After(16)"}));
}

TEST_F(AsyncSocketEventsTest, ListenAcceptAndPeerName) {
    auto server = std::make_shared<cAsyncSocket>();
    Recorder rs;
    std::shared_ptr<cAsyncSocket> accepted;
    rs.onAccept = [&] {
        QString a;
        std::int32_t p = 0;
        EXPECT_TRUE(server->Accept(accepted, a, p));
    };
    server->SetEvents(&rs);
    // Port 0 lets the system choose a free port, which is why GetSockName is asked for it after
    // Listen.
    ASSERT_TRUE(server->Create(0, 1, kFdAllEvents, QStringLiteral("127.0.0.1")));
    ASSERT_TRUE(server->Listen());
    QString addr;
    std::int32_t port = 0;
    ASSERT_TRUE(server->GetSockName(addr, port));
    EXPECT_EQ(addr, QStringLiteral("127.0.0.1"));
    auto client = std::make_shared<cAsyncSocket>();
    Recorder rc;
    client->SetEvents(&rc);
    ASSERT_TRUE(client->Connect(addr, port));
    // Both conditions are needed: the system can complete the client's connection before the
    // server's accept notice has been handled.
    ASSERT_TRUE(runUntil([&] { return accepted && rc.has("Connect"); }));
    QString peerAddr, localAddr;
    std::int32_t peerPort = 0, localPort = 0;
    ASSERT_TRUE(accepted->GetPeerName(peerAddr, peerPort));
    ASSERT_TRUE(client->GetSockName(localAddr, localPort));
    EXPECT_EQ(peerAddr, QStringLiteral("127.0.0.1"));
    // The port the server side sees must be the client's own local port, which proves that the two
    // sockets are ends of one connection.
    EXPECT_EQ(peerPort, localPort);
    Recorder ra;
    QString got;
    ra.onReceive = [&] { got += accepted->ReceiveText(); };
    // The accepted socket gets its handler before the client sends, so the receive notice finds
    // someone to raise it to.
    accepted->SetEvents(&ra);
    ASSERT_TRUE(client->SendText(QStringLiteral("Caf\u00E9 & $jingle")));
    // The text has 14 characters but 15 bytes in UTF-8, because the accented letter takes two. The
    // wait counts characters.
    ASSERT_TRUE(runUntil([&] { return got.size() >= 14; }));
    EXPECT_EQ(got, QStringLiteral("Caf\u00E9 & $jingle"));
}

TEST_F(AsyncSocketEventsTest, DetachGivesTheHandleUpOpen) {
    auto s = std::make_shared<cAsyncSocket>();
    ASSERT_TRUE(s->Create());
    const std::int32_t h = s->Detach();
    EXPECT_TRUE(s->IsClosed());
    EXPECT_EQ(s->SocketHandle(), -1);
    // F_GETFD fails with -1 on a closed descriptor, so another result proves that Detach did not
    // close it.
    EXPECT_NE(::fcntl(h, F_GETFD), -1); // still open
    // After Detach the caller owns the handle, and the socket object will not close it any more.
    sr::net::winsock::closesocket(h);
}

TEST_F(AsyncSocketEventsTest, ErrorDescriptions) {
    cAsyncSocket s;
    const QString t = s.GetErrorDescription(10060);
    EXPECT_FALSE(t.isEmpty());
    // System message texts usually end in a line break, which must be cut off.
    EXPECT_FALSE(t.endsWith(QLatin1String("\r\n")));
    EXPECT_TRUE(s.GetErrorDescription(4242).isEmpty());
    // The low 16 bits, 0x05B4, are the Windows error 1460, a timeout. The cast is needed because
    // the value does not fit a positive 32-bit integer.
    EXPECT_FALSE(s.GetErrorDescription(static_cast<std::int32_t>(0x800705B4u)).isEmpty());
    EXPECT_FALSE(s.GetErrorDescription(static_cast<std::int32_t>(0x80072EE7u)).isEmpty()); // the HTTP table
    // Setting just the number must also fill in the source and the matching description.
    s.SetLastError(10057);
    EXPECT_EQ(s.LastError().Number, 10057);
    EXPECT_EQ(s.LastError().Source, QStringLiteral("cAsyncSocket"));
    EXPECT_EQ(s.LastError().Description, s.GetErrorDescription(10057));
}

} // namespace

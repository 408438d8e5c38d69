// The blocking calls: their time limits, cancels, nested waits and the events they keep for later.
#include "socket_test_support.h"

#include "online/socket/notify_owner.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QObject>

using namespace sr::online;
using namespace sr::online::test;
using Events = std::vector<std::string>;

namespace {

// Runs the Sync calls on a socket that is mostly connected by SyncConnect first, then checks the
// result, LastError and often the time taken. Notices that arrive during a wait are kept, and
// SyncProcessMsgQueue or the next notification through the window raises them later. The owner can
// still act inside a wait through OnMessagePending, which the tests set off by queueing an
// unrelated message beforehand. Through that hook they cancel, close, send, read or start a second
// wait.
constexpr std::int32_t kTimeout = static_cast<std::int32_t>(0x800705B4u);

class AsyncSocketSyncTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApp(); }

    // Something else waits in the thread's queue, so a wait raises OnMessagePending.
    static void queueOtherMessage(const cAsyncSocket& s) {
        // Posting just queues the message. It stays there during a wait, so the hook can be called
        // more than once for it.
        s.Owner()->frNotifyWindow()->PostMessage(sr::net::WM_USER, 0, 0);
    }
};

TEST_F(AsyncSocketSyncTest, WaitForResolveWithNothingPendingReturnsAtOnce) {
    auto s = std::make_shared<cAsyncSocket>();
    // Leaves an old error behind, so that the check below shows a successful wait clearing it.
    s->SetLastError(10054);
    // With no lookup open there is nothing to wait for, which counts as success even though this
    // socket has no handle.
    EXPECT_TRUE(s->SyncWaitForEvent(1000, kFdResolve));
    EXPECT_EQ(s->LastError().Number, 0);
}

TEST_F(AsyncSocketSyncTest, WaitWithoutASocketFailsAtOnce) {
    auto s = std::make_shared<cAsyncSocket>();
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(s->SyncWaitForEvent(0, kFdRead)); // no limit, but nothing could ever arrive
    // 10038 is the Winsock code for something that is not a socket.
    EXPECT_EQ(s->LastError().Number, 10038);
    EXPECT_LT(t.elapsed(), 1000);
}

TEST_F(AsyncSocketSyncTest, WaitWithNothingArrivingEndsAtItsLimit) {
    PyPeer peer({"silent"});
    auto s = std::make_shared<cAsyncSocket>();
    ASSERT_TRUE(s->SyncConnect(QStringLiteral("127.0.0.1"), peer.port(), 2000));
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(s->SyncWaitForEvent(300, kFdRead));
    EXPECT_EQ(s->LastError().Number, kTimeout);
    // The lower bound leaves one millisecond for rounding between the two clocks. The upper bound
    // is wide, so that a busy machine does not fail the test.
    EXPECT_GE(t.elapsed(), 299);
    EXPECT_LT(t.elapsed(), 2000);
}

TEST_F(AsyncSocketSyncTest, ReceiveTimeOptionIsTheDefaultLimit) {
    PyPeer peer({"silent"});
    auto s = std::make_shared<cAsyncSocket>();
    ASSERT_TRUE(s->SyncConnect(QStringLiteral("127.0.0.1"), peer.port(), 2000));
    s->SetSockOpt(sr::net::kSoRcvTimeo, 150);
    EXPECT_EQ(s->SockOpt(sr::net::kSoRcvTimeo), 150);
    QElapsedTimer t;
    t.start();
    ByteArray buf;
    // A limit of 0 makes this call fall back on the receive time option, so it should end after
    // about 150 ms.
    EXPECT_FALSE(s->SyncReceiveArray(buf, 5, 0));
    EXPECT_EQ(s->LastError().Number, kTimeout);
    EXPECT_TRUE(buf.empty());
    EXPECT_GE(t.elapsed(), 149);
    EXPECT_LT(t.elapsed(), 3000); // not the 5000 ms of a socket without the option
}

TEST_F(AsyncSocketSyncTest, CancelOrCloseFromTheMessageHookEndsTheWait) {
    PyPeer peer({"silent"});
    // Both ways out of the wait give error 10004, an interrupted call. They differ in whether the
    // socket is closed afterwards.
    for (bool close : {false, true}) {
        auto s = std::make_shared<cAsyncSocket>();
        ASSERT_TRUE(s->SyncConnect(QStringLiteral("127.0.0.1"), peer.port(), 2000));
        Recorder r;
        r.onMessagePending = [&](bool&) {
            if (close)
                s->Close_();
            else
                s->SyncCancelWait();
        };
        s->SetEvents(&r);
        // The message must be in the queue before the wait begins, because the hook is called on
        // its account.
        queueOtherMessage(*s);
        QElapsedTimer t;
        t.start();
        EXPECT_FALSE(s->SyncWaitForEvent(3000, kFdRead));
        EXPECT_EQ(s->LastError().Number, 10004) << "close " << close;
        EXPECT_LT(t.elapsed(), 1000);
        // One call shows that the wait ended right after the hook and did not go round again.
        EXPECT_EQ(r.messagePending, 1);
        EXPECT_EQ(s->IsClosed(), close);
        // This also empties the queue before the second pass.
        runFor(20); // the other message is delivered and ignored
    }
}

// Events posted to this object stay queued until some loop dispatches them, so the two counts show
// what a wait has let through.
class EventCounter : public QObject {
public:
    int updates = 0;
    int others = 0;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::UpdateRequest)
            ++updates;
        else if (e->type() == QEvent::User)
            ++others;
        return QObject::event(e);
    }
};

TEST_F(AsyncSocketSyncTest, RepaintsGoThroughDuringAWaitAndNothingElse) {
    PyPeer peer({"silent"});
    auto s = std::make_shared<cAsyncSocket>();
    ASSERT_TRUE(s->SyncConnect(QStringLiteral("127.0.0.1"), peer.port(), 2000));
    EventCounter window;
    QCoreApplication::postEvent(&window, new QEvent(QEvent::UpdateRequest));
    QCoreApplication::postEvent(&window, new QEvent(QEvent::User));
    // No handler is attached yet, so the wait itself dispatches the repaint and leaves the User
    // event in the queue.
    EXPECT_FALSE(s->SyncWaitForEvent(100, kFdRead));
    EXPECT_EQ(window.updates, 1);
    EXPECT_EQ(window.others, 0);

    // An owner that services the messages itself takes the repaints on as well.
    Recorder r;
    // Setting handled tells the wait that the owner has serviced the messages, so the wait no
    // longer dispatches repaints of its own.
    r.onMessagePending = [](bool& handled) { handled = true; };
    s->SetEvents(&r);
    queueOtherMessage(*s);
    QCoreApplication::postEvent(&window, new QEvent(QEvent::UpdateRequest));
    EXPECT_FALSE(s->SyncWaitForEvent(100, kFdRead));
    // Still 1: the second repaint stays queued, because this handler claims the work but
    // dispatches nothing.
    EXPECT_EQ(window.updates, 1);
    EXPECT_GT(r.messagePending, 1); // raised again after every short pause while the message waits
    // The ordinary loop now delivers what was held back: the second repaint, which makes 2, and
    // the User event from the start of the test.
    runFor(20);
    EXPECT_EQ(window.updates, 2);
    EXPECT_EQ(window.others, 1);
}

TEST_F(AsyncSocketSyncTest, RefusedSyncConnectReportsTheErrorWhenReplayed) {
    RefusingPort refusing;
    auto s = std::make_shared<cAsyncSocket>();
    Recorder r;
    s->SetEvents(&r);
    // True means that the connect notice has arrived, not that the connection stands. The refusal
    // comes out when the kept notice is replayed, so a caller must not take this result as
    // connected.
    EXPECT_TRUE(s->SyncConnect(QStringLiteral("127.0.0.1"), refusing.port(), 2000));
    EXPECT_TRUE(r.events.empty());
    EXPECT_TRUE(s->SyncProcessMsgQueue());
    EXPECT_EQ(r.events, (Events{"Error(10061,16)"}));
}

TEST_F(AsyncSocketSyncTest, SyncConnectByNameResolvesInsideTheWait) {
    PyPeer peer({"echo"});
    auto s = std::make_shared<cAsyncSocket>();
    Recorder r;
    s->SetEvents(&r);
    EXPECT_TRUE(s->SyncConnect(QStringLiteral("localhost"), peer.port(), 2000));
    // The lookup event is raised during the wait, since the connect cannot go on without the
    // address. The connect notice itself is kept for the replay.
    EXPECT_EQ(r.events, (Events{"Resolve(127.0.0.1)"}));
    s->SyncProcessMsgQueue();
    EXPECT_EQ(r.events, (Events{"Resolve(127.0.0.1)", "Before(16)", "Connect", "After(16)"}));
}

TEST_F(AsyncSocketSyncTest, PeerSendingFourBytesAndClosingEndsTheReceiveWithNotConnected) {
    PyPeer peer({"send-close", "01020304"});
    auto s = std::make_shared<cAsyncSocket>();
    ASSERT_TRUE(s->SyncConnect(QStringLiteral("127.0.0.1"), peer.port(), 2000));
    ByteArray buf;
    // Ten bytes are asked for and four come before the peer closes, so the call fails well before
    // its limit.
    EXPECT_FALSE(s->SyncReceiveArray(buf, 10, 3000));
    EXPECT_EQ(s->LastError().Number, 10057);
    // The bytes that did arrive are handed over in spite of the failure, so a caller can still use
    // a short answer.
    EXPECT_EQ(buf, (ByteArray{1, 2, 3, 4}));
}

TEST_F(AsyncSocketSyncTest, Utf8CharacterSplitAcrossTwoReceivesComesBackWhole) {
    // "Jingle " and the first two bytes of the euro sign; its last byte and "!" only after the client's go.
    PyPeer peer({"split", "4a696e676c6520e282", "ac21"});
    auto s = std::make_shared<cAsyncSocket>();
    ASSERT_TRUE(s->SyncConnect(QStringLiteral("127.0.0.1"), peer.port(), 2000));
    Recorder r;
    bool sentGo = false;
    // The peer holds back its second part until it gets one byte, so the hook sends that byte from
    // inside the wait. sentGo is set when Send takes the byte, so a failed try is repeated at the
    // next call and a successful one is not.
    r.onMessagePending = [&](bool& handled) {
        if (!sentGo)
            sentGo = s->Send("g", 1) == 1;
        handled = true;
    };
    s->SetEvents(&r);
    queueOtherMessage(*s);
    // Eight characters: the cut euro sign must neither count as one nor come back replaced.
    const QString text = s->SyncReceiveText(8, 3000);
    EXPECT_TRUE(sentGo);
    // The first part gives seven whole characters and two bytes of the euro sign, so the wait for
    // eight must go on until the byte ac arrives. The check looks at the start of the text because
    // "!" may come in the same receive.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Jingle \u20AC"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QChar(0xFFFD)));
}

TEST_F(AsyncSocketSyncTest, TextRoundTripAndSendEdgeCases) {
    PyPeer peer({"echo"});
    auto socket = std::make_shared<cAsyncSocket>();
    SocketTransport* s = socket.get(); // used through the transport interface a TLS socket runs on
    ASSERT_TRUE(s->SyncConnect(QStringLiteral("127.0.0.1"), peer.port(), 2000));
    // An empty array has nothing to send and succeeds at once.
    EXPECT_TRUE(s->SyncSendArray(ByteArray()));
    const QString line = QStringLiteral("Caf\u00E9 \"Morning\" & $news \u20AC");
    ASSERT_TRUE(s->SyncSendText(line, 2000));
    // The count is in characters, not bytes: the line has 24, while its UTF-8 form has 27 bytes.
    EXPECT_EQ(s->SyncReceiveText(line.size(), 2000), line);
    ASSERT_TRUE(s->SyncSendText(QStringLiteral("abc"), 2000));
    char raw[16];
    std::int32_t received = 0;
    ASSERT_TRUE(socket->SyncReceive(raw, 3, received, 2000));
    // SyncReceive may return with fewer bytes than the three asked for. The rest is fetched below,
    // or it would run into the next receive.
    EXPECT_GE(received, 1);
    ByteArray restOfAbc;
    if (received < 3) {
        ASSERT_TRUE(s->SyncReceiveArray(restOfAbc, 3 - received, 2000));
    }
    EXPECT_EQ(std::string(raw, static_cast<std::size_t>(received)) +
                  std::string(restOfAbc.begin(), restOfAbc.end()),
              "abc");
    // Code page 1252 stores the accented letter as the single byte E9, so four bytes come back
    // where UTF-8 would give five.
    ASSERT_TRUE(s->SyncSendText(QStringLiteral("caf\u00E9"), 2000, QString(), 0, 1252));
    ByteArray back;
    ASSERT_TRUE(s->SyncReceiveArray(back, 4, 2000));
    EXPECT_EQ(back, (ByteArray{'c', 'a', 'f', 0xE9}));
    EXPECT_FALSE(socket->SyncSend("x", 1, 1000, QStringLiteral("nowhere.invalid"), 80));
    // 10022 is an invalid argument: a destination that cannot be resolved is reported that way,
    // not as a lookup error.
    EXPECT_EQ(s->LastError().Number, 10022);
}

TEST_F(AsyncSocketSyncTest, LargeBlockingSendWaitsForRoom) {
    PyPeer peer({"echo"});
    auto s = std::make_shared<cAsyncSocket>();
    ASSERT_TRUE(s->SyncConnect(QStringLiteral("127.0.0.1"), peer.port(), 2000));
    // Far more than the socket buffers hold: the send waits for FD_WRITE while the echo comes back.
    ByteArray block(8 << 20);
    // The pattern repeats every 256 bytes, as 7 is odd and just the low byte is kept.
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i * 7);
    Recorder r;
    ByteArray echoed;
    bool sending = true;
    // The echo must be read meanwhile, or both directions fill up: the owner reads it while serviced. Once
    // the send is done the owner stops, so that what is left comes to the receive below and not to a
    // handler run inside that receive's own wait (which would leave the wait with nothing to come).
    r.onMessagePending = [&](bool& handled) {
        handled = true;
        if (!sending)
            return;
        ByteArray part;
        // The result is not checked, because the hook is also called when no echo has arrived, and
        // part is then empty.
        s->ReceiveArray(part);
        echoed.insert(echoed.end(), part.begin(), part.end());
        // Queues a new message so that the hook is called again. Without it the echo might no
        // longer be read, and the send could stall.
        queueOtherMessage(*s);
    };
    s->SetEvents(&r);
    queueOtherMessage(*s);
    ASSERT_TRUE(s->SyncSendArray(block, 10000));
    // From here on the hook leaves the data alone, and the loop below takes over with what is
    // already in echoed.
    sending = false;
    while (echoed.size() < block.size()) {
        ByteArray part;
        // A count of 0 asks for no fixed amount, so the loop takes the pieces as they come until
        // the total is reached.
        ASSERT_TRUE(s->SyncReceiveArray(part, 0, 5000));
        echoed.insert(echoed.end(), part.begin(), part.end());
    }
    EXPECT_TRUE(echoed == block);
}

TEST_F(AsyncSocketSyncTest, EventsTakenByAWaitAreRaisedAfterwardsInOrder) {
    PyPeer peer({"echo"});
    auto s = std::make_shared<cAsyncSocket>();
    Recorder r;
    s->SetEvents(&r);
    ASSERT_TRUE(s->SyncConnect(QStringLiteral("127.0.0.1"), peer.port(), 2000));
    ASSERT_TRUE(s->SyncSendText(QStringLiteral("hi"), 2000));
    ASSERT_TRUE(s->SyncWaitForEvent(2000, kFdRead));
    EXPECT_TRUE(r.events.empty()); // nothing raised during the waits
    // The next notification through the window first replays what the waits kept.
    s->PostEvent(kFdOob, false);
    ASSERT_TRUE(runUntil([&] { return r.has("After(4)"); }));
    // Gives the index of the first matching entry, or the size of the list if there is none.
    const auto at = [&](const std::string& e) {
        return std::find(r.events.begin(), r.events.end(), e) - r.events.begin();
    };
    EXPECT_EQ(Events(r.events.begin(), r.events.begin() + 3), (Events{"Before(16)", "Connect", "After(16)"}));
    // The connect group must come before the read group, and the read group before the out-of-band
    // one that was posted last.
    EXPECT_LT(at("After(16)"), at("Before(1)"));
    EXPECT_LT(at("After(1)"), at("Before(4)"));
    // The wait for the read notice did not read the bytes, so "hi" is still there when the notice
    // is replayed and Receive is raised.
    EXPECT_TRUE(r.has("Receive"));
}

TEST_F(AsyncSocketSyncTest, NestedWaitsKeepTheirOwnLimits) {
    PyPeer peer({"silent"});
    auto outer = std::make_shared<cAsyncSocket>();
    auto inner = std::make_shared<cAsyncSocket>();
    ASSERT_TRUE(outer->SyncConnect(QStringLiteral("127.0.0.1"), peer.port(), 2000));
    ASSERT_TRUE(inner->SyncConnect(QStringLiteral("127.0.0.1"), peer.port(), 2000));
    Recorder r;
    // Starts as true, so that the check for false also fails if the hook never ran the inner wait.
    bool innerResult = true;
    std::int32_t innerError = 0;
    qint64 innerMs = 0;
    r.onMessagePending = [&](bool& handled) {
        // Just the first call starts an inner wait. Later calls come from the same queued message
        // and would otherwise start more of them.
        if (r.messagePending != 1)
            return;
        QElapsedTimer t;
        t.start();
        innerResult = inner->SyncWaitForEvent(100, kFdRead);
        innerError = inner->LastError().Number;
        innerMs = t.elapsed();
        handled = true;
    };
    outer->SetEvents(&r);
    queueOtherMessage(*outer);
    QElapsedTimer t;
    t.start();
    // The inner wait runs inside this one and on the same thread. The outer limit must neither end
    // early with the inner timeout nor be replaced by it.
    EXPECT_FALSE(outer->SyncWaitForEvent(500, kFdRead));
    EXPECT_EQ(outer->LastError().Number, kTimeout);
    EXPECT_GE(t.elapsed(), 499);
    EXPECT_FALSE(innerResult);
    EXPECT_EQ(innerError, kTimeout);
    EXPECT_GE(innerMs, 99);
    // Staying below 450 shows that the inner wait ended at its own 100 ms and did not last until
    // the outer 500.
    EXPECT_LT(innerMs, 450);
}

TEST_F(AsyncSocketSyncTest, OtherSocketsEventsWaitUntilTheWaitEnds) {
    PyPeer silent({"silent"});
    PyPeer talker({"send-close", "6e657773"}); // "news"
    auto waiting = std::make_shared<cAsyncSocket>();
    ASSERT_TRUE(waiting->SyncConnect(QStringLiteral("127.0.0.1"), silent.port(), 2000));
    auto other = std::make_shared<cAsyncSocket>();
    Recorder ro;
    QString news;
    ro.onReceive = [&] { news += other->ReceiveText(); };
    other->SetEvents(&ro);
    ASSERT_TRUE(other->Connect(QStringLiteral("127.0.0.1"), talker.port()));
    // The talker connects, sends and closes while this wait runs on the same thread, so the
    // notices for the other socket become due in the middle of it.
    EXPECT_FALSE(waiting->SyncWaitForEvent(300, kFdRead));
    EXPECT_TRUE(ro.events.empty()); // kept in the queue meanwhile
    // Close comes after the data, so the text is complete once it is seen.
    ASSERT_TRUE(runUntil([&] { return ro.has("Close"); }));
    EXPECT_EQ(news, QStringLiteral("news"));
    EXPECT_EQ(Events(ro.events.begin(), ro.events.begin() + 3),
              (Events{"Before(16)", "Connect", "After(16)"}));
}

} // namespace

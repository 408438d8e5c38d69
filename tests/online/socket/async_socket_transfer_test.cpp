// Sending, receiving and the code-page conversions of the asynchronous socket.
#include "socket_test_support.h"

#include <gtest/gtest.h>

using namespace sr::online;
using namespace sr::online::test;

namespace {

// Checks first the conversion between text and bytes by code page, without a socket, and then the
// calls that return at once on connected and datagram sockets. The connected tests use a silent
// peer, so there is never anything to read and the results do not depend on timing. The datagram
// test binds two sockets on the local address and lets the loop announce what arrives. The last
// test asks the machine for its name, adapters and routes.
class AsyncSocketTransferTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApp(); }
};

ByteArray bytes(std::initializer_list<int> v) {
    ByteArray b;
    for (int x : v)
        b.push_back(static_cast<std::uint8_t>(x));
    return b;
}

TEST_F(AsyncSocketTransferTest, TextConversionWithCodePages) {
    EXPECT_EQ(ToTextArray(QStringLiteral("\u20AC"), 65001), bytes({0xE2, 0x82, 0xAC}));
    // Without a code page the text becomes UTF-8: three euro signs of three bytes make nine.
    EXPECT_EQ(ToTextArray(QStringLiteral("\u20AC\u20AC\u20AC")).size(), 9u);
    EXPECT_EQ(ToTextArray(QStringLiteral("caf\u00E9"), 1252), bytes({'c', 'a', 'f', 0xE9}));
    // Code page -1 stands for UTF-16 with the low byte first, so a plain letter is followed by a
    // zero byte.
    EXPECT_EQ(ToTextArray(QStringLiteral("AB"), -1), bytes({'A', 0, 'B', 0}));
    // Empty text gives no bytes in these code pages, so no terminating zero is added.
    for (int cp : {65001, 1252, -1, 437})
        EXPECT_TRUE(ToTextArray(QString(), cp).empty()) << cp;

    EXPECT_EQ(FromTextArray(bytes({'A', 0, 'B', 0}), -1), QStringLiteral("AB"));
    // Read as UTF-8, the same bytes are four characters, as zero bytes are kept and do not end the
    // text. The expected string needs its length given for the same reason.
    EXPECT_EQ(FromTextArray(bytes({'A', 0, 'B', 0}), 65001), QString::fromUtf16(u"A\0B\0", 4));
    EXPECT_EQ(FromTextArray(bytes({0xE2, 0x82, 0xAC})), QStringLiteral("\u20AC"));
    EXPECT_EQ(FromTextArray(bytes({'c', 'a', 'f', 0xE9}), 1252), QStringLiteral("caf\u00E9"));
    EXPECT_TRUE(FromTextArray(ByteArray(), 65001).isEmpty());
    EXPECT_TRUE(FromTextArray(bytes({'x'}), 123456).isEmpty()); // unknown code page: empty, no error
    // UTF-16 input converts back through UTF-8 unchanged.
    const QString jingle = QStringLiteral("J\u00F6rg's \"Intro\" $1 & \U0001F3B5");
    EXPECT_EQ(FromTextArray(ToTextArray(jingle, -1), -1), jingle);
    EXPECT_EQ(FromTextArray(ToTextArray(jingle)), jingle);
}

TEST_F(AsyncSocketTransferTest, ReceiveArrayWithNothingToReadIsAnEmptySuccess) {
    PyPeer peer({"silent"});
    auto s = std::make_shared<cAsyncSocket>();
    ASSERT_TRUE(s->SyncConnect(QStringLiteral("127.0.0.1"), peer.port(), 2000));
    // Filled beforehand, so that the check shows the call emptying the buffer and not just leaving
    // it alone.
    ByteArray buf{1, 2, 3};
    EXPECT_TRUE(s->ReceiveArray(buf));
    EXPECT_TRUE(buf.empty());
    EXPECT_EQ(s->LastError().Number, 0);
    EXPECT_TRUE(s->ReceiveText().isEmpty());
}

TEST_F(AsyncSocketTransferTest, SendingEmptyAndToAnUnresolvableHost) {
    PyPeer peer({"silent"});
    auto s = std::make_shared<cAsyncSocket>();
    ASSERT_TRUE(s->SyncConnect(QStringLiteral("127.0.0.1"), peer.port(), 2000));
    EXPECT_TRUE(s->SendArray(ByteArray()));
    EXPECT_EQ(s->Send("abcd", 4), 4);
    EXPECT_EQ(s->LastSendBytes(), 4);
    EXPECT_EQ(s->Send("xy", 2, QStringLiteral("nowhere.invalid"), 80), -1);
    EXPECT_EQ(s->LastError().Number, 10022);
    // The failed send leaves the count of the last successful one in place.
    EXPECT_EQ(s->LastSendBytes(), 4);
    EXPECT_FALSE(s->SendArray(bytes({1}), QStringLiteral("nowhere.invalid"), 80));
    EXPECT_EQ(s->LastError().Number, 10022);
}

TEST_F(AsyncSocketTransferTest, DatagramsWithAndWithoutTheSenderAddress) {
    auto receiver = std::make_shared<cAsyncSocket>();
    auto sender = std::make_shared<cAsyncSocket>();
    Recorder rr;
    receiver->SetEvents(&rr);
    // Type 2 is a datagram socket, and port 0 lets the system choose. The ports are then read
    // back, since the sender needs the one and the last check the other.
    ASSERT_TRUE(receiver->Create(0, 2, kFdAllEvents, QStringLiteral("127.0.0.1")));
    ASSERT_TRUE(sender->Create(0, 2, kFdAllEvents, QStringLiteral("127.0.0.1")));
    QString raddr, saddr;
    std::int32_t rport = 0, sport = 0;
    ASSERT_TRUE(receiver->GetSockName(raddr, rport));
    ASSERT_TRUE(sender->GetSockName(saddr, sport));

    ASSERT_TRUE(sender->SendText(QStringLiteral("one"), raddr, rport));
    ASSERT_TRUE(runUntil([&] { return rr.has("Receive"); }));
    char buf[16] = {};
    // One receive takes one datagram, so three bytes come back although the buffer holds 16.
    EXPECT_EQ(receiver->Receive(buf, sizeof buf), 3); // address left out: nothing written back
    EXPECT_EQ(std::string(buf, 3), "one");

    ASSERT_TRUE(sender->SendText(QStringLiteral("two"), QStringLiteral("localhost"), rport));
    // Without this the Receive entry of the first datagram would end the wait below at once.
    // Nothing is lost, because the loop has not run since the send.
    rr.events.clear();
    ASSERT_TRUE(runUntil([&] { return rr.has("Receive"); }));
    QString from;
    std::int32_t fromPort = 0;
    EXPECT_EQ(receiver->ReceiveText(&from, &fromPort), QStringLiteral("two"));
    EXPECT_EQ(from, QStringLiteral("127.0.0.1"));
    // The port reported with the datagram must be the one the sender was bound to.
    EXPECT_EQ(fromPort, sport);
}

TEST_F(AsyncSocketTransferTest, LocalHostWithAdaptersAndRoutes) {
    cAsyncSocket s;
    QString name, address;
    std::vector<AdapterInfoEntry> adapters;
    std::vector<ForwardEntry> routes;
    ASSERT_TRUE(s.GetLocalHost(name, address, &adapters, &routes));
    EXPECT_FALSE(name.isEmpty());
    // Three dots mark a dotted IPv4 address.
    EXPECT_EQ(address.count(QLatin1Char('.')), 3);
    bool loopback = false;
    for (const auto& a : adapters) {
        // Adapters without an address must be left out of the list.
        EXPECT_NE(a.IpAddress, QStringLiteral("0.0.0.0"));
        if (a.IpAddress == QStringLiteral("127.0.0.1")) {
            loopback = true;
            EXPECT_EQ(a.IpMask, QStringLiteral("255.0.0.0"));
            // 24 is the Windows interface type for loopback.
            EXPECT_EQ(a.Type, 24u);
            EXPECT_FALSE(a.AdapterName.isEmpty());
        }
    }
    EXPECT_TRUE(loopback);
    // The list of routes may be empty, in which case nothing is checked here.
    for (const auto& r : routes)
        EXPECT_EQ(r.Destination.count(QLatin1Char('.')), 3);
}

} // namespace

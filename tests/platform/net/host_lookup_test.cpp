/*
 * Checks host lookups that answer by window message, and the blocking form. A request returns a
 * handle at once; the answer is a message with that handle in wParam and the error in the high
 * word of lParam. The addresses are then collected with TakeHostAddresses.
 */
#include "loopback.h"
#include "platform/net/host_lookup.h"
#include "platform/net/net_errors.h"
#include "platform/net/winsock.h"

#include <gtest/gtest.h>

using namespace sr::net;
using namespace sr::net::test;

namespace {

constexpr std::uint32_t kDone = WM_USER + 1;

std::string first(const std::vector<std::uint32_t>& a) {
    return a.empty() ? std::string() : winsock::inet_ntoa(a.front());
}

TEST(HostLookup, ResultsArriveAsMessagesWithTheirHandle) {
    NotifyWindow window;
    // localhost matches in any case, as the last label of a longer name and with a trailing dot.
    // The `.invalid` ending is reserved, so it gives a dependable failure.
    const struct {
        const char* name;
        int error;
        const char* address;
    } cases[] = {
        {"localhost", 0, "127.0.0.1"},
        {"Jingles.LOCALHOST.", 0, "127.0.0.1"},
        {"studio.invalid", WSAHOST_NOT_FOUND, ""},
        {"127.0.0.1", 0, "127.0.0.1"}, // through the name service on a worker thread
    };
    for (const auto& c : cases) {
        const std::int32_t h = WSAAsyncGetHostByName(window, kDone, c.name);
        ASSERT_NE(h, 0);
        WindowMessage m;
        ASSERT_TRUE(nextMessage(window, m, kDone, kDone)) << c.name;
        EXPECT_EQ(m.wParam, h);
        EXPECT_EQ((m.lParam >> 16) & 0xFFFF, c.error) << c.name;
        std::vector<std::uint32_t> addrs;
        // A failed lookup also has an entry to take, with an empty list.
        EXPECT_TRUE(TakeHostAddresses(h, addrs));
        EXPECT_EQ(first(addrs), c.address);
        EXPECT_FALSE(TakeHostAddresses(h, addrs)); // taken once
    }
}

TEST(HostLookup, CancelledRequestPostsNothing) {
    NotifyWindow window;
    const std::int32_t h = WSAAsyncGetHostByName(window, kDone, "localhost");
    EXPECT_EQ(WSACancelAsyncRequest(h), 0);
    WindowMessage m;
    EXPECT_FALSE(window.PeekMessage(m, kDone, kDone, false));
    const std::int32_t h2 = WSAAsyncGetHostByName(window, kDone, "127.0.0.1");
    EXPECT_EQ(WSACancelAsyncRequest(h2), 0);
    // The first cancel has already forgotten the handle.
    EXPECT_EQ(WSACancelAsyncRequest(h2), SOCKET_ERROR);
    // A later request still comes through, and only it.
    const std::int32_t h3 = WSAAsyncGetHostByName(window, kDone, "localhost");
    ASSERT_TRUE(nextMessage(window, m, kDone, kDone));
    EXPECT_EQ(m.wParam, h3);
    std::vector<std::uint32_t> a;
    TakeHostAddresses(h3, a);
    // Checked after h3 has been answered, which gives a stray answer for h or h2 time to turn up.
    EXPECT_TRUE(nothingQueued(window, kDone, kDone));
}

TEST(HostLookup, BlockingLookup) {
    std::vector<std::uint32_t> a;
    EXPECT_EQ(ResolveHostBlocking("localhost", a), 0);
    EXPECT_EQ(first(a), "127.0.0.1");
    EXPECT_EQ(ResolveHostBlocking("nothing.invalid", a), WSAHOST_NOT_FOUND);
    // The list still held the address from the first lookup, so this shows that a failure clears
    // it.
    EXPECT_TRUE(a.empty());
}

} // namespace

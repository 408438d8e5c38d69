// The per-thread notification owner: one per thread, its socket table, and results for the right socket.
#include "socket_test_support.h"

#include "online/socket/notify_owner.h"
#include "platform/net/winsock.h"

#include <gtest/gtest.h>

#include <thread>

using namespace sr::online;
using namespace sr::online::test;

namespace {

// The tests share no sockets. Each relies on the previous one having dropped its own, because the
// owner of a thread lives as long as something on it still holds it.
class NotifyOwnerTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApp(); }
};

// Makes distinct non-null pointers that serve only as table entries: fake(1) is 0x1010. No object
// lies behind them, so nothing may dereference one.
cAsyncSocket* fake(std::size_t i) {
    return reinterpret_cast<cAsyncSocket*>(0x1000 + i * 16);
}

TEST_F(NotifyOwnerTest, OneOwnerPerThreadWhileSocketsLive) {
    ASSERT_FALSE(NotifyOwner::Current());
    // Taken as a baseline, so the checks below hold whatever count earlier tests left.
    const int startups = sr::net::winsock::StartupCount();
    auto a = std::make_shared<cAsyncSocket>();
    auto owner = NotifyOwner::Current();
    ASSERT_TRUE(owner);
    ASSERT_NE(owner->frNotifyWindow(), nullptr);
    EXPECT_EQ(sr::net::winsock::StartupCount(), startups + 1);
    auto b = std::make_shared<cAsyncSocket>();
    EXPECT_EQ(b->Owner(), owner); // the second socket makes neither window nor owner

    std::shared_ptr<NotifyOwner> otherThreads;
    // The temporary socket dies inside the thread, but the copied pointer keeps its owner alive.
    // Both owners therefore exist at the comparison, and different addresses prove different
    // objects.
    std::thread([&] { otherThreads = cAsyncSocket().Owner(); }).join();
    EXPECT_NE(otherThreads, owner);
    otherThreads.reset();

    // The test's own reference would keep the owner alive by itself, so it goes too before the
    // check that nothing is left.
    owner.reset();
    a.reset();
    b.reset();
    EXPECT_FALSE(NotifyOwner::Current());
    EXPECT_EQ(sr::net::winsock::StartupCount(), startups); // cleaned up once the last socket went
}

TEST_F(NotifyOwnerTest, TableGrowsByDoublingAndHasALimit) {
    auto keep = std::make_shared<cAsyncSocket>();
    auto owner = keep->Owner();
    EXPECT_EQ(owner->TableSize(), NotifyOwner::kInitialSlots);
    // One entry more than the limit, for the add that is refused; the -1 shows afterwards that a
    // refusal leaves the caller's slot alone.
    std::vector<std::int32_t> slotOf(NotifyOwner::kMaxSlots + 1, -1);
    for (std::int32_t i = 0; i < 512; ++i)
        ASSERT_TRUE(owner->frAddSocket(fake(i), slotOf[i]));
    EXPECT_EQ(owner->TableSize(), 512);
    // The table is exactly full with 512 entries, so this add, the 513th, is the one that doubles
    // it to 1024.
    ASSERT_TRUE(owner->frAddSocket(fake(512), slotOf[512]));
    EXPECT_EQ(owner->TableSize(), 1024);
    for (std::int32_t i = 513; i < NotifyOwner::kMaxSlots; ++i)
        ASSERT_TRUE(owner->frAddSocket(fake(i), slotOf[i])) << i;
    EXPECT_EQ(owner->TableSize(), NotifyOwner::kMaxSlots);
    EXPECT_FALSE(owner->frAddSocket(fake(NotifyOwner::kMaxSlots), slotOf[NotifyOwner::kMaxSlots]));
    EXPECT_EQ(slotOf[NotifyOwner::kMaxSlots], -1);
    auto refused = std::make_shared<cAsyncSocket>();
    EXPECT_FALSE(refused->Create());
    EXPECT_EQ(refused->LastError().Number, 10024);
    EXPECT_TRUE(refused->IsClosed());
    // Connect makes its own socket; when it cannot, the call fails instead of waiting for nothing.
    EXPECT_FALSE(refused->Connect(QStringLiteral("127.0.0.1"), 9));
    EXPECT_EQ(refused->LastError().Number, 10024);
    for (std::int32_t i = 0; i < NotifyOwner::kMaxSlots; ++i)
        owner->frRemoveSocket(fake(i), slotOf[i]);
    // The socket in keep is still alive here but never called Create, so zero also shows that the
    // refused Create and Connect left no entry behind.
    EXPECT_EQ(owner->SocketCount(), 0);
}

TEST_F(NotifyOwnerTest, ANewSocketGetsTheNextSlot) {
    auto a = std::make_shared<cAsyncSocket>();
    ASSERT_TRUE(a->Create());
    const std::int32_t first = a->NotifySlot();
    a->Close_();
    EXPECT_EQ(a->NotifySlot(), -1);
    auto b = std::make_shared<cAsyncSocket>();
    ASSERT_TRUE(b->Create());
    EXPECT_NE(b->NotifySlot(), first);
    // A late message for the freed slot, even with the reused handle, reaches nobody.
    Recorder r;
    b->SetEvents(&r);
    // The message pairs the old slot of a with the live handle of b. Delivery by handle would
    // reach b's recorder; delivery by slot finds nobody.
    b->Owner()->frNotifyWindow()->PostMessage(kMsgSocketBase + first, b->SocketHandle(), kFdWrite);
    runFor(30);
    EXPECT_TRUE(r.events.empty());
}

TEST_F(NotifyOwnerTest, TwoSocketsResolvingAtOnceEachGetTheirOwnResult) {
    PyPeer peer({"echo"});
    auto a = std::make_shared<cAsyncSocket>();
    auto b = std::make_shared<cAsyncSocket>();
    Recorder ra, rb;
    a->SetEvents(&ra);
    b->SetEvents(&rb);
    ASSERT_TRUE(a->Connect(QStringLiteral("localhost"), peer.port()));
    // The top-level name .invalid is reserved and never resolves, so this lookup fails while the
    // other succeeds.
    ASSERT_TRUE(b->Connect(QStringLiteral("mixer.invalid"), peer.port()));
    ASSERT_TRUE(runUntil([&] { return ra.has("Connect") && !rb.events.empty(); }));
    EXPECT_EQ(ra.events.front(), "Resolve(127.0.0.1)");
    // Comparing the whole list, not just its first entry, shows that nothing of a's lookup or
    // connection reached b.
    EXPECT_EQ(rb.events, (std::vector<std::string>{"Error(11001,32768)"}));
}

} // namespace

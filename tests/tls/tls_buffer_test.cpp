// The message buffer: writers, readers, nested length blocks and the byte-array primitives.
#include "tests/tls/tls_test_util.h"
#include "tls/tls_buffer.h"

#include <gtest/gtest.h>

namespace sr::tls {
namespace {
using test::Hex;

// Data may be longer than Size because the array grows ahead of the writing, so only the first
// Size bytes count as content. After 8 written bytes Data holds 256, and comparing the whole array
// would fail.
Bytes Content(const TlsBuffer& b) {
    return Bytes(b.Data.begin(), b.Data.begin() + b.Size);
}

TEST(TlsBuffer, WritesBigEndianIntegersOfEachWidth) {
    TlsBuffer b;
    pvBufferWriteLong(b, 0x00010203, 3);
    pvBufferWriteLong(b, 0xA1B2C3D4, 4);
    pvBufferWriteLong(b, 0x1FF, 1); // only the low byte
    EXPECT_EQ(Content(b), Hex("010203 a1b2c3d4 ff"));
    EXPECT_EQ(b.Data.size(), 256u); // the first allocation is 256 bytes
}

TEST(TlsBuffer, GrowsToExactlyTheNeededLengthAfterTheFirstAllocation) {
    TlsBuffer b;
    pvBufferWriteBlob(b, nullptr, 250);
    // The first 250 bytes fit into the initial 256. Ten more need 260, and the array must grow to
    // just that, not to a doubled size.
    pvBufferWriteBlob(b, nullptr, 10);
    EXPECT_EQ(b.Data.size(), 260u);
    EXPECT_EQ(b.Size, 260);
}

TEST(TlsBuffer, ReadingPastTheEndGivesZeroAndStillAdvances) {
    TlsBuffer b;
    b.Data = Hex("0102");
    b.Size = 2;
    uint32_t v = 99;
    pvBufferReadLong(b, v, 2);
    EXPECT_EQ(v, 0x0102u);
    pvBufferReadLong(b, v, 2);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(b.Pos, 4);
    Bytes out;
    // From position 1 only the byte 02 is left. The three missing bytes are read as zeros, and Pos
    // still moves by the full 4, from 1 to 5.
    b.Pos = 1;
    pvBufferReadArray(b, out, 4);
    EXPECT_EQ(out, Hex("02000000"));
    EXPECT_EQ(b.Pos, 5);
    pvBufferReadArray(b, out, -1);
    EXPECT_TRUE(out.empty());
}

TEST(TlsBuffer, NestedLengthBlocksAreFilledWhenClosedInnermostFirst) {
    TlsBuffer b;
    pvBufferWriteBlockStart(b, 2);
    pvBufferWriteLong(b, 0xAA);
    pvBufferWriteBlockStart(b, 3);
    pvBufferWriteString(b, "abc");
    pvBufferWriteBlockEnd(b);
    pvBufferWriteBlockEnd(b);
    // The outer length counts the byte AA, the three inner length bytes and the three letters: 1 +
    // 3 + 3 = 7.
    EXPECT_EQ(Content(b), Hex("0007 aa 000003 616263"));
    EXPECT_TRUE(b.OpenBlocks.empty());

    uint32_t outer = 0, inner = 0;
    pvBufferReadBlockStart(b, 2, outer);
    b.Pos += 1;
    pvBufferReadBlockStart(b, 3, inner);
    EXPECT_EQ(outer, 7u);
    EXPECT_EQ(inner, 3u);
    ASSERT_EQ(b.OpenBlocks.size(), 2u);
    // On reading, pos holds the end of the block: the inner content starts at 2 + 1 + 3 = 6 and is
    // 3 bytes long.
    EXPECT_EQ(b.OpenBlocks.back().pos, 9);
    pvBufferReadBlockEnd(b);
    pvBufferReadBlockEnd(b);
    EXPECT_TRUE(b.OpenBlocks.empty());
}

TEST(TlsBuffer, EofCutsTheArrayAndRestartsWriting) {
    TlsBuffer b;
    pvBufferWriteBlob(b, nullptr, 10);
    pvBufferWriteEOF(b);
    EXPECT_EQ(b.Data.size(), 10u);
    EXPECT_EQ(b.Size, 0);
    pvBufferWriteLong(b, 7);
    EXPECT_EQ(b.Data[0], 7);
}

TEST(TlsBuffer, WritingFromTheBufferItselfSurvivesGrowth) {
    TlsBuffer b;
    // Exactly 256 bytes fill the first allocation, so the next write has to grow the array its
    // source pointer points into.
    pvBufferWriteString(b, std::string(256, 'x'));
    pvBufferWriteBlob(b, b.Data.data(), 256); // forces a reallocation while reading from the old array
    EXPECT_EQ(Content(b), Bytes(512, 'x'));
}

TEST(TlsBuffer, RecordNonceXorsTheCounterIntoTheLastIvBytes) {
    const Bytes iv = Hex("000102030405060708090a0b");
    Bytes nonce;
    pvArrayXor(nonce, iv, 0);
    EXPECT_EQ(nonce, iv);
    pvArrayXor(nonce, iv, 0x0102);
    // The counter is aligned to the right: 0a ^ 01 = 0b and 0b ^ 02 = 09.
    EXPECT_EQ(nonce, Hex("00010203040506070809 0b 09"));
    pvArrayXor(nonce, iv, 0xFFFFFFFF);
    EXPECT_EQ(nonce, Hex("0001020304050607 f7 f6 f5 f4"));
}

TEST(TlsBuffer, SwapExchangesArraysAndSizesWithoutCopying) {
    Bytes a = {1, 2, 3}, b = {9};
    int32_t sa = 3, sb = 1;
    // Taken before the swap, so that finding it again in b shows the storage itself changed hands.
    const uint8_t* pa = a.data();
    pvArraySwap(a, sa, b, sb);
    EXPECT_EQ(b.data(), pa);
    EXPECT_EQ(sa, 1);
    EXPECT_EQ(sb, 3);
    EXPECT_EQ(a, Bytes{9});
}

} // namespace
} // namespace sr::tls

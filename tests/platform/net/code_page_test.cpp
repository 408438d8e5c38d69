/*
 * Checks conversion between UTF-16 and the encodings named by code page numbers, and the search
 * for the part of a buffer that ends on a whole character. The encode and decode helpers expect
 * success themselves, so tests can compare results directly; the test for failure calls the
 * converter without them.
 */
#include "platform/net/code_page.h"

#include <gtest/gtest.h>

using namespace sr::net;
using Bytes = std::vector<std::uint8_t>;

namespace {
Bytes encode(int cp, const std::u16string& s) {
    Bytes out;
    EXPECT_TRUE(WideCharToMultiByte(cp, s.data(), s.size(), out));
    return out;
}
std::u16string decode(int cp, const Bytes& b) {
    std::u16string out;
    EXPECT_TRUE(MultiByteToWideChar(cp, b.data(), b.size(), out));
    return out;
}
} // namespace

TEST(NetCodePage, Utf8EncodesAndDecodes) {
    EXPECT_EQ(encode(65001, u"\u20AC"), (Bytes{0xE2, 0x82, 0xAC}));
    EXPECT_EQ(encode(65001, u"\u20AC\u20AC\u20AC").size(), 9u);
    EXPECT_EQ(encode(65001, u"J\u00F6rg & \U0001F3B5"),
              (Bytes{'J', 0xC3, 0xB6, 'r', 'g', ' ', '&', ' ', 0xF0, 0x9F, 0x8E, 0xB5}));
    EXPECT_EQ(decode(65001, Bytes{'J', 0xC3, 0xB6, 'r', 'g', ' ', 0xF0, 0x9F, 0x8E, 0xB5}),
              u"J\u00F6rg \U0001F3B5");
    // Half a surrogate pair has no UTF-8 form, so U+FFFD is written in its place and the call
    // still succeeds.
    EXPECT_EQ(encode(65001, std::u16string(1, char16_t(0xD800))),
              (Bytes{0xEF, 0xBF, 0xBD})); // lone surrogate
}

TEST(NetCodePage, MalformedUtf8BecomesReplacementCharacters) {
    EXPECT_EQ(decode(65001, Bytes{'a', 0xFF, 'b'}), u"a\uFFFDb");
    // A valid start cut short gives one replacement for both bytes. In the next two cases no valid
    // sequence begins, so each byte gets its own.
    EXPECT_EQ(decode(65001, Bytes{'a', 0xE2, 0x82}), u"a\uFFFD");             // cut short
    EXPECT_EQ(decode(65001, Bytes{0xC0, 0xAF}), u"\uFFFD\uFFFD");             // overlong
    EXPECT_EQ(decode(65001, Bytes{0xED, 0xA0, 0x80}), u"\uFFFD\uFFFD\uFFFD"); // encoded surrogate
}

TEST(NetCodePage, WindowsCodePagesGoThroughTheConverter) {
    EXPECT_EQ(encode(1252, u"caf\u00E9 \u20AC"), (Bytes{'c', 'a', 'f', 0xE9, ' ', 0x80}));
    EXPECT_EQ(decode(1252, Bytes{'c', 'a', 'f', 0xE9, ' ', 0x80}), u"caf\u00E9 \u20AC");
    EXPECT_EQ(decode(437, Bytes{0x82, 0x9C}), u"\u00E9\u00A3");
    EXPECT_EQ(encode(1252, u"a\u4E2Db"), (Bytes{'a', '?', 'b'})); // not in the code page
    // 1200 is UTF-16 with the low byte first, so each pair of bytes is one unit.
    EXPECT_EQ(decode(1200, Bytes{'A', 0, 'B', 0}), u"AB");
}

TEST(NetCodePage, UnknownCodePageFails) {
    std::u16string out;
    Bytes b{'x'};
    EXPECT_FALSE(MultiByteToWideChar(-5, b.data(), b.size(), out));
    EXPECT_FALSE(MultiByteToWideChar(99999, b.data(), b.size(), out));
}

TEST(NetCodePage, CompletePrefixLeavesOutAnUnfinishedUtf8Character) {
    // Bytes are held back when more input could still complete them: E2 82 waits for a third byte,
    // so 1 is returned. E0 80 can no longer become valid and counts as complete, or a reader would
    // wait for it forever.
    const struct {
        Bytes bytes;
        std::size_t complete;
    } cases[] = {
        {{'a', 0xE2, 0x82}, 1},
        {{'a', 0xE2}, 1},
        {{0xE2, 0x82, 0xAC}, 3},
        {{'a', 0xF0, 0x9F, 0x8E}, 1},
        {{'a', 0xFF}, 2},
        {{'a', 0xE0, 0x80}, 3},
        {{}, 0},
        {{0x82, 0x82}, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompletePrefixLength(65001, c.bytes.data(), c.bytes.size()), c.complete);
    Bytes latin{'a', 0xE2};
    // In a single-byte code page E2 is a whole character, so nothing is held back.
    EXPECT_EQ(CompletePrefixLength(1252, latin.data(), latin.size()), 2u);
}

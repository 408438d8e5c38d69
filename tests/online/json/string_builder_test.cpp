/*
 * Drives the growing text buffer through its public calls and compares its text, length and
 * capacity with worked-out numbers. Lengths and capacities count UTF-16 units, and capacity
 * normally moves in multiples of the chunk size. Range failures arrive as VbError exceptions,
 * which a helper turns into plain numbers so that the same buffer can be examined afterwards for
 * unwanted changes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "online/json/string_builder.h"
#include "platform/error/vb_error.h"

namespace sr::json {
namespace {

// Returns 0 when the call throws nothing, so a missing error shows up as a plain mismatch; an
// exception of another type passes through and fails the test.
int errorNumberOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const VbError& e) {
        return e.number();
    }
    return 0;
}

TEST(StringBuilder, GrowsInWholeChunks) {
    cStringBuilder b;
    EXPECT_EQ(b.toString(), u"");
    EXPECT_EQ(b.Capacity(), 0);
    EXPECT_EQ(b.ChunkSize(), 8192);
    // One unit more than a chunk, so two chunks are reserved: 2 * 8192 = 16384.
    b.Append(std::u16string(8193, u'a'));
    EXPECT_EQ(b.Length(), 8193);
    EXPECT_EQ(b.Capacity(), 16384);
    b.Append(std::u16string(8191, u'b')); // exactly fills the second chunk
    EXPECT_EQ(b.Capacity(), 16384);
    b.AppendNL(u"end");
    EXPECT_EQ(b.Capacity(), 24576);
    EXPECT_TRUE(b.toString().ends_with(u"bend\r\n"));

    cStringBuilder small;
    small.ChunkSize(100);
    small.AppendByVal(std::u16string(250, u'x'));
    EXPECT_EQ(small.Capacity(), 300);
    // No multiple of 0 can reach the needed size, so the capacity becomes the exact length, 250 +
    // 60 = 310.
    small.ChunkSize(0); // growth still ends: just what is needed
    small.Append(std::u16string(60, u'y'));
    EXPECT_EQ(small.Capacity(), 310);
    EXPECT_EQ(small.Length(), 310);
}

TEST(StringBuilder, InsertAndRemoveCheckTheirRange) {
    cStringBuilder b;
    b.Append(u"Jingle");
    b.Insert(6, u" 1"); // at the length: appends
    EXPECT_EQ(b.toString(), u"Jingle 1");
    b.InsertByVal(0, u"« ");
    EXPECT_EQ(b.toString(), u"« Jingle 1");
    EXPECT_EQ(errorNumberOf([&] { b.Insert(b.Length() + 1, u"x"); }), err::kSubscriptOutOfRange);
    EXPECT_EQ(errorNumberOf([&] { b.Insert(-1, u"x"); }), err::kSubscriptOutOfRange);
    EXPECT_EQ(b.toString(), u"« Jingle 1");

    b.Remove(b.Length(), 0); // nothing at the end
    EXPECT_EQ(b.toString(), u"« Jingle 1");
    b.Remove(0, 2);
    EXPECT_EQ(b.toString(), u"Jingle 1");
    // The text has 8 units: removing 2 from position 7 would end at 9, and position 9 is past the
    // end even for a count of 0.
    EXPECT_EQ(errorNumberOf([&] { b.Remove(7, 2); }), err::kSubscriptOutOfRange);
    EXPECT_EQ(errorNumberOf([&] { b.Remove(9, 0); }), err::kSubscriptOutOfRange);
    EXPECT_EQ(errorNumberOf([&] { b.Remove(2, -1); }), err::kSubscriptOutOfRange);
    EXPECT_EQ(b.toString(), u"Jingle 1");
    EXPECT_EQ(b.Capacity(), 8192);

    // The view points into the buffer being appended to, so the source must stay readable while
    // the text grows.
    b.Append(b.view()); // a piece of its own text
    EXPECT_EQ(b.toString(), u"Jingle 1Jingle 1");
}

TEST(StringBuilder, FindStaysWithinTheBuiltText) {
    cStringBuilder b;
    b.Append(u"Intro Été intro");
    EXPECT_EQ(b.Find(u"o"), 5);
    // Results are 1-based with 0 for no match: the first o is character 5 and the last is
    // character 15.
    EXPECT_EQ(b.Find(u"o", 6), 15); // the last character of the text
    EXPECT_EQ(b.Find(u"intro", 0, 0), 11);
    EXPECT_EQ(b.Find(u"INTRO", 2, 1), 11);
    EXPECT_EQ(b.Find(u"été", 0, 1), 7);
    EXPECT_EQ(b.Find(u"été", 0, 0), 0);
    EXPECT_EQ(b.Find(u"  "), 0); // the blank spare part never matches
    EXPECT_EQ(b.Find(u"o ", 6), 0);
    EXPECT_EQ(b.Find(u"x", 100), 0);
}

TEST(StringBuilder, HeapMinimizeAndTheStringKeepWholeChunks) {
    cStringBuilder b;
    b.Append(std::u16string(3 * 8192, u'a'));
    // Only HeapMinimize gives the chunks back: ten units fit in one, so three chunks become one.
    b.TheString(u"0123456789"); // the capacity does not shrink
    EXPECT_EQ(b.Capacity(), 3 * 8192);
    EXPECT_EQ(b.toString(), u"0123456789");
    EXPECT_EQ(b.Find(u"a"), 0);
    b.HeapMinimize();
    EXPECT_EQ(b.Capacity(), 8192);
    EXPECT_EQ(b.toString(), u"0123456789");

    b.TheString(u"");
    EXPECT_EQ(b.Capacity(), 0);
    EXPECT_EQ(b.Length(), 0);
    b.Append(u"x");
    b.Clear();
    EXPECT_EQ(b.Capacity(), 0);
    EXPECT_EQ(b.toString(), u"");
}

} // namespace
} // namespace sr::json

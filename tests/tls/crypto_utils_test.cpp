// The layer's shared utilities: base64, numbered lists, range limits, the system version.
#include "tests/tls/tls_test_util.h"
#include "tls/crypto_utils.h"
#include "tls/tls_collection.h"

#include <gtest/gtest.h>

namespace sr::tls {
namespace {

// The decoder is lenient: it has no error result, so malformed text still yields whatever bytes
// its complete groups give.
TEST(TlsBase64, DecodesGroupsAndPadding) {
    struct Case {
        const char* text;
        Bytes expected;
    };
    // A short last group needs its padding to count: "RA==" adds the byte 0x44, while a bare "RA"
    // adds nothing. In "Q!JD" the values 16, 0, 9 and 3 join to 0x400243, hence 40 02 43.
    const Case cases[] = {
        {"QUJD", {0x41, 0x42, 0x43}},
        {"QUI=", {0x41, 0x42}},
        {"QQ==", {0x41}},
        {"QUJDRA", {0x41, 0x42, 0x43}}, // an incomplete last group is dropped
        {"", {}},
        {"=", {}},
        {"QU\r\nJD", {0x41, 0x42, 0x43}}, // line breaks are skipped
        {"QUJD\r\nRA==\r\n", {0x41, 0x42, 0x43, 0x44}},
        {"+/+/", {0xFB, 0xFF, 0xBF}},
        {"Q!JD", {0x40, 0x02, 0x43}}, // a character outside the alphabet counts as 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(FromBase64Array(c.text), c.expected) << c.text;
}

// The text alternates keys and values, and each key becomes an index. The table is one longer than
// its largest kept key, 5 + 1 = 6 here, and a key that is not a number gives no table at all.
TEST(TlsSplitOrReindex, BuildsAnArrayIndexedByKey) {
    EXPECT_FALSE(SplitOrReindex("x|a", "|").has_value());
    auto table = SplitOrReindex("0|a|5|b", "|");
    ASSERT_TRUE(table.has_value());
    ASSERT_EQ(table->size(), 6u);
    EXPECT_EQ((*table)[0], "a");
    EXPECT_EQ((*table)[5], "b");
    // Indexes without a key hold no value, which callers can tell apart from an empty string.
    for (size_t i = 1; i < 5; ++i)
        EXPECT_FALSE((*table)[i].has_value());
    auto huge = SplitOrReindex("0|a|999999999|b", "|");
    ASSERT_TRUE(huge.has_value());
    EXPECT_EQ(huge->size(), 1u); // keys beyond the table's range are skipped, not allocated
}

// The bounds are inclusive and follow the value, lower one first.
TEST(TlsLimitRange, ClampsToTheBounds) {
    EXPECT_EQ(pvLimitRange(20000, 0, 16384), 16384);
    EXPECT_EQ(pvLimitRange(-1, 0, 16384), 0);
    EXPECT_EQ(pvLimitRange(77, 0, 16384), 77);
}

// Release 6.8 would give 608. The exact number depends on the machine, so only a lower limit and a
// stable answer across calls are checked.
TEST(TlsOsVersion, IsTheKernelReleaseAsMajorTimesHundredPlusMinor) {
    const int32_t v = pvOsVersion();
    EXPECT_GT(v, 200);
    EXPECT_EQ(v, pvOsVersion());
}

TEST(TlsCollectionLookup, FindsKeysWithoutRegardToCaseAndNeverThrows) {
    TlsCollection c;
    EXPECT_TRUE(c.Add(Bytes{1, 2}, "#22"));
    EXPECT_TRUE(c.Add(std::string("Studio"), "Name"));
    // Differs from "Name" only in case, so it counts as a duplicate: Add returns false, the old
    // value stays, and the count below remains 2.
    EXPECT_FALSE(c.Add(int64_t{5}, "name"));
    TlsValue v;
    EXPECT_TRUE(CollectionLookup(c, "NAME", v));
    EXPECT_EQ(ValueText(v), "Studio");
    EXPECT_FALSE(CollectionLookup(c, "#23", v));
    EXPECT_FALSE(CollectionLookup(c, "", v));
    EXPECT_EQ(pvCollectionCount(c), 2);
    // Tries the keys in the order given: "#1" is absent, so the value under "#22" is returned.
    const TlsValue first = pvCollectionFirst(c, {"#1", "#22"});
    ASSERT_NE(ValueBytes(first), nullptr);
    EXPECT_EQ(*ValueBytes(first), (Bytes{1, 2}));
}

} // namespace
} // namespace sr::tls

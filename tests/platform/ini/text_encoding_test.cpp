/*
 * Checks UTF-8 validation, conversion to and from Windows-1252, and cutting text to a byte limit,
 * with an eye to malformed and split characters.
 */
#include <gtest/gtest.h>

#include "platform/ini/text_encoding.h"

using namespace sr::ini;

TEST(TextEncoding, Utf8Validity) {
    struct Case {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"plain", true},
        {"Élégie", true},
        {"\xC3", false},
        {"\xE9t\xE9", false},
        {"\xED\xA0\x80", false}, // a surrogate
        {"\xC0\x80", false},     // overlong NUL
        {"\xF0\x9F\x8E\xB5", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(TextEncoding, Windows1252RoundTripsEveryByte) {
    std::string all;
    // The range takes in 81, 8D, 8F, 90 and 9D, which Windows-1252 leaves undefined; they too must
    // come back unchanged.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    std::string utf8 = Windows1252ToUtf8(all);
    EXPECT_TRUE(IsValidUtf8(utf8));
    std::string back;
    ASSERT_TRUE(Utf8ToWindows1252(utf8, back));
    EXPECT_EQ(back, all);
    EXPECT_FALSE(Utf8ToWindows1252("日", back));
}

TEST(TextEncoding, CutsNeverSplitACharacter) {
    EXPECT_EQ(CutUtf8("abc", 5), "abc");
    EXPECT_EQ(CutUtf8("abé", 3), "ab"); // é takes bytes 3 and 4
    EXPECT_EQ(CutUtf8("abé", 4), "abé");
    EXPECT_EQ(CutUtf8("a🎵", 4), "a");
    EXPECT_EQ(CutEncoded("éééé", 3, TextEncoding::Windows1252), "ééé");
    // The limit counts bytes in the target encoding: three é fit as Windows-1252, but one as
    // UTF-8.
    EXPECT_EQ(CutEncoded("éééé", 3, TextEncoding::Utf8), "é");
}

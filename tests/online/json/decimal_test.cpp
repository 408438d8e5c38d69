#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/json/decimal.h"
#include "platform/error/vb_error.h"
#include "tests/online/json/json_test_text.h"

namespace sr::json {
namespace {

using test::T;
using test::U8;

TEST(Decimal, ReadsTextInTheDecimalRange) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"0", "0"},
        {"-0", "0"},
        {"42", "42"},
        {"+1", "1"},
        {"007", "7"},
        {"-12.50", "-12.5"},
        {".5", "0.5"},
        {"5.", "5"},
        {"1e3", "1000"},
        {"1E+2", "100"},
        {"25e-1", "2.5"},
        {"1E-2", "0.01"},
        {"79228162514264337593543950335", "79228162514264337593543950335"},
        {"-79228162514264337593543950335", "-79228162514264337593543950335"},
        {"0.0000000000000000000000000001", "0.0000000000000000000000000001"},
        // 28 decimal places at most, rounded half to even.
        {"0.12345678901234567890123456785", "0.1234567890123456789012345678"},
        {"0.12345678901234567890123456795", "0.123456789012345678901234568"},
        // 29 significant digits keep fewer decimal places where the 96 bits run out.
        {"1234567890123456789012345678.9", "1234567890123456789012345678.9"},
        {"9.99999999999999999999999999999", "10"},
        {"1e-40", "0"},
        {"-1e-40", "0"},
        {"0." + std::string(400, '0') + "1", "0"},
        {"1" + std::string(20, '0') + "e-20", "1"},
        {"123.456e-789", "0"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(U8(Decimal::fromText(T(text)).toText()), expected);
    }
}

TEST(Decimal, RejectsMalformedAndOutOfRangeText) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"", err::kTypeMismatch},
        {"-", err::kTypeMismatch},
        {".", err::kTypeMismatch},
        {"e5", err::kTypeMismatch},
        {"1e", err::kTypeMismatch},
        {"1e+", err::kTypeMismatch},
        {"1.2.3", err::kTypeMismatch},
        {"1-2", err::kTypeMismatch},
        {"--1", err::kTypeMismatch},
        {"1e5e5", err::kTypeMismatch},
        {"79228162514264337593543950336", err::kOverflow},
        {"1e29", err::kOverflow},
        {"123e45", err::kOverflow},
        {"1" + std::string(400, '0'), err::kOverflow},
        {"1e999999999999999999999", err::kOverflow},
    };
    for (const auto& [text, number] : cases) {
        SCOPED_TRACE(text);
        try {
            Decimal::fromText(T(text));
            ADD_FAILURE() << "accepted";
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), number);
        }
    }
}

TEST(Decimal, ConvertsToIntegersAndDoubles) {
    EXPECT_EQ(Decimal::fromText(u"2.5").toInt64(), 2);
    EXPECT_EQ(Decimal::fromText(u"3.5").toInt64(), 4);
    EXPECT_EQ(Decimal::fromText(u"-2.5").toInt64(), -2);
    EXPECT_EQ(Decimal::fromText(u"-9223372036854775808").toInt64(), INT64_MIN);
    EXPECT_THROW(Decimal::fromText(u"9223372036854775808").toInt64(), VbError);
    EXPECT_DOUBLE_EQ(Decimal::fromText(u"-0.125").toDouble(), -0.125);
    EXPECT_EQ(Decimal::fromText(u"1.50"), Decimal::fromText(u"1.5"));
    EXPECT_FALSE(Decimal::fromText(u"1.5") == Decimal::fromText(u"-1.5"));
    EXPECT_EQ(Decimal(-7).toText(), u"-7");
}

} // namespace
} // namespace sr::json

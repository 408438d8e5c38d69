/*
 * Pins the conversions between numbers and text to Visual Basic's rules: ties round to even, range
 * is checked after rounding, and failures are thrown as numbered errors. Strict conversions such
 * as CDbl reject a text that is not wholly a number, while Val takes what it can from the front.
 * Most text conversions follow the shared number format, which the fixture resets before each test
 * because some tests end with another one set.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/vb_convert.h"

using namespace sr;

namespace {

// Returns the number of the VbError thrown by the call, or 0 when it throws nothing. Other
// exceptions pass through and fail the test.
int ErrorOf(auto&& f) {
    try {
        f();
    } catch (const VbError& e) {
        return e.number();
    }
    return 0;
}

class VbConvert : public ::testing::Test {
protected:
    void SetUp() override { SetNumberFormat({".", ","}); }
};

TEST_F(VbConvert, IntegerConversionsRoundTiesToEven) {
    struct Case {
        double in;
        int out;
    } cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},    {3.5, 4},   {-0.5, 0},
                 {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(CInt(c.in), c.out) << c.in;
        EXPECT_EQ(CLng(c.in), c.out) << c.in;
    }
    // At the limits rounding decides: 254.5 goes to the even 254, and -32768.5 below goes to
    // -32768 and so still fits.
    EXPECT_EQ(CByte(254.5), 254);
    EXPECT_EQ(CByte(255.4), 255);
    EXPECT_EQ(CInt(-32768.5), -32768);
    EXPECT_EQ(CInt(0), 0);
    EXPECT_EQ(CLng(2147483647.4), 2147483647);
}

TEST_F(VbConvert, OutOfRangeIsOverflowAndNonNumbersAreTypeMismatch) {
    // 255.5 rounds to the even 256 and no longer fits a byte; -0.6 rounds to -1.
    EXPECT_EQ(ErrorOf([] { CByte(255.5); }), err::kOverflow);
    EXPECT_EQ(ErrorOf([] { CByte(-0.6); }), err::kOverflow);
    EXPECT_EQ(ErrorOf([] { CByte(-0.5); }), 0) << "-0.5 rounds to 0";
    EXPECT_EQ(ErrorOf([] { CInt(32767.5); }), err::kOverflow);
    EXPECT_EQ(ErrorOf([] { CInt(40000); }), err::kOverflow);
    EXPECT_EQ(ErrorOf([] { CLng(2147483648.0); }), err::kOverflow);
    // Not-a-number counts as overflow, not as a type mismatch.
    EXPECT_EQ(ErrorOf([] { CLng(std::nan("")); }), err::kOverflow);
    for (const char* text : {"", " ", "abc", "12abc", "1.2.3", "--1", "1e", "&H", "&HG"})
        EXPECT_EQ(ErrorOf([&] { CDbl(text); }), err::kTypeMismatch) << "'" << text << "'";
    // Well-formed text whose value exceeds a double is overflow, unlike the malformed texts above.
    EXPECT_EQ(ErrorOf([] { CDbl("1e999"); }), err::kOverflow);
    EXPECT_EQ(ErrorOf([] { CInt("99999"); }), err::kOverflow);
}

TEST_F(VbConvert, TextFollowsTheNumberFormat) {
    // Hexadecimal text of four digits is read as a signed 16-bit value, so &HFFFF is -1. True is
    // -1 as well, and group marks are skipped.
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"12", 12},     {" 12.5 ", 12.5}, {"-3", -3},    {"+4", 4},        {"1,234.5", 1234.5},
                 {".5", 0.5},    {"5.", 5},        {"1e3", 1000}, {"2.5E-1", 0.25}, {"&HFF", 255},
                 {"&HFFFF", -1}, {"&O17", 15},     {"True", -1},  {"false", 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CDbl(c.text), c.value) << c.text;
    EXPECT_EQ(CInt("2.5"), 2);
    EXPECT_EQ(CByte("200"), 200);
    EXPECT_EQ(CLng("-70000"), -70000);
    EXPECT_TRUE(CBool("-1"));
    EXPECT_FALSE(CBool("0"));

    SetNumberFormat({",", "."});
    EXPECT_DOUBLE_EQ(CDbl("12,5"), 12.5);
    EXPECT_DOUBLE_EQ(CDbl("1.234,5"), 1234.5);
    EXPECT_TRUE(IsNumeric("0,75"));
    EXPECT_FALSE(IsNumeric("12abc"));
    EXPECT_FALSE(IsNumeric(""));
    EXPECT_FALSE(IsNumeric("True")) << "IsNumeric takes no Boolean words";
    SetNumberFormat({",", "\u202F"}); // French: narrow no-break space groups the digits
    EXPECT_DOUBLE_EQ(CDbl("1\u202F234,5"), 1234.5);
}

TEST_F(VbConvert, ValReadsTheLeadingNumber) {
    // Blanks, tabs and line breaks are skipped even between digits, so "1615 198th Street" reads
    // as 1615198. Reading stops at the first character that does not fit: the comma in "2,5", the
    // second dot in "12.5.6". An exponent mark without digits is ignored.
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"", 0},       {"abc", 0},       {"  42", 42},      {"1615 198th Street", 1615198},
                 {"12abc", 12}, {"12.5.6", 12.5}, {"-3.5x", -3.5},   {"1e3", 1000},
                 {"1e", 1},     {"&HFF", 255},    {"&H7FFF", 32767}, {"&HZZ", 0},
                 {"2,5", 2},    {"\t7\n8", 78},   {".5", 0.5},       {"+", 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Val(c.text), c.value) << c.text;
    SetNumberFormat({",", "."});
    EXPECT_DOUBLE_EQ(Val("2.5"), 2.5) << "Val ignores the locale";
}

TEST_F(VbConvert, CStrWritesTheStoredForm) {
    // At most 15 significant digits are written. A 15-digit whole number stays plain while 1e15,
    // with 16, switches to the exponent form; on the small side 0.0001 is still plain and 0.00001
    // is not.
    struct Case {
        double in;
        const char* out;
    } cases[] = {{0, "0"},
                 {1, "1"},
                 {-2.5, "-2.5"},
                 {0.1, "0.1"},
                 {1.0 / 3, "0.333333333333333"},
                 {1e15, "1E+15"},
                 {123456789012345.0, "123456789012345"},
                 {0.00001, "1E-05"},
                 {0.0001, "0.0001"}};
    for (const auto& c : cases)
        EXPECT_EQ(CStr(c.in), c.out) << c.in;
    EXPECT_EQ(CStr(std::int16_t{-32768}), "-32768");
    SetNumberFormat({",", "."});
    EXPECT_EQ(CStr(2.5), "2,5");
    EXPECT_EQ(FormatFixed(1.5, 2), "1,50");
    SetNumberFormat({".", ","});
    // The group mark is not written, only the decimal mark follows the format.
    EXPECT_EQ(FormatFixed(1234.567, 2), "1234.57");
    // A negative value that rounds to zero loses its sign.
    EXPECT_EQ(FormatFixed(-0.001, 2), "0.00");
}

TEST_F(VbConvert, RoundToDecimals) {
    EXPECT_DOUBLE_EQ(VbRound(2.5), 2);
    EXPECT_DOUBLE_EQ(VbRound(1.345, 2), 1.34); // 1.345 is stored a little below
    // 0.125 and 0.375 are exact in binary, so these are true ties and go to the even digit: 0.12
    // and 0.38.
    EXPECT_DOUBLE_EQ(VbRound(0.125, 2), 0.12);
    EXPECT_DOUBLE_EQ(VbRound(0.375, 2), 0.38);
}

} // namespace

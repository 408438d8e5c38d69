#pragma once
// The classic conversions, so that code translates literally: CByte/CInt/CLng/CDbl from numbers or from
// text in the user's number format, with ties rounded to even; overflow raises VbError 6, text that is
// not a number raises VbError 13. Val reads the leading number of a text with "." as the decimal point
// and never fails on text. CStr writes a number the way the settings files store it.
//
// Thread contract: any thread. The number format is the system locale's, read once at first use; only
// tests set another, before other threads start.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/error/vb_error.h"

namespace sr {

// The user's number format: decimal separator and digit-group separator (UTF-8 texts).
struct NumberFormat {
    std::string decimal = ".";
    std::string group = ",";
};
// The system locale's format at first use, unless SetNumberFormat chose another.
const NumberFormat& numberFormat();
void SetNumberFormat(NumberFormat format);
// The decimal separator of numberFormat.
const std::string& decimalSeparator();

// Ties to even, as the classic integer conversions and Round do.
double RoundHalfEven(double value);
// Round(value, decimals): ties to even at the given number of decimals.
double VbRound(double value, int decimals = 0);

// True when `text` reads as a number in the current format (blanks around it allowed; "" is not).
bool IsNumeric(std::string_view text);

double CDbl(std::string_view text);
double CDbl(double value);
std::uint8_t CByte(double value);
std::uint8_t CByte(std::string_view text);
std::int16_t CInt(double value);
std::int16_t CInt(std::string_view text);
std::int32_t CLng(double value);
std::int32_t CLng(std::string_view text);
// Nonzero is true; texts "True"/"False" and numbers are accepted.
bool CBool(std::string_view text);

// Avoid ambiguity for string literals and std::string.
inline double CDbl(const char* text) {
    return CDbl(std::string_view(text));
}
inline double CDbl(const std::string& text) {
    return CDbl(std::string_view(text));
}
inline std::uint8_t CByte(const char* text) {
    return CByte(std::string_view(text));
}
inline std::uint8_t CByte(const std::string& text) {
    return CByte(std::string_view(text));
}
inline std::int16_t CInt(const char* text) {
    return CInt(std::string_view(text));
}
inline std::int16_t CInt(const std::string& text) {
    return CInt(std::string_view(text));
}
inline std::int32_t CLng(const char* text) {
    return CLng(std::string_view(text));
}
inline std::int32_t CLng(const std::string& text) {
    return CLng(std::string_view(text));
}
template <class T>
requires std::is_integral_v<T>
double CDbl(T value) {
    return static_cast<double>(value);
}
template <class T>
requires std::is_integral_v<T> std::uint8_t CByte(T value) {
    return CByte(static_cast<double>(value));
}
template <class T>
requires std::is_integral_v<T> std::int16_t CInt(T value) {
    return CInt(static_cast<double>(value));
}
template <class T>
requires std::is_integral_v<T> std::int32_t CLng(T value) {
    return CLng(static_cast<double>(value));
}

// The leading number of `text`: blanks, tabs and line feeds are skipped anywhere, "&H" and "&O" read
// hexadecimal and octal, "." is the decimal point, "E" or "D" the exponent; reading stops at the first
// other character. "" and text without a number give 0. A value beyond the double range raises 6.
double Val(std::string_view text);

// A number as text: integers plainly; doubles with up to 15 significant digits, no trailing zeros, the
// current decimal separator, and an exponent ("1E+15", "1E-05") where the plain form would be too long.
std::string CStr(double value);
std::string CStr(std::int64_t value);
inline std::string CStr(int value) {
    return CStr(static_cast<std::int64_t>(value));
}
inline std::string CStr(std::int16_t value) {
    return CStr(static_cast<std::int64_t>(value));
}
inline std::string CStr(std::uint8_t value) {
    return CStr(static_cast<std::int64_t>(value));
}
inline std::string CStr(long long value) {
    return CStr(static_cast<std::int64_t>(value));
}

// `value` with exactly `decimals` decimals (at least one integer digit), the current decimal separator,
// no digit grouping: the format "0.00" for decimals 2.
std::string FormatFixed(double value, int decimals);

} // namespace sr

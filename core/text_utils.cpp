/*
 * Replaces, filters, escapes and formats short texts, and turns sizes, bytes and colours into
 * readable or hexadecimal form. The size functions form a chain: the text overload checks and
 * converts its input, the number overload fetches the unit names from the language file, and
 * BytesToUnitsWith does the arithmetic. That chain and the checked number helpers run inside
 * TrapOr with an empty or zero fallback; the other functions stand alone and keep no state.
 */
#include "core/text_utils.h"

#include <cctype>

#include <cmath>

#include "core/error_trap.h"
#include "core/ini_objects.h"
#include "core/text_replace.h"
#include "core/vb_convert.h"
#include "platform/error/vb_error.h"

namespace sr {
namespace {

// The piece after the last comma is added even when empty, so "a,,b" gives three parts and ""
// gives one. BytesToUnitsWith relies on at least one part, because its index is the list size
// minus 1.
std::vector<std::string> SplitCommas(std::string_view s) {
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (true) {
        std::size_t at = s.find(',', pos);
        parts.emplace_back(s.substr(pos, at == std::string_view::npos ? std::string_view::npos : at - pos));
        if (at == std::string_view::npos)
            return parts;
        pos = at + 1;
    }
}

} // namespace

std::string Ampersand(std::string_view text) {
    return ReplaceText(text, "&", "&&");
}
std::string br2chr13(std::string_view text) {
    return ReplaceText(text, "<br>", "\r\n");
}
std::string br2space(std::string_view text) {
    return ReplaceText(text, "<br>", " ");
}

std::string CannotBeEmpty(std::string_view text, std::string_view defaultText) {
    return std::string(text.empty() ? defaultText : text);
}

std::string ReturnNumbers(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c >= '0' && c <= '9')
            out += c;
    return out;
}

std::string ReturnNonAlpha(std::string_view text) {
    return ReturnNumbers(text);
}

std::string EncodeAmpersands(std::string_view value) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : value) {
        // A plain char may be negative from 0x80 up, which would make the index c >> 4 negative.
        // Working byte by byte, "ä" becomes "%C3%A4" and a blank "%20".
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string BytesToUnitsWith(double size, std::uint8_t decimals, std::string_view unitList) {
    std::vector<std::string> units = SplitCommas(unitList);
    auto unit = [&](std::size_t n) { // 1-based; a short list keeps its last name
        return units[std::min(n, units.size()) - 1];
    };
    // The absolute value lets negative sizes use the same limits. `decimals` plays no part in this
    // branch.
    if (std::fabs(size) < 1024)
        return CStr(size) + " " + unit(1);
    static const double kSteps[] = {std::ldexp(1.0, 20), std::ldexp(1.0, 30), std::ldexp(1.0, 40),
                                    std::ldexp(1.0, 50)};
    // Each limit reached moves one unit up: 5242880 (5 MB) passes 2^20 but not 2^30, so level ends
    // at 2, the third name. Passing all four gives 5, the sixth name.
    std::size_t level = 1; // KB
    for (double step : kSteps) {
        if (std::fabs(size) < step)
            break;
        ++level;
    }
    // A list shorter than the level shows the size in its last unit.
    std::size_t shown = std::min(level + 1, units.size());
    // The divisor follows the unit shown, not the level, so number and name agree: with the list
    // "bytes,KB", 5242880 is divided by 2^10 and shows as 5120 KB.
    double scaled = size / std::ldexp(1.0, static_cast<int>(10 * (shown - 1)));
    return FormatFixed(scaled, decimals) + " " + unit(shown);
}

std::string BytesToUnits(double size, std::uint8_t decimals) {
    return TrapOr("BytesToUnits (core/text_utils.cpp)", {}, [&] {
        std::string list = LanguageIni().ReadValue("SizeUnits", 0, "", "");
        if (LanguageIni().EntryNotFound() || list.empty())
            list = "bytes,KB,MB,GB,TB";
        return BytesToUnitsWith(size, decimals, list);
    });
}

std::string BytesToUnits(std::string_view sizeText, std::uint8_t decimals) {
    // This also turns away "true", which CDbl would read as -1. A number too large for a double
    // passes here and raises in CDbl, which is why the conversion sits inside TrapOr.
    if (!IsNumeric(sizeText))
        return {};
    return TrapOr("BytesToUnits (core/text_utils.cpp)", {},
                  [&] { return BytesToUnits(CDbl(sizeText), decimals); });
}

std::int32_t GetMultipleOf(std::int32_t a, std::int32_t b) {
    return TrapOr("GetMultipleOf (core/text_utils.cpp)", 0, [&] {
        // Division of doubles by zero gives infinity or NaN instead of an error, so zero is caught
        // by hand.
        if (b == 0)
            throw VbError(err::kDivisionByZero, "Division by zero");
        // floor goes down for negative quotients, where integer division would go towards zero: a
        // = -7 and b = 5 give -1.4, then -2, then -10. The product can leave the 32-bit range, as
        // with a = -2147483648 and b = 5; CLng then raises.
        double q = std::floor(static_cast<double>(a) / static_cast<double>(b));
        return CLng(q * b);
    });
}

std::string Hex2Digits(std::int16_t n) {
    return TrapOr("Hex2Digits (core/text_utils.cpp)", {}, [&]() -> std::string {
        if (n < 0 || n > 255)
            throw VbError(err::kInvalidCall, "Invalid procedure call or argument");
        static const char hex[] = "0123456789ABCDEF";
        return {hex[n >> 4], hex[n & 15]};
    });
}

std::string ColorToHex(std::int32_t color) {
    static const char hex[] = "0123456789ABCDEF";
    const auto c = static_cast<std::uint32_t>(color);
    std::string out;
    // Red sits in the low byte, so it is written first: 0x336699 gives "996633". The top byte is
    // ignored.
    for (int shift : {0, 8, 16}) { // red, green, blue
        const unsigned byte = (c >> shift) & 0xFF;
        out += hex[byte >> 4];
        out += hex[byte & 15];
    }
    return out;
}

void AddToArray(const std::string& value, std::vector<std::string>& array, bool unique) {
    if (unique && in_array(value, array))
        return;
    if (array.empty()) {
        array.push_back(value);
        return;
    }
    // A filled element 0 means a new slot is needed; otherwise the last element is overwritten. So
    // {""} plus "a" gives {"a"}, and adding "b" then gives {"a", "b"}.
    if (!array[0].empty())
        array.emplace_back();
    array.back() = value;
}

bool in_array(const std::string& value, const std::vector<std::string>& array) {
    for (const auto& e : array)
        if (e == value)
            return true;
    return false;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    // The equal sizes tested above make the index valid for both texts. The casts are needed
    // because tolower is undefined for negative char values.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

} // namespace sr

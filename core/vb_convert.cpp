/*
 * Converts between texts and numbers by the classic rules. Strict reading goes through
 * ParseLocaleNumber, which serves IsNumeric and CDbl; the integer conversions take CDbl's result
 * and pass it to ToInteger for rounding and the range check. Val has its own lenient reader and
 * shares only the hexadecimal and octal part. The separators come from one shared NumberFormat,
 * set up once on first use, and the writing functions use its decimal separator too.
 */
#include "core/vb_convert.h"

#include <QLocale>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>

namespace sr {
namespace {

std::unique_ptr<NumberFormat>& formatSlot() {
    static std::unique_ptr<NumberFormat> slot;
    return slot;
}
// Shared by numberFormat and SetNumberFormat: whichever runs first uses it up, so the system
// locale cannot overwrite a format that was set.
std::once_flag g_formatOnce;

[[noreturn]] void TypeMismatch() {
    throw VbError(err::kTypeMismatch, "Type mismatch");
}
[[noreturn]] void Overflow() {
    throw VbError(err::kOverflow, "Overflow");
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// An empty `what` must not match: a missing group separator would otherwise match everywhere and
// the reading loop would advance by 0 forever.
bool StartsWith(std::string_view s, std::size_t pos, std::string_view what) {
    return !what.empty() && s.substr(pos, what.size()) == what;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

int DigitValue(char c, int radix) {
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    return v >= 0 && v < radix ? v : -1;
}

// "&H1F" / "&O17": the classic rule gives 1 to 4 hex digits a 16-bit signed value, more a 32-bit one.
bool ParseRadix(std::string_view s, double& out) {
    if (s.size() < 3 || s[0] != '&')
        return false;
    int radix = (s[1] == 'H' || s[1] == 'h') ? 16 : (s[1] == 'O' || s[1] == 'o') ? 8 : 0;
    if (radix == 0)
        return false;
    std::uint64_t v = 0;
    std::size_t digits = 0;
    for (std::size_t i = 2; i < s.size(); ++i) {
        int d = DigitValue(s[i], radix);
        if (d < 0)
            return false;
        v = v * static_cast<unsigned>(radix) + static_cast<unsigned>(d);
        // Checked after every digit, so v stays small enough that the next multiplication cannot
        // wrap in 64 bits.
        if (v > 0xFFFFFFFFull)
            Overflow();
        ++digits;
    }
    if (digits == 0)
        return false;
    // For hexadecimal the number of digits counts, not just the value: "&HFFFF" is -1, but
    // "&H0FFFF" has five digits and is 65535. Octal goes by value alone, so "&O177777" is -1.
    if (v <= 0xFFFF && (radix == 16 ? digits <= 4 : v <= 0xFFFF))
        out = static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
    else
        out = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    return true;
}

// A number in the current format: [sign] digits with group separators [decimal digits] [exponent].
bool ParseLocaleNumber(std::string_view text, double& out) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    std::string_view s = text.substr(b, e - b);
    if (s.empty())
        return false;
    if (ParseRadix(s, out))
        return true;
    const NumberFormat& fmt = numberFormat();
    std::string plain; // ASCII form for strtod
    std::size_t i = 0;
    if (s[i] == '+' || s[i] == '-') {
        if (s[i] == '-')
            plain += '-';
        ++i;
    }
    bool digits = false;
    bool decimal = false;
    while (i < s.size()) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            plain += c;
            digits = true;
            ++i;
        } else if (!decimal && StartsWith(s, i, fmt.decimal)) {
            plain += '.';
            decimal = true;
            i += fmt.decimal.size();
        } else if (!decimal && digits && StartsWith(s, i, fmt.group)) {
            // Group separators are dropped without checking that groups have three digits: with
            // "," as separator both "1,234" and "12,34" read as 1234. After the decimal separator
            // they are no longer accepted and end the digits.
            i += fmt.group.size();
        } else {
            break;
        }
    }
    if (!digits)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        // strtod does not know the exponent letter "D", so either letter is written as "e".
        plain += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            plain += s[i++];
        bool expDigits = false;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            plain += s[i++];
            expDigits = true;
        }
        // Stricter than Val: "1e" is no number here, while Val reads it as 1.
        if (!expDigits)
            return false;
    }
    // Anything left over, as in "12 km", makes the whole text no number.
    if (i != s.size())
        return false;
    errno = 0;
    double v = std::strtod(plain.c_str(), nullptr);
    // strtod answers infinity for a value such as "1e999".
    if (std::isinf(v))
        Overflow();
    out = v;
    return true;
}

template <class T> T ToInteger(double value) {
    // NaN compares false with both limits below and would slip through to an undefined cast.
    if (std::isnan(value))
        Overflow();
    // Rounding comes before the range check: for a byte, 255.4 becomes 255 and fits, while 255.5
    // becomes 256 and overflows.
    double r = RoundHalfEven(value);
    if (r < static_cast<double>(std::numeric_limits<T>::min()) ||
        r > static_cast<double>(std::numeric_limits<T>::max()))
        Overflow();
    return static_cast<T>(r);
}

} // namespace

const NumberFormat& numberFormat() {
    // call_once lets several threads ask for the format first; one reads the locale while the
    // others wait.
    std::call_once(g_formatOnce, [] {
        if (!formatSlot()) {
            QLocale loc = QLocale::system();
            NumberFormat f;
            f.decimal = loc.decimalPoint().toStdString();
            f.group = loc.groupSeparator().toStdString();
            if (f.decimal.empty())
                f.decimal = ".";
            if (f.group == f.decimal)
                f.group.clear();
            formatSlot() = std::make_unique<NumberFormat>(std::move(f));
        }
    });
    return *formatSlot();
}

void SetNumberFormat(NumberFormat format) {
    // Uses up the flag with an empty action, so a later numberFormat call does not read the
    // locale. References handed out earlier by numberFormat or decimalSeparator become invalid
    // when the slot is replaced below.
    std::call_once(g_formatOnce, [] {});
    if (format.decimal.empty())
        format.decimal = ".";
    if (format.group == format.decimal)
        format.group.clear();
    formatSlot() = std::make_unique<NumberFormat>(std::move(format));
}

const std::string& decimalSeparator() {
    return numberFormat().decimal;
}

double RoundHalfEven(double value) {
    // nearbyint follows the current rounding mode, which the program never changes from to-nearest-even.
    return std::nearbyint(value);
}

double VbRound(double value, int decimals) {
    if (decimals <= 0)
        return RoundHalfEven(value);
    // Scales up, rounds and scales back: 0.125 with 2 decimals becomes 12.5, then 12 (the even
    // neighbour), then 0.12.
    double scale = std::pow(10.0, decimals);
    return RoundHalfEven(value * scale) / scale;
}

bool IsNumeric(std::string_view text) {
    double v;
    try {
        return ParseLocaleNumber(text, v);
    } catch (const VbError&) {
        // Overflow is the only error the parser raises; a text that is no number comes back as
        // false instead.
        return true; // a number, just too large for a double
    }
}

double CDbl(std::string_view text) {
    double v = 0;
    // Numbers are tried first, then the words "true" (-1) and "false" (0) in either case.
    // IsNumeric knows nothing of these words, so a text it refuses may still convert here.
    if (ParseLocaleNumber(text, v))
        return v;
    std::size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    std::string_view t = text.substr(b, e - b);
    if (EqualsNoCase(t, "true"))
        return -1;
    if (EqualsNoCase(t, "false"))
        return 0;
    TypeMismatch();
}

double CDbl(double value) {
    return value;
}

std::uint8_t CByte(double value) {
    return ToInteger<std::uint8_t>(value);
}
std::uint8_t CByte(std::string_view text) {
    return CByte(CDbl(text));
}
std::int16_t CInt(double value) {
    return ToInteger<std::int16_t>(value);
}
std::int16_t CInt(std::string_view text) {
    return CInt(CDbl(text));
}
std::int32_t CLng(double value) {
    return ToInteger<std::int32_t>(value);
}
std::int32_t CLng(std::string_view text) {
    return CLng(CDbl(text));
}
bool CBool(std::string_view text) {
    // The value is not rounded first, so "0.4" is true. Text that is neither a number nor one of
    // the two words raises instead of giving false.
    return CDbl(text) != 0;
}

double Val(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    // Removing blanks up front lets digits join across them: "1 234 km" is read as 1234.
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            s += c;
    if (s.size() >= 2 && s[0] == '&') {
        int radix = (s[1] == 'H' || s[1] == 'h') ? 16 : (s[1] == 'O' || s[1] == 'o') ? 8 : 0;
        if (radix) {
            // ParseRadix refuses trailing characters, so the text is cut to its valid digits
            // first: "&H1FZ" is read as "&H1F", 31. With no digit at all the result is 0.
            std::size_t end = 2;
            while (end < s.size() && DigitValue(s[end], radix) >= 0)
                ++end;
            double v = 0;
            if (end > 2 && ParseRadix(std::string_view(s).substr(0, end), v))
                return v;
            return 0;
        }
    }
    std::string plain;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        plain += s[i++];
    bool digits = false, point = false;
    while (i < s.size()) {
        if (s[i] >= '0' && s[i] <= '9') {
            plain += s[i++];
            digits = true;
        } else if (s[i] == '.' && !point) {
            plain += s[i++];
            point = true;
        } else {
            break;
        }
    }
    if (!digits)
        return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        // The exponent is collected apart and added only if it has digits, so "12east" gives 12.
        std::string exp = "e";
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            exp += s[j++];
        bool expDigits = false;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            exp += s[j++];
            expDigits = true;
        }
        if (expDigits)
            plain += exp;
    }
    double v = std::strtod(plain.c_str(), nullptr);
    if (std::isinf(v))
        Overflow();
    return v;
}

std::string CStr(std::int64_t value) {
    return std::to_string(value);
}

std::string CStr(double value) {
    if (std::isnan(value))
        return "NaN";
    // Negative zero compares equal to 0 too, so it is written without a sign.
    if (value == 0)
        return "0";
    char buf[64];
    // 15 digits hide the binary rounding error: 0.1 + 0.2 is written as 0.3. From 1E+15 on, %G
    // switches to the exponent form.
    std::snprintf(buf, sizeof buf, "%.15G", value);
    std::string s = buf;
    // Trailing zeros of the fraction were dropped by %G; rewrite the exponent the classic way.
    std::string mantissa = s, exponent;
    if (auto e = s.find('E'); e != std::string::npos) {
        mantissa = s.substr(0, e);
        int ev = std::atoi(s.c_str() + e + 1);
        char eb[16];
        // Rebuilds the exponent with a sign and at least two digits, whatever width the C library
        // printed.
        std::snprintf(eb, sizeof eb, "E%c%02d", ev < 0 ? '-' : '+', ev < 0 ? -ev : ev);
        exponent = eb;
    }
    if (auto p = mantissa.find('.'); p != std::string::npos)
        mantissa.replace(p, 1, decimalSeparator());
    return mantissa + exponent;
}

std::string FormatFixed(double value, int decimals) {
    if (decimals < 0)
        decimals = 0;
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string s = buf;
    if (auto p = s.find('.'); p != std::string::npos)
        s.replace(p, 1, decimalSeparator());
    // A small negative value can round to zero: -0.004 with 2 decimals prints as "-0.00" and
    // becomes "0.00". "-0.05" keeps its sign, because the 5 is not among the characters searched
    // for.
    if (s == "-0" || (s.rfind("-0", 0) == 0 && s.find_first_not_of("-0.,") == std::string::npos))
        s.erase(0, 1); // no negative zero
    return s;
}

} // namespace sr

/*
 * Turns text into a 96-bit mantissa, a power-of-ten scale and a sign, and turns those back into
 * text, a double or a 64-bit integer. Parsing first gathers significant digits and a decimal
 * exponent, then keeps as many decimal places as fit and rounds once from the gathered digits.
 * Work is done in 128 bits, which leaves room above the mantissa for range checks. Values built
 * here keep the scale within 0 to 28 and never give zero a minus sign, and both equality and the
 * integer conversion rely on that.
 */
#include "online/json/decimal.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/error/vb_error.h"

namespace sr::json {

namespace {

using u128 = unsigned __int128;

constexpr u128 kMax96 = (static_cast<u128>(1) << 96) - 1;
constexpr int kMaxScale = 28;
// Not every 29-digit number fits in 96 bits, so passing this digit limit still calls for a
// comparison with kMax96.
constexpr int kMaxDigits = 29;     // 2^96 has 29 decimal digits
constexpr size_t kKeptDigits = 40; // more significant digits than that only decide the rounding
// Limits how far the exponent can run, so that adding the written exponent to the counted one
// stays well inside int64_t.
constexpr int64_t kExponentCap = 1000000000;

[[noreturn]] void typeMismatch() {
    throw VbError(err::kTypeMismatch, "Type mismatch");
}
[[noreturn]] void overflow() {
    throw VbError(err::kOverflow, "Overflow");
}

// Callers pass at most 28, so the result stays far below the 128-bit limit.
u128 pow10(int n) {
    u128 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Integer of the first count digits (count <= 29), rounded half to even on the digits after them.
u128 roundedPrefix(const std::string& digits, int64_t count, bool sticky) {
    u128 value = 0;
    for (int64_t i = 0; i < count && i < static_cast<int64_t>(digits.size()); ++i)
        value = value * 10 + static_cast<unsigned>(digits[static_cast<size_t>(i)] - '0');
    // A negative count means the value lies more than one place below the last kept digit, so it
    // is under a tenth of a unit and gives 0. A count of 0 goes on, because the first digit may
    // still round up to 1.
    if (count < 0 || count >= static_cast<int64_t>(digits.size()))
        return value; // nothing dropped (or everything below the first rounding digit)
    const int next = digits[static_cast<size_t>(count)] - '0';
    bool restNonZero = sticky;
    for (size_t i = static_cast<size_t>(count) + 1; i < digits.size() && !restNonZero; ++i)
        restNonZero = digits[i] != '0';
    // An exact tie goes to the even neighbour: "25" cut to one digit gives 2 and "35" gives 4,
    // while "251" gives 3 because of the non-zero rest.
    if (next > 5 || (next == 5 && (restNonZero || (value & 1) != 0)))
        ++value;
    return value;
}

} // namespace

Decimal::Decimal(int64_t value) {
    m_negative = value < 0;
    // Adding 1 before negating keeps INT64_MIN in range: it becomes INT64_MAX, and the last 1 is
    // added in 128 bits.
    setMantissa(m_negative ? static_cast<u128>(-(value + 1)) + 1 : static_cast<u128>(value));
}

Decimal Decimal::fromText(std::u16string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    {
        // A plain integer of up to 18 digits (the usual JSON number) is its own mantissa.
        size_t k = n > 0 && text[0] == u'-' ? 1 : 0;
        // Eighteen digits cannot overflow 64 bits. Empty text, a lone "-", a leading "+" and
        // anything with a point or exponent fall through to the full parse.
        if (n > k && n - k <= 18) {
            std::uint64_t value = 0;
            for (; k < n && isDigit(text[k]); ++k)
                value = value * 10 + static_cast<std::uint64_t>(text[k] - u'0');
            if (k == n) {
                Decimal result;
                result.setMantissa(value);
                result.m_negative = text[0] == u'-' && value != 0;
                return result;
            }
        }
    }
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // value = int(digits) * 10^exponent, digits without leading zeros.
    std::string digits;
    bool sticky = false; // a non-zero digit beyond the kept ones
    int64_t exponent = 0;
    bool anyDigit = false;
    for (; i < n && isDigit(text[i]); ++i) {
        anyDigit = true;
        if (digits.empty() && text[i] == u'0')
            continue;
        if (digits.size() < kKeptDigits) {
            digits.push_back(static_cast<char>(text[i]));
        } else {
            // A dropped digit before the point still counts as a power of ten, whereas one dropped
            // after the point leaves the exponent alone.
            ++exponent;
            sticky = sticky || text[i] != u'0';
        }
    }
    if (i < n && text[i] == u'.') {
        for (++i; i < n && isDigit(text[i]); ++i) {
            anyDigit = true;
            if (digits.empty() && text[i] == u'0') {
                // Zeros right after the point shift the exponent without being stored: ".05" ends
                // with digits "5" and exponent -2.
                if (exponent > -kExponentCap)
                    --exponent;
                continue;
            }
            if (digits.size() < kKeptDigits) {
                digits.push_back(static_cast<char>(text[i]));
                --exponent;
            } else {
                sticky = sticky || text[i] != u'0';
            }
        }
    }
    if (!anyDigit)
        typeMismatch();
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            expNegative = text[i] == u'-';
            ++i;
        }
        if (i >= n || !isDigit(text[i]))
            typeMismatch();
        int64_t e = 0;
        // Further exponent digits are consumed but no longer counted once the cap is reached, so a
        // very long exponent cannot overflow e.
        for (; i < n && isDigit(text[i]); ++i)
            if (e < kExponentCap)
                e = e * 10 + (text[i] - u'0');
        exponent += expNegative ? -e : e;
    }
    if (i != n)
        typeMismatch();

    Decimal result;
    // Zero returns before any range check, so "0e999" is 0 rather than an overflow, and "-0" loses
    // its sign.
    if (digits.empty())
        return result;
    const auto count = static_cast<int64_t>(digits.size());
    if (exponent >= 0) {
        // Checked before pow10 so that the power stays small: "1e28" makes 29 digits and goes on,
        // "1e29" makes 30 and raises.
        if (count + exponent > kMaxDigits)
            overflow();
        const u128 value = roundedPrefix(digits, count, false) * pow10(static_cast<int>(exponent));
        if (value > kMax96)
            overflow();
        result.setMantissa(value);
    } else {
        const int64_t fraction = -exponent;
        if (count - fraction > kMaxDigits)
            overflow();
        int64_t scale = fraction < kMaxScale ? fraction : kMaxScale;
        // Number of leading digits that survive at this scale. For "6e-29" the scale is 28 and
        // kept is 0, so the 6 rounds up to one unit in the last place.
        int64_t kept = count - (fraction - scale);
        if (kept > kMaxDigits) {
            // Ten whole digits with 30 decimals give kept 38, so the scale drops from 28 to 19. It
            // cannot fall below 0, since more than 29 whole digits were refused above.
            scale -= kept - kMaxDigits;
            kept = kMaxDigits;
        }
        u128 value = roundedPrefix(digits, kept, sticky);
        // Each pass rounds again from the original digits, because rounding an already rounded
        // value could shift a tie. A 9 followed by 28 decimal nines exceeds 96 bits at scale 28
        // and becomes 10 at scale 27.
        while (value > kMax96) {
            if (scale == 0)
                overflow();
            --scale;
            --kept;
            value = roundedPrefix(digits, kept, sticky);
        }
        result.setMantissa(value);
        result.m_scale = static_cast<int16_t>(scale);
    }
    result.m_negative = negative && result.mantissa() != 0;
    return result;
}

std::u16string Decimal::toText() const {
    std::string digits;
    u128 v = mantissa();
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
        v /= 10;
    } while (v != 0);
    // Pads so that one digit stands before the point: mantissa 5 with scale 2 becomes "005", then
    // "0.05".
    if (static_cast<int>(digits.size()) <= m_scale)
        digits.insert(0, static_cast<size_t>(m_scale) - digits.size() + 1, '0');
    std::string out = digits;
    if (m_scale > 0) {
        out.insert(out.size() - static_cast<size_t>(m_scale), 1, '.');
        // The point itself stops this loop, so zeros of the whole part are never removed.
        while (out.back() == '0')
            out.pop_back();
        if (out.back() == '.')
            out.pop_back();
    }
    if (m_negative)
        out.insert(out.begin(), '-');
    return std::u16string(out.begin(), out.end());
}

double Decimal::toDouble() const noexcept {
    long double v = static_cast<long double>(mantissa());
    v /= std::pow(10.0L, m_scale);
    return static_cast<double>(m_negative ? -v : v);
}

int64_t Decimal::toInt64() const {
    const u128 divisor = pow10(m_scale);
    u128 whole = mantissa() / divisor;
    const u128 rest = mantissa() % divisor;
    const u128 twice = rest * 2;
    // Comparing twice the remainder with the divisor finds the half without fractions: 2.5 has
    // remainder 5 of 10 and stays at the even 2, while 3.5 becomes 4.
    if (twice > divisor || (twice == divisor && (whole & 1) != 0))
        ++whole;
    const u128 limit = m_negative ? static_cast<u128>(INT64_MAX) + 1 : static_cast<u128>(INT64_MAX);
    if (whole > limit)
        overflow();
    if (m_negative)
        return whole == limit ? INT64_MIN : -static_cast<int64_t>(whole);
    return static_cast<int64_t>(whole);
}

bool operator==(const Decimal& a, const Decimal& b) noexcept {
    if (a.m_negative != b.m_negative)
        return false;
    // Equal values differ only by trailing zeros of the mantissa: strip them down to the smaller scale.
    u128 am = a.mantissa(), bm = b.mantissa();
    int as = a.m_scale, bs = b.m_scale;
    // At most one of the two loops runs. 1.50 (150, scale 2) loses a zero to match 1.5 (15, scale
    // 1); a non-zero digit at that place proves the values differ.
    while (as > bs) {
        if (am % 10 != 0)
            return false;
        am /= 10;
        --as;
    }
    while (bs > as) {
        if (bm % 10 != 0)
            return false;
        bm /= 10;
        --bs;
    }
    return am == bm;
}

} // namespace sr::json

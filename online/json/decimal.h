#pragma once
// The number kind of a JSON value: a decimal with a 96-bit integer and a power-of-ten scale of 0 to 28,
// up to 28 significant digits. Read from text with '.' as the decimal point, whatever the locale.
#include <cstdint>
#include <string>
#include <string_view>

namespace sr::json {

class Decimal {
public:
    Decimal() = default;
    explicit Decimal(int64_t value);

    // Accepts [sign] digits [. digits] [e|E [sign] digits], with digits on at least one side of the point.
    // Raises error 13 (type mismatch) for any other text and error 6 (overflow) beyond the decimal range;
    // values too small for 28 decimal places round to zero.
    static Decimal fromText(std::u16string_view text);

    bool isNegative() const noexcept { return m_negative; }
    bool isZero() const noexcept { return m_low == 0 && m_high == 0; }
    int scale() const noexcept { return m_scale; }

    // Shortest plain form: no exponent, no trailing zeros after the point ("-12.5", "0", "1000").
    std::u16string toText() const;
    double toDouble() const noexcept;
    // Rounded half to even; raises error 6 outside the 64-bit range.
    int64_t toInt64() const;

    friend bool operator==(const Decimal& a, const Decimal& b) noexcept;

private:
    // The 96-bit integer in two parts: kept at 8-byte alignment, a value of this kind stays small.
    unsigned __int128 mantissa() const noexcept {
        return (static_cast<unsigned __int128>(m_high) << 64) | m_low;
    }
    void setMantissa(unsigned __int128 value) noexcept {
        m_low = static_cast<uint64_t>(value);
        m_high = static_cast<uint32_t>(value >> 64);
    }

    uint64_t m_low = 0;
    uint32_t m_high = 0;
    int16_t m_scale = 0;
    bool m_negative = false;
};

} // namespace sr::json

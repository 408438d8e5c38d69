/*
 * Turns a number of seconds into minutes, seconds and tenths, and frames the text with the prefix
 * and suffix from the core hooks. The text overload first converts by the user's number format,
 * and the pointer overload treats null as "". DurationText throws, and the TrapOr around it
 * supplies the empty fallback.
 */
#include "core/time_text.h"

#include <cmath>
#include <cstdint>

#include "core/core_hooks.h"
#include "core/error_trap.h"
#include "core/vb_convert.h"
#include "core/vb_strings.h"
#include "platform/error/vb_error.h"

namespace sr {
namespace {

std::string Framed(const std::string& text) {
    return coreHooks().durationPrefix() + text + coreHooks().durationSuffix();
}

std::string TwoDigits(std::int64_t n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

} // namespace

std::string DurationText(double total) {
    // Keeps the cast to a 64-bit integer below in range.
    if (!std::isfinite(total) || std::fabs(total) > 1e12)
        throw VbError(err::kOverflow, "Overflow");
    if (total < 0)
        return "-" + DurationText(-total);
    // The nearest tenth, halves up: two decimals (ties to even) first absorb the error of the sum.
    const auto hundredths = static_cast<std::int64_t>(RoundHalfEven((total + 0.05) * 100.0));
    // Integer division cuts, which the added 0.05 turns into rounding: 42.66 gives 4271
    // hundredths, 427 tenths, "42.7".
    const std::int64_t tenths = hundredths / 10;
    const std::int64_t d = tenths % 10;
    const std::int64_t w = tenths / 10;
    const std::int64_t m = w / 60;
    const std::int64_t s = w - 60 * m;
    // The unrounded total decides, so 59.97 reads "1:00.0", not "60.0".
    if (total > 59)
        return std::to_string(m) + ":" + TwoDigits(s) + "." + std::to_string(d);
    return std::to_string(s) + "." + std::to_string(d);
}

std::string seconds2msd(double value) {
    return TrapOr("seconds2msd (core/time_text.cpp)", {}, [&] { return Framed(DurationText(value)); });
}

std::string seconds2msd(const std::string& value) {
    return TrapOr("seconds2msd (core/time_text.cpp)", {}, [&]() -> std::string {
        if (value.empty())
            return {};
        return Framed(DurationText(CDbl(Replace(value, ",", decimalSeparator()))));
    });
}

std::string seconds2msd(const char* value) {
    return seconds2msd(std::string(value ? value : ""));
}

} // namespace sr

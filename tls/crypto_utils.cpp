/*
 * Decodes base64, turns a delimited list of keys and texts into an array, clamps integers and
 * reads the kernel version. The file-local helpers do the parsing: FromBase64Array takes its 6-bit
 * values from Base64Value, while SplitOrReindex cuts the list with Split and tests keys with
 * IsNumber. The only state kept between calls is the version cached in pvOsVersion.
 */
#include "tls/crypto_utils.h"

#include <sys/utsname.h>

#include <cstdlib>

namespace sr::tls {
namespace {

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    // The padding character lands here too; its zero bits are cut off at the end of
    // FromBase64Array.
    return 0;
}

// At most nine digits and no sign, so the strtol calls in SplitOrReindex cannot overflow even a
// 32-bit long.
bool IsNumber(std::string_view s) {
    if (s.empty() || s.size() > 9)
        return false;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

std::vector<std::string_view> Split(std::string_view list, std::string_view delimiter) {
    std::vector<std::string_view> fields;
    // An empty delimiter would be found at start without advancing it, and the loop below would
    // never end.
    if (delimiter.empty()) {
        fields.push_back(list);
        return fields;
    }
    size_t start = 0;
    for (;;) {
        const size_t at = list.find(delimiter, start);
        if (at == std::string_view::npos) {
            // The rest is added even when empty, so there is at least one field and SplitOrReindex
            // may call front().
            fields.push_back(list.substr(start));
            return fields;
        }
        fields.push_back(list.substr(start, at - start));
        start = at + delimiter.size();
    }
}

} // namespace

Bytes FromBase64Array(std::string_view text) {
    // Line breaks are dropped before the size is worked out, so a wrapped text decodes to the same bytes as
    // an unwrapped one.
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (c != '\r' && c != '\n')
            clean.push_back(c);
    }
    const size_t groups = clean.size() / 4;
    Bytes out(groups * 3);
    for (size_t g = 0; g < groups; ++g) {
        // Four 6-bit values make three bytes: "QUI=" gives 16, 20, 8 and 0, so v is 0x414200, and
        // the cut of one leaves 0x41 0x42.
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v = (v << 6) | static_cast<uint32_t>(Base64Value(clean[g * 4 + i]));
        out[g * 3] = static_cast<uint8_t>(v >> 16);
        out[g * 3 + 1] = static_cast<uint8_t>(v >> 8);
        out[g * 3 + 2] = static_cast<uint8_t>(v);
    }
    size_t cut = 0;
    if (clean.size() >= 2 && clean.compare(clean.size() - 2, 2, "==") == 0)
        cut = 2;
    else if (!clean.empty() && clean.back() == '=')
        cut = 1;
    out.resize(out.size() > cut ? out.size() - cut : 0);
    return out;
}

std::optional<std::vector<std::optional<std::string>>> SplitOrReindex(std::string_view list,
                                                                      std::string_view delimiter) {
    const std::vector<std::string_view> fields = Split(list, delimiter);
    if (!IsNumber(fields.front()))
        return std::nullopt;
    constexpr long kMaxKey = 65535;
    // The first pass finds the largest key to size the array: "2|b|0|a" gives a, an empty entry
    // and b. Without a usable key, -1 gives size 0.
    long largest = -1;
    for (size_t i = 0; i + 1 < fields.size(); i += 2) {
        if (IsNumber(fields[i])) {
            const long key = std::strtol(std::string(fields[i]).c_str(), nullptr, 10);
            if (key <= kMaxKey && key > largest)
                largest = key;
        }
    }
    std::vector<std::optional<std::string>> result(static_cast<size_t>(largest + 1));
    // A last key without a text is ignored, and a repeated key keeps its last text.
    for (size_t i = 0; i + 1 < fields.size(); i += 2) {
        if (!IsNumber(fields[i]))
            continue;
        const long key = std::strtol(std::string(fields[i]).c_str(), nullptr, 10);
        if (key <= kMaxKey)
            result[static_cast<size_t>(key)] = std::string(fields[i + 1]);
    }
    return result;
}

int32_t pvLimitRange(int32_t value, int32_t low, int32_t high) {
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

int32_t pvOsVersion() {
    static int32_t cached = 0;
    if (cached == 0) {
        struct utsname u {};
        if (uname(&u) == 0) {
            char* end = nullptr;
            const long major = std::strtol(u.release, &end, 10);
            long minor = 0;
            if (end != nullptr && *end == '.')
                minor = std::strtol(end + 1, nullptr, 10);
            // A minor below 100 cannot spill into the major's digits: "5.15.0" gives 515.
            // Otherwise cached stays 0, and the next call tries again.
            if (major > 0 && major < 1000 && minor >= 0 && minor < 100)
                cached = static_cast<int32_t>(major * 100 + minor);
        }
    }
    return cached;
}

} // namespace sr::tls

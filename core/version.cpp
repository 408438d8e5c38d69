/*
 * Compares digit texts of any length without converting them: once leading zeros are off, the
 * longer is greater, and equal lengths compare digit by digit.
 */
#include "core/version.h"

namespace sr {

int CompareVersionDigits(std::string_view a, std::string_view b) {
    auto trim = [](std::string_view s) {
        while (!s.empty() && s.front() == '0')
            s.remove_prefix(1);
        return s;
    };
    a = trim(a);
    b = trim(b);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

} // namespace sr

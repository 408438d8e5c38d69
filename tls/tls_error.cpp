/*
 * Raises the engine's errors and builds their texts; both raise functions throw a TlsError, the
 * first leaving its alert at -1.
 */
#include "tls/tls_error.h"

#include <cstdio>

namespace sr::tls {

void pvTlsRaiseError(int32_t number, const std::string& source, const std::string& description) {
    throw TlsError(number, source, description);
}

void pvTlsRaiseAlertError(const std::string& source, const std::string& description, int32_t alert) {
    throw TlsError(kTlsErrorNumber, source, description, alert);
}

std::string pvTlsErrorParserText(const TlsError& e) {
    return e.description() + " [" + e.source() + "]";
}

std::string pvTlsFormat(std::string_view pattern, std::string_view arg) {
    std::string out;
    out.reserve(pattern.size() + arg.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        // The argument is not scanned again, so a %1 inside it stays. A lone % is copied as it is.
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == '1') {
            out.append(arg);
            ++i;
        } else {
            out.push_back(pattern[i]);
        }
    }
    return out;
}

std::string pvTlsHexCode(uint32_t value) {
    // The longest result, 0xFFFFFFFF, takes 11 bytes with its terminator.
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", value);
    return buf;
}

} // namespace sr::tls

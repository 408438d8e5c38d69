#pragma once
// Errors raised inside the TLS engine. Layers below the entry points raise a TlsError; the parsers catch it
// and turn it into a fatal alert (its text, " [", its source, "]"; alert 80 unless the error names its own
// alert).
#include "platform/error/vb_error.h"
#include "tls/tls_wire_ids.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace sr::tls {

// The engine's own error number (0x80040000) as the signed 32-bit value the program stores.
inline constexpr int32_t kTlsErrorNumber = static_cast<int32_t>(0x80040000u);

class TlsError : public sr::VbError {
public:
    TlsError(int32_t number, std::string source, const std::string& description, int32_t alert = -1)
        : VbError(number, description), m_source(std::move(source)), m_alert(alert) {}
    const std::string& source() const noexcept { return m_source; }
    // The alert a parser sends for this error; -1 means internal_error.
    int32_t alert() const noexcept { return m_alert; }

private:
    std::string m_source;
    int32_t m_alert;
};

[[noreturn]] void pvTlsRaiseError(int32_t number, const std::string& source, const std::string& description);
// The same with the alert the peer must get (for example 47 for a key the peer should not have sent).
[[noreturn]] void pvTlsRaiseAlertError(const std::string& source, const std::string& description,
                                       int32_t alert);

// The text a parser reports for a caught error: description, " [", source, "]".
std::string pvTlsErrorParserText(const TlsError& e);

// Replaces every "%1" in the pattern by the argument.
std::string pvTlsFormat(std::string_view pattern, std::string_view arg);

// "0x" followed by the value in upper-case hexadecimal without leading zeros.
std::string pvTlsHexCode(uint32_t value);

} // namespace sr::tls

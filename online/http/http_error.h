#pragma once
// The error the HTTP client raises to the caller of a public member: a number (a WinHTTP, socket,
// stream or engine number), the source chain and the description.
#include "platform/error/vb_error.h"

#include <QString>

#include <cstdint>

namespace sr::online {

class HttpError : public VbError {
public:
    HttpError(std::int32_t number, const QString& source, const QString& description)
        : VbError(number, description.toStdString()), m_source(source), m_description(description) {}
    std::int32_t Number() const noexcept { return number(); }
    const QString& Source() const noexcept { return m_source; }
    const QString& Description() const noexcept { return m_description; }

private:
    QString m_source;
    QString m_description;
};

// Error numbers of the HTTP client.
inline constexpr std::int32_t kHttpTimeout = static_cast<std::int32_t>(0x80072EE2u);
inline constexpr std::int32_t kHttpInvalidUrl = static_cast<std::int32_t>(0x80072EE5u);
inline constexpr std::int32_t kHttpUnrecognizedScheme = static_cast<std::int32_t>(0x80072EE6u);
inline constexpr std::int32_t kHttpNameNotResolved = static_cast<std::int32_t>(0x80072EE7u);
inline constexpr std::int32_t kHttpConnectionError = static_cast<std::int32_t>(0x80072EFEu);
inline constexpr std::int32_t kHttpInvalidServerResponse = static_cast<std::int32_t>(0x80072F78u);
inline constexpr std::int32_t kHttpClientCertNotFound = static_cast<std::int32_t>(0x80072F89u);
inline constexpr std::int32_t kHttpHeaderSizeOverflow = static_cast<std::int32_t>(0x80072F96u);
inline constexpr std::int32_t kHttpEngineError = static_cast<std::int32_t>(0x80040000u);
inline constexpr std::int32_t kHttpNotImplemented = static_cast<std::int32_t>(0x80004001u);
inline constexpr std::int32_t kHttpInvalidArgument = static_cast<std::int32_t>(0x80070057u);

} // namespace sr::online

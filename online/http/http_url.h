#pragma once
// URLs of the HTTP client: the parsed form, the origin key that decides whether a connection is reused,
// the escaping of request URLs and the Basic token for server and proxy authentication.
#include "online/socket/socket_constants.h"

#include <QString>

#include <cstdint>

namespace sr::online {

struct HttpUrlParts {
    QString Protocol;
    QString Host;
    QString PortText;
    std::int32_t Port = 0;
    QString Path;
    QString Query;
    QString Fragment; // in a proxy entry: the scheme selector
    QString User;
    QString Password;
};

// Fills parts from url; false when the text does not fit the URL pattern. The user name and password
// are only written when the URL carries them, so a record keeps what it held otherwise.
bool ParseHttpUrl(const QString& url, const QString& defaultScheme, HttpUrlParts& parts);

// Scheme "://" host [":" port as written]; empty without a host.
QString HttpOriginKey(const HttpUrlParts& parts);

struct HttpEscapeOptions {
    std::int32_t codePage = kCodePageUtf8; // how the text becomes bytes before escaping
    bool escapePercent = false;
    bool noEscape = false;
    bool keepQuery = true; // the part after "?" goes out as written
};

// The request form of a URL: unsafe characters and every byte of 0x80 and above become "%" and two
// upper-case hex digits of the URL's bytes in the chosen code page.
QString EscapeHttpUrl(const QString& url, const HttpEscapeOptions& options);

// Base64 of user ":" password in UTF-8, as carried after "Basic ".
QString HttpBasicToken(const QString& user, const QString& password);

} // namespace sr::online

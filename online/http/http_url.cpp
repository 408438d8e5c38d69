/*
 * Splits URLs with one regular expression and builds the texts a request needs from URLs and
 * credentials. ParseHttpUrl fills a record, from which HttpOriginKey joins scheme, host and
 * written port. EscapeHttpUrl does not use the parser: it turns the whole text into bytes, cuts
 * them at the first "?" if need be, and sends each piece through escapePart, where needsEscape
 * decides byte by byte.
 */
#include "online/http/http_url.h"

#include "online/socket/text_codepage.h"

#include <QByteArray>
#include <QRegularExpression>

namespace sr::online {

namespace {

// Compiled once, on first use. The groups are 1 scheme, 2 user, 3 password (or the user when no
// colon precedes the "@"), 4 host, 5 port with its colon, 6 path, 7 query with "?", 8 fragment
// with "#". Each is optional, but the anchoring makes the pattern cover the whole text.
const QRegularExpression& urlPattern() {
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral(
        R"((?:(?:(.+?):)?//)?(?:(?:([^:]*?):)?([^@]*)@)?([A-Za-z0-9\-\.]+)?(:[0-9]+)?(/[^?#]*?)?(\?[^#]*?)?(#.*)?)")));
    return re;
}

enum class Escape { Full, Kept };

// Characters that cannot travel in a request line or that change how a URL is read. A part that goes
// out as written still has its control characters and non-ASCII bytes escaped: a raw CR or LF would
// end the request line, and the head is sent as UTF-8, so raw bytes would be encoded twice.
bool needsEscape(std::uint8_t c, Escape mode, bool escapePercent) {
    if (c >= 0x80 || c < 0x20 || c == 0x7F)
        return true;
    if (mode == Escape::Kept)
        return false;
    if (c == ' ')
        return true;
    switch (c) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
        return true;
    // With escapePercent, "%20" becomes "%2520"; without it, escapes already in the URL pass
    // unchanged.
    case '%':
        return escapePercent;
    default:
        return false;
    }
}

QString escapePart(const QByteArray& bytes, Escape mode, bool escapePercent) {
    static const char kHex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        // Where char is signed, a byte such as 0xE9 would be negative and break both the range
        // tests and the index into kHex. As unsigned it gives kHex[14] and kHex[9], so "%E9".
        const auto c = static_cast<std::uint8_t>(ch);
        if (needsEscape(c, mode, escapePercent)) {
            out += QLatin1Char('%');
            out += QLatin1Char(kHex[c >> 4]);
            out += QLatin1Char(kHex[c & 15]);
        } else {
            out += QLatin1Char(static_cast<char>(c));
        }
    }
    return out;
}

} // namespace

bool ParseHttpUrl(const QString& url, const QString& defaultScheme, HttpUrlParts& parts) {
    const QRegularExpressionMatch m = urlPattern().match(url);
    if (!m.hasMatch())
        return false;
    // From here on parts is being written, so a port refused further down leaves the record partly
    // filled.
    parts.Protocol = m.captured(1).isEmpty() ? defaultScheme : m.captured(1);
    // "name@host" has no colon, so the name lands in group 3. The test on capturedStart tells a
    // group that matched empty text from one that took no part.
    if (!m.captured(2).isEmpty()) {
        parts.User = m.captured(2);
        parts.Password = m.captured(3);
    } else if (m.capturedStart(3) >= 0) {
        parts.User = m.captured(3);
    }
    parts.Host = m.captured(4);
    parts.PortText = m.captured(5).mid(1);
    bool ok = false;
    // A digit run too long for 64 bits yields 0 with ok false; without the check on ok it would
    // pass for a missing port and get the default.
    const qint64 port = parts.PortText.isEmpty() ? 0 : parts.PortText.toLongLong(&ok);
    if (port > 0xFFFF || (!parts.PortText.isEmpty() && !ok))
        return false; // no such port: an invalid URL rather than a connection to a truncated number
    parts.Port = static_cast<std::int32_t>(port);
    // A written ":0" takes the scheme's default too, though PortText still holds "0".
    if (parts.Port == 0) {
        const QString scheme = parts.Protocol.toLower();
        parts.Port = scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("socks5") ? 1080 : 80;
    }
    parts.Path = m.captured(6).isEmpty() ? QStringLiteral("/") : m.captured(6);
    parts.Query = m.captured(7);
    parts.Fragment = m.captured(8);
    return true;
}

QString HttpOriginKey(const HttpUrlParts& parts) {
    if (parts.Host.isEmpty())
        return QString();
    QString key = parts.Protocol + QStringLiteral("://") + parts.Host;
    if (!parts.PortText.isEmpty())
        key += QLatin1Char(':') + parts.PortText;
    return key;
}

QString EscapeHttpUrl(const QString& url, const HttpEscapeOptions& options) {
    const ByteArray raw = ToTextArray(url, options.codePage);
    const QByteArray bytes(reinterpret_cast<const char*>(raw.data()), static_cast<qsizetype>(raw.size()));
    if (options.noEscape)
        return escapePart(bytes, Escape::Kept, false);
    const qsizetype q = bytes.indexOf('?');
    if (q < 0)
        return escapePart(bytes, Escape::Full, options.escapePercent);
    const QByteArray query = bytes.mid(q + 1);
    return escapePart(bytes.left(q), Escape::Full, options.escapePercent) + QLatin1Char('?') +
           escapePart(query, options.keepQuery ? Escape::Kept : Escape::Full, options.escapePercent);
}

// For "a" and "b" the bytes of "a:b" become "YTpi".
QString HttpBasicToken(const QString& user, const QString& password) {
    return QString::fromLatin1((user + QLatin1Char(':') + password).toUtf8().toBase64());
}

} // namespace sr::online

// Proxies of cHttpRequest: the proxy list and bypass list, the system's default configuration, and
// the choice of the proxy for each connection. The CONNECT request and the absolute form of plain
// requests are written by the head sender.
#include "online/http/http_request.h"

#include "platform/net/default_proxy.h"

#include <QStringList>

#include <cerrno>

namespace sr::online {

namespace {

bool sameText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Empty pieces are kept: "a; b" gives "a", "" and "b", and an empty text gives one empty piece.
// Callers have to deal with them.
QStringList splitAtSpaces(QString text) {
    text.replace(QLatin1Char(';'), QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char(' '));
    return text.split(QLatin1Char(' '));
}

// The pattern language of bypass entries: "*" any run, "?" one character, "#" one digit, "[abc]" one
// of a list, "[!abc]" one outside it (ranges "a-z" allowed); everything else matches itself.
bool likeMatch(const QString& text, qsizetype t, const QString& pattern, qsizetype p) {
    while (p < pattern.size()) {
        const QChar pc = pattern.at(p);
        if (pc == QLatin1Char('*')) {
            while (p < pattern.size() && pattern.at(p) == QLatin1Char('*'))
                ++p;
            if (p == pattern.size())
                return true;
            // Tries the rest of the pattern at each later position, the shortest run first. For
            // "*.lan" against "nas.lan" the run grows to three characters before ".lan" fits.
            for (qsizetype k = t; k <= text.size(); ++k) {
                if (likeMatch(text, k, pattern, p))
                    return true;
            }
            return false;
        }
        if (t >= text.size())
            return false;
        const QChar tc = text.at(t);
        if (pc == QLatin1Char('?')) {
        } else if (pc == QLatin1Char('#')) {
            if (tc < QLatin1Char('0') || tc > QLatin1Char('9'))
                return false;
        } else if (pc == QLatin1Char('[')) {
            const qsizetype close = pattern.indexOf(QLatin1Char(']'), p + 1);
            if (close < 0)
                return false; // an unclosed list matches nothing
            qsizetype i = p + 1;
            const bool negate = i < close && pattern.at(i) == QLatin1Char('!');
            if (negate)
                ++i;
            bool in = false;
            for (; i < close; ++i) {
                // Both ends of a range count. A dash with nothing after it inside the list, as in
                // "[a-]", is an ordinary character.
                if (i + 2 < close && pattern.at(i + 1) == QLatin1Char('-')) {
                    if (tc >= pattern.at(i) && tc <= pattern.at(i + 2))
                        in = true;
                    // Lands on the range's upper end; the loop's own step then moves past it.
                    i += 2;
                } else if (pattern.at(i) == tc) {
                    in = true;
                }
            }
            // Rejects a plain list without a hit and a negated list with one.
            if (in == negate)
                return false;
            // The common step below then moves past the closing bracket.
            p = close;
        } else if (pc != tc) {
            return false;
        }
        ++p;
        ++t;
    }
    // The whole text must be used up: "10.1" does not match "10.1.5".
    return t == text.size();
}

} // namespace

bool HttpBypassMatches(const std::vector<QString>& bypass, const QString& host, std::int32_t port) {
    const QString h = host.toLower();
    const QString portText = QString::number(port);
    // An entry may match any of four spellings. The leading dot lets "*.example.com" cover
    // "example.com" itself, and the port forms let "example.com:8080" bypass the proxy for that
    // port alone. Both sides are lowered because likeMatch compares case exactly.
    const QString texts[] = {h, QLatin1Char('.') + h, h + QLatin1Char(':') + portText,
                             QLatin1Char('.') + h + QLatin1Char(':') + portText};
    for (const QString& raw : bypass) {
        const QString entry = raw.toLower();
        if (entry == QLatin1String("<local>")) {
            if (!h.contains(QLatin1Char('.')))
                return true;
            for (const char* local : {"192.168.*.*", "172.*.*.*", "10.*.*.*"}) {
                if (likeMatch(h, 0, QLatin1String(local), 0))
                    return true;
            }
            continue;
        }
        if (entry.isEmpty())
            continue;
        for (const QString& text : texts) {
            if (likeMatch(text, 0, entry, 0))
                return true;
        }
    }
    return false;
}

QString cHttpRequest::pvProxyToken() const {
    if (m_proxy.User.isEmpty() && m_proxy.Password.isEmpty())
        return QString();
    return QStringLiteral("Basic ") + HttpBasicToken(m_proxy.User, m_proxy.Password);
}

// Setting 0 takes the system's configuration and turns into 1 or 2, 1 means no proxy, 2 uses the
// given lists, and other values are refused. The new lists are built in locals and replace the
// members only when everything parsed, so a bad entry leaves the earlier proxies in force.
void cHttpRequest::SetProxy(std::int32_t setting, const QVariant& server, const QVariant& bypass) {
    m_pending.reset();
    try {
        QString serverText = server.isValid() ? server.toString() : QString();
        QVariant bypassValue = bypass;
        bool failed = false;
        if (setting == 0) {
            net::DefaultProxyConfig config;
            if (!net::WinHttpGetDefaultProxyConfiguration(config)) {
                // Falls back to 1 when errno is zero, so the failure is not recorded under number
                // 0.
                pvSetError(errno != 0 ? errno : 1, QString());
                failed = true;
            } else {
                serverText = config.proxy ? QString::fromStdString(*config.proxy) : QString();
                bypassValue = config.bypass ? QVariant(QString::fromStdString(*config.bypass)) : QVariant();
                setting = config.accessType == net::kProxyAccessNamedProxy ? 2 : 1;
            }
        }
        std::vector<HttpUrlParts> proxies;
        std::optional<std::vector<QString>> bypassList;
        if (failed) {
        } else if (setting == 1) {
        } else if (setting == 2) {
            for (const QString& entry : splitAtSpaces(serverText)) {
                // Tested inside the loop because splitting an empty text still yields one piece,
                // which would otherwise be parsed as a proxy address.
                if (serverText.isEmpty())
                    break; // no proxies at all: every connection goes direct
                const qsizetype eq = entry.indexOf(QLatin1Char('='));
                HttpUrlParts parts;
                if (!ParseHttpUrl((eq < 0 ? entry : entry.mid(eq + 1)).trimmed(), QStringLiteral("http"),
                                  parts) ||
                    parts.Host.isEmpty()) {
                    pvSetError(kHttpInvalidUrl, QString());
                    failed = true;
                    break;
                }
                if (!sameText(parts.Protocol, QStringLiteral("http")) &&
                    !sameText(parts.Protocol, QStringLiteral("https"))) {
                    pvSetError(kHttpUnrecognizedScheme, QString());
                    failed = true;
                    break;
                }
                // Fragment is reused for the protocol the proxy serves. "https=proxy:3128" is
                // parsed from "proxy:3128" and keeps "https" here for pvChooseProxy; an entry
                // without "=" gets an empty one and serves every protocol.
                parts.Fragment = eq < 0 ? QString() : entry.left(eq).trimmed();
                proxies.push_back(parts);
            }
            QString bypassText = bypassValue.isValid() ? bypassValue.toString() : QString();
            // With named proxies a bypass list therefore always exists, and local hosts go direct
            // unless the caller gives another list.
            if (bypassText.isEmpty())
                bypassText = QStringLiteral("<local>");
            bypassList.emplace();
            for (const QString& entry : splitAtSpaces(bypassText))
                bypassList->push_back(entry);
        } else {
            pvSetError(kHttpNotImplemented, QString());
            failed = true;
        }
        if (!failed) {
            // For setting 1 both locals are still empty, so this is also what clears an earlier
            // configuration.
            m_proxies = std::move(proxies);
            m_bypass = std::move(bypassList);
        }
    } catch (const std::exception& e) {
        pvRaiseRuntime("SetProxy (online/http/http_proxy.cpp)", e);
    }
    pvRaisePending("SetProxy (online/http/http_proxy.cpp)");
}

void cHttpRequest::pvChooseProxy() {
    m_proxy.Host.clear();
    for (const HttpUrlParts& entry : m_proxies) {
        if (entry.Host.isEmpty())
            continue;
        if (!entry.Fragment.isEmpty() && !sameText(entry.Fragment, m_url.Protocol))
            continue;
        // Returns with Host cleared instead of trying the next entry, since the bypass list
        // depends on the target alone and would give the same answer for each proxy.
        if (m_bypass && HttpBypassMatches(*m_bypass, m_url.Host, m_url.Port))
            return;
        m_proxy.Protocol = entry.Protocol;
        m_proxy.Host = entry.Host;
        m_proxy.Port = entry.Port;
        m_proxy.PortText = entry.PortText;
        // Credentials are replaced only when the entry brings its own; otherwise those already in
        // m_proxy stay and pvProxyToken uses them.
        if (!entry.User.isEmpty() || !entry.Password.isEmpty()) {
            m_proxy.User = entry.User;
            m_proxy.Password = entry.Password;
        }
        return;
    }
}

} // namespace sr::online

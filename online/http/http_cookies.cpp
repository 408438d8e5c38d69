/*
 * Keeps cookies grouped by domain name and picks those that go back with a request. SetCookie
 * settles the domain and path when a cookie is stored, and CookieHeader relies on that form: no
 * leading dot on the name, a closing slash on the path. Names compare without case, paths with it.
 */
#include "online/http/http_cookies.h"

#include <QStringList>

namespace sr::online {

bool HttpDomainMatches(const QString& host, const QString& domain) {
    if (domain.isEmpty())
        return false;
    if (host.compare(domain, Qt::CaseInsensitive) == 0)
        return true;
    return host.size() > domain.size() && host.endsWith(domain, Qt::CaseInsensitive) &&
           host.at(host.size() - domain.size() - 1) == QLatin1Char('.');
}

void HttpCookieJar::SetCookie(const QString& domain, const QString& path, const QString& value,
                              const QString& requestHost, const QString& requestPath) {
    QString d = domain;
    if (d.startsWith(QLatin1Char('.')))
        d.remove(0, 1);
    if (d.endsWith(QLatin1Char('.')))
        d.chop(1);
    if (d.isEmpty())
        d = requestHost;
    else if (!HttpDomainMatches(requestHost, d))
        return;
    // The closing slash keeps the later prefix test on whole segments: "/app" is stored as "/app/"
    // and does not cover "/apple".
    QString p = path.startsWith(QLatin1Char('/')) ? path : requestPath;
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    for (Domain& entry : m_domains) {
        if (entry.name.compare(d, Qt::CaseInsensitive) == 0) {
            entry.entries.push_back(Entry{p, value});
            return;
        }
    }
    m_domains.push_back(Domain{d, {Entry{p, value}}});
}

QString HttpCookieJar::CookieHeader(const QString& host, const QString& path) const {
    QString h = host.endsWith(QLatin1Char('.')) ? host.chopped(1) : host;
    const QString p = path.startsWith(QLatin1Char('/')) ? path : QStringLiteral("/");
    QStringList kept;
    // For "a.b.com" the passes look up "a.b.com", then "b.com"; "com" has no dot left and ends the
    // walk.
    while (h.contains(QLatin1Char('.'))) {
        for (const Domain& entry : m_domains) {
            if (entry.name.compare(h, Qt::CaseInsensitive) != 0)
                continue;
            for (const Entry& cookie : entry.entries) {
                if (p.startsWith(cookie.path, Qt::CaseSensitive))
                    kept.push_back(cookie.text);
            }
            break;
        }
        h = h.mid(h.indexOf(QLatin1Char('.')) + 1);
    }
    return kept.join(QStringLiteral("; "));
}

} // namespace sr::online

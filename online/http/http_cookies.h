#pragma once
// The cookie jar of one request object: cookies by domain, each with the path it applies to, sent back
// in the "Cookie" header to the host and its parent domains. Nothing is ever replaced or expired; the
// jar lives as long as its object.
#include <QString>

#include <vector>

namespace sr::online {

class HttpCookieJar {
public:
    // Stores one cookie (name=value) that requestHost sent while requestPath was asked for. domain and
    // path are the cookie's attributes (empty when absent). A domain attribute that does not cover the
    // host is refused: a server may not set cookies for another site.
    void SetCookie(const QString& domain, const QString& path, const QString& value,
                   const QString& requestHost, const QString& requestPath);
    // The "Cookie" header for a request to host and path: the cookies of the host first, then those of
    // its parent domains, joined with "; "; empty when none applies.
    QString CookieHeader(const QString& host, const QString& path) const;

private:
    struct Entry {
        QString path;
        QString text;
    };
    struct Domain {
        QString name;
        std::vector<Entry> entries;
    };
    std::vector<Domain> m_domains;
};

// True when host is domain or lies under it (case ignored).
bool HttpDomainMatches(const QString& host, const QString& domain);

} // namespace sr::online

// URLs, escaping, the Basic token, the cookie jar, header attributes, charsets and bypass patterns.
#include "online/http/http_cookies.h"
#include "online/http/http_request.h"
#include "online/http/http_text.h"
#include "online/http/http_url.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace sr::online;

TEST(HttpUrl, ParsesTheFieldsOfATable) {
    struct Case {
        const char* url;
        const char* protocol;
        const char* host;
        const char* portText;
        int port;
        const char* path;
        const char* query;
        const char* fragment;
        const char* user;
        const char* password;
    };
    const Case cases[] = {
        {"https://example.org/a/b?x=1#top", "https", "example.org", "", 443, "/a/b", "?x=1", "#top", "", ""},
        {"http://user:secret@example.org:8080/", "http", "example.org", "8080", 8080, "/", "", "", "user",
         "secret"},
        {"http://user@example.org", "http", "example.org", "", 80, "/", "", "", "user", ""},
        {"socks5://proxy.local", "socks5", "proxy.local", "", 1080, "/", "", "", "", ""},
        {"ftp://files.example.org:0/x", "ftp", "files.example.org", "0", 80, "/x", "", "", "", ""},
        {"example.org/page", "http", "example.org", "", 80, "/page", "", "", "", ""},
        {"/only/a/path?q", "http", "", "", 80, "/only/a/path", "?q", "", "", ""},
        {"HTTPS://Example.ORG:443", "HTTPS", "Example.ORG", "443", 443, "/", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        HttpUrlParts p;
        ASSERT_TRUE(ParseHttpUrl(QString::fromUtf8(c.url), QStringLiteral("http"), p));
        EXPECT_EQ(p.Protocol, QString::fromUtf8(c.protocol));
        EXPECT_EQ(p.Host, QString::fromUtf8(c.host));
        EXPECT_EQ(p.PortText, QString::fromUtf8(c.portText));
        EXPECT_EQ(p.Port, c.port);
        EXPECT_EQ(p.Path, QString::fromUtf8(c.path));
        EXPECT_EQ(p.Query, QString::fromUtf8(c.query));
        EXPECT_EQ(p.Fragment, QString::fromUtf8(c.fragment));
        EXPECT_EQ(p.User, QString::fromUtf8(c.user));
        EXPECT_EQ(p.Password, QString::fromUtf8(c.password));
    }
    HttpUrlParts p;
    EXPECT_FALSE(ParseHttpUrl(QStringLiteral("http://example.org:70000/"), QStringLiteral("http"), p));
    EXPECT_FALSE(ParseHttpUrl(QStringLiteral("http://exa mple.org/"), QStringLiteral("http"), p));
}

TEST(HttpUrl, OriginKeyKeepsThePortAsWritten) {
    HttpUrlParts a, b;
    ParseHttpUrl(QStringLiteral("https://example.org/x"), QStringLiteral("http"), a);
    ParseHttpUrl(QStringLiteral("https://example.org:443/y"), QStringLiteral("http"), b);
    EXPECT_EQ(HttpOriginKey(a), QStringLiteral("https://example.org"));
    EXPECT_EQ(HttpOriginKey(b), QStringLiteral("https://example.org:443"));
    EXPECT_EQ(HttpOriginKey(HttpUrlParts{}), QString());
}

TEST(HttpUrl, EscapesPathsAndLeavesQueriesAsWritten) {
    struct Case {
        const char* url;
        HttpEscapeOptions options;
        const char* expected;
    };
    HttpEscapeOptions plain;
    HttpEscapeOptions percent;
    percent.escapePercent = true;
    HttpEscapeOptions query;
    query.keepQuery = false;
    HttpEscapeOptions none;
    none.noEscape = true;
    HttpEscapeOptions latin;
    latin.codePage = 1252;
    const Case cases[] = {
        {"http://h/a b/c?d e", plain, "http://h/a%20b/c?d e"},
        {"http://h/caf\xc3\xa9", plain, "http://h/caf%C3%A9"},
        {"http://h/caf\xc3\xa9", latin, "http://h/caf%E9"},
        {"http://h/100%?x=5%", plain, "http://h/100%?x=5%"},
        {"http://h/100%?x=5%", percent, "http://h/100%25?x=5%"},
        {"http://h/a?b c&\"d\"", query, "http://h/a?b%20c&%22d%22"},
        {"http://h/a b", none, "http://h/a b"},
        // A CR LF can never reach the request line, whatever the options.
        {"http://h/a?x\r\nHost: evil", plain, "http://h/a?x%0D%0AHost: evil"},
        {"http://h/a\r\nb", none, "http://h/a%0D%0Ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(EscapeHttpUrl(QString::fromUtf8(c.url), c.options), QString::fromUtf8(c.expected));
    }
}

TEST(HttpUrl, BasicTokenEncodesUtf8) {
    EXPECT_EQ(HttpBasicToken(QStringLiteral("Aladdin"), QStringLiteral("open sesame")),
              QStringLiteral("QWxhZGRpbjpvcGVuIHNlc2FtZQ=="));
    EXPECT_EQ(HttpBasicToken(QString::fromUtf8("J\xc3\xa9r\xc3\xb4me"), QStringLiteral("p")),
              QString::fromLatin1(QByteArray("J\xc3\xa9r\xc3\xb4me:p").toBase64()));
}

TEST(HttpCookies, SendsHostAndParentCookiesByPath) {
    HttpCookieJar jar;
    jar.SetCookie(QString(), QStringLiteral("/"), QStringLiteral("a=1"), QStringLiteral("www.example.org"),
                  QStringLiteral("/x"));
    jar.SetCookie(QStringLiteral(".example.org"), QStringLiteral("/"), QStringLiteral("b=2"),
                  QStringLiteral("www.example.org"), QStringLiteral("/x"));
    jar.SetCookie(QString(), QString(), QStringLiteral("c=3"), QStringLiteral("www.example.org"),
                  QStringLiteral("/shop/cart.php"));
    jar.SetCookie(QString(), QStringLiteral("/"), QStringLiteral("a=9"), QStringLiteral("www.example.org"),
                  QStringLiteral("/"));
    struct Case {
        const char* host;
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"www.example.org", "/", "a=1; a=9; b=2"},
        {"WWW.Example.org.", "/shop/cart.php/more", "a=1; c=3; a=9; b=2"},
        {"www.example.org", "/shop/cart.php", "a=1; a=9; b=2"},
        {"api.example.org", "/", "b=2"},
        {"example.org", "/", "b=2"},
        {"other.org", "/", ""},
        {"localhost", "/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + c.path);
        EXPECT_EQ(jar.CookieHeader(QString::fromUtf8(c.host), QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.expected));
    }
}

TEST(HttpCookies, RefusesADomainThatDoesNotCoverTheHost) {
    HttpCookieJar jar;
    const QString host = QStringLiteral("shop.example.org");
    jar.SetCookie(QStringLiteral("bank.example.com"), QStringLiteral("/"), QStringLiteral("x=1"), host,
                  QStringLiteral("/"));
    jar.SetCookie(QStringLiteral("ample.org"), QStringLiteral("/"), QStringLiteral("y=1"), host,
                  QStringLiteral("/"));
    jar.SetCookie(QStringLiteral("sub.shop.example.org"), QStringLiteral("/"), QStringLiteral("z=1"), host,
                  QStringLiteral("/"));
    EXPECT_EQ(jar.CookieHeader(QStringLiteral("bank.example.com"), QStringLiteral("/")), QString());
    EXPECT_EQ(jar.CookieHeader(QStringLiteral("www.ample.org"), QStringLiteral("/")), QString());
    EXPECT_EQ(jar.CookieHeader(QStringLiteral("sub.shop.example.org"), QStringLiteral("/")), QString());
    EXPECT_TRUE(HttpDomainMatches(QStringLiteral("a.b.example.org"), QStringLiteral("Example.ORG")));
    EXPECT_FALSE(HttpDomainMatches(QStringLiteral("badexample.org"), QStringLiteral("example.org")));
}

TEST(HttpText, AttributesAndHeaderMap) {
    const HttpAttributes a =
        ParseHttpAttributes(QStringLiteral("text/html; charset=\"ISO-8859-15\" ; q ;charset=utf-8"));
    EXPECT_EQ(a.Part(0), QStringLiteral("text/html"));
    EXPECT_EQ(a.Part(1), QStringLiteral("charset=\"ISO-8859-15\""));
    EXPECT_EQ(a.named.Value(QStringLiteral("CHARSET")), QStringLiteral("ISO-8859-15"));
    EXPECT_TRUE(a.named.Contains(QStringLiteral("text/html")));
    EXPECT_TRUE(a.named.Contains(QStringLiteral("q")));
    EXPECT_TRUE(ParseHttpAttributes(QString()).parts.empty());

    HttpHeaderMap m;
    m.Set(QStringLiteral("Host"), QStringLiteral("a"));
    m.Set(QStringLiteral("Accept"), QStringLiteral("*/*"));
    m.Set(QStringLiteral("HOST"), QStringLiteral("b"));
    m.Add(QStringLiteral("accept"), QStringLiteral("x"));
    EXPECT_EQ(m.Join(), QStringLiteral("Host: b\r\nAccept: */*"));
}

TEST(HttpText, CharsetTable) {
    const std::pair<const char*, int> cases[] = {
        {"UTF-8", 65001},       {"iso-8859-15", 28605}, {"Latin-9", 28605},   {"koi8-r", 20866},
        {"windows-1251", 1251}, {"CP850", 850},         {"x-cp20936", 20936}, {"ibm437", 437},
        {"windows-0", 0},       {"klingon", 0},         {"utf-16", 1200},
    };
    for (const auto& [name, codePage] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(HttpCharsetCodePage(QString::fromLatin1(name)), codePage);
    }
}

TEST(HttpProxy, BypassPatterns) {
    const std::vector<QString> local{QStringLiteral("<local>")};
    const std::vector<QString> domain{QStringLiteral("*.Example.org")};
    const std::vector<QString> patterns{QStringLiteral("host#"), QStringLiteral("[ab]?.net"),
                                        QStringLiteral("[!x]z.com:8080")};
    struct Case {
        const std::vector<QString>* list;
        const char* host;
        int port;
        bool bypass;
    };
    const Case cases[] = {
        {&local, "intranet", 80, true},         {&local, "10.1.2.3", 80, true},
        {&local, "172.99.0.1", 80, true},       {&local, "192.168.0.5", 80, true},
        {&local, "192.169.0.5", 80, false},     {&local, "example.org", 80, false},
        {&domain, "www.example.org", 80, true}, {&domain, "example.org", 80, true},
        {&domain, "example.net", 80, false},    {&patterns, "host7", 80, true},
        {&patterns, "hostx", 80, false},        {&patterns, "a1.net", 80, true},
        {&patterns, "c1.net", 80, false},       {&patterns, "yz.com", 8080, true},
        {&patterns, "xz.com", 8080, false},     {&patterns, "yz.com", 80, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(HttpBypassMatches(*c.list, QString::fromLatin1(c.host), c.port), c.bypass);
    }
}

// The body stream against a plain vector doing the same: appends in the socket's way and by Write, a
// rewrite across the point where the bytes move into a mapping of their own, a write past the end after
// a seek (the gap reads as zeros), and growth to several mapping sizes without Content-Length.
TEST(HttpMemoryStreamTest, KeepsEveryByteAcrossGrowthSeeksAndRewrites) {
    HttpMemoryStream stream;
    std::vector<std::uint8_t> model;
    std::uint32_t seed = 1;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    auto block = [&](std::size_t n) {
        std::vector<std::uint8_t> b(n);
        for (auto& c : b)
            c = static_cast<std::uint8_t>(next() >> 16);
        return b;
    };
    std::int64_t position = 0;
    while (model.size() < 5'000'000) {
        const std::vector<std::uint8_t> b = block(1 + next() % 200'000);
        if (next() % 2) {
            std::uint8_t* room = stream.AppendRoom(b.size() + 1000); // room beyond what is kept
            ASSERT_NE(room, nullptr);
            std::copy(b.begin(), b.end(), room);
            stream.Append(b.size());
        } else {
            ASSERT_EQ(stream.Write(b.data(), static_cast<std::int64_t>(b.size())), 0);
        }
        model.insert(model.end(), b.begin(), b.end());
    }
    const std::vector<std::uint8_t> middle = block(300'000);
    ASSERT_EQ(stream.Seek((1 << 20) - 1000, HttpStream::Begin, position), 0);
    ASSERT_EQ(stream.Write(middle.data(), static_cast<std::int64_t>(middle.size())), 0);
    std::copy(middle.begin(), middle.end(), model.begin() + (1 << 20) - 1000);
    ASSERT_EQ(stream.Seek(100, HttpStream::End, position), 0);
    ASSERT_EQ(stream.Write("xyz", 3), 0);
    model.resize(model.size() + 100, 0);
    model.insert(model.end(), {'x', 'y', 'z'});

    const HttpBytesView data = stream.Data();
    ASSERT_EQ(data.size(), model.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), model.begin()));
    ASSERT_EQ(stream.Seek(-10, HttpStream::End, position), 0);
    std::uint8_t tail[20] = {};
    std::int64_t read = 0;
    ASSERT_EQ(stream.Read(tail, 20, read), 0);
    ASSERT_EQ(read, 10);
    EXPECT_TRUE(std::equal(tail, tail + 10, model.end() - 10));
    EXPECT_EQ(stream.Seek(-1, HttpStream::Begin, position), kStreamInvalidSeek);

    HttpMemoryStream announced; // room for the announced length first, as for a Content-Length
    ASSERT_TRUE(announced.Reserve(3'000'000));
    ASSERT_EQ(announced.Write(model.data(), 3'000'000), 0);
    EXPECT_TRUE(std::equal(announced.Data().begin(), announced.Data().end(), model.begin()));
}

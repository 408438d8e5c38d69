// The request object against scripted servers on 127.0.0.1: request bytes, connection reuse, body
// framing, gzip, redirects, cookies, damaged replies and time limits.
#include "http_test_support.h"

#include <QElapsedTimer>

#include <unistd.h>

#include <gtest/gtest.h>

using namespace sr::online;
using namespace sr::online::test;

namespace {

QJsonObject raw(const QByteArray& bytes, int perWrite = 0, int delayMs = 0) {
    QJsonObject r{{"raw_b64", b64(bytes)}, {"close", true}};
    if (perWrite)
        r["per_write"] = perWrite;
    if (delayMs)
        r["delay_ms"] = delayMs;
    return r;
}

} // namespace

TEST(HttpRequest, WritesTheRequestHeadByteForByte) {
    HttpPeer peer({{"/checkupdate.php?lastver&filepath", reply(200, "1.0")}}, reply(200, "ok"));
    ASSERT_GT(peer.port(), 0);
    const QString host = QStringLiteral("127.0.0.1:%1").arg(peer.port());
    struct Case {
        const char* method;
        const char* contentType;
        QVariant body;
        QByteArray expected;
    };
    const QByteArray agent = "User-Agent: Mozilla/4.0 (compatible; Win32; Wendrel)\r\n";
    const QByteArray start =
        "Host: " + host.toLatin1() + "\r\n" + agent + "Connection: Keep-Alive\r\nAccept: */*\r\n";
    const Case cases[] = {
        {"POST", "application/json", QVariant(),
         "POST /checkupdate.php?lastver&filepath HTTP/1.1\r\n" + start +
             "Content-Type: application/json\r\nContent-Length: 0\r\n\r\n"},
        {"get", nullptr, QVariant(), "GET /checkupdate.php?lastver&filepath HTTP/1.1\r\n" + start + "\r\n"},
        {"POST", "application/x-www-form-urlencoded; charset=\"UTF-8\"",
         QVariant(QString::fromUtf8("n=Jos\xc3\xa9")),
         "POST /checkupdate.php?lastver&filepath HTTP/1.1\r\n" + start +
             "Content-Type: application/x-www-form-urlencoded; charset=\"UTF-8\"\r\nContent-Length: "
             "7\r\n\r\nn=Jos\xc3\xa9"},
        {"POST", nullptr, QVariant(QStringLiteral("hi")),
         "POST /checkupdate.php?lastver&filepath HTTP/1.1\r\n" + start +
             "Content-Type: text/plain; charset=utf-8\r\nContent-Length: 2\r\n\r\nhi"},
        {"POST", nullptr, QVariant(QByteArray()),
         "POST /checkupdate.php?lastver&filepath HTTP/1.1\r\n" + start + "Content-Length: 0\r\n\r\n"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        Client client;
        client.request.Open(QString::fromLatin1(c.method), peer.url("/checkupdate.php?lastver&filepath"));
        if (c.contentType)
            client.request.SetRequestHeader(QStringLiteral("Content-Type"), QString::fromUtf8(c.contentType));
        client.request.Send(c.body);
        EXPECT_EQ(client.request.Status(), 200);
        const auto requests = peer.requests();
        ASSERT_EQ(requests.size(), static_cast<std::size_t>(++index));
        EXPECT_EQ(requests.back().bytes, c.expected);
    }
}

TEST(HttpRequest, StreamBodyGoesOutInBlocks) {
    HttpPeer peer({{"/upload", reply(200, "stored")}});
    ByteArray bytes(700000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    auto stream = std::make_shared<HttpMemoryStream>(bytes);
    Client client;
    ASSERT_EQ(
        client.fetch(peer.url("/upload"), QStringLiteral("PUT"), QVariant::fromValue<HttpStreamPtr>(stream)),
        0);
    EXPECT_EQ(client.request.ResponseText(), QStringLiteral("stored"));
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].head().contains("\r\nContent-Length: 700000\r\n"));
    EXPECT_EQ(requests[0].body(), toQByteArray(bytes));
}

TEST(HttpRequest, OptionsShapeTheHead) {
    HttpPeer peer({}, reply(200, "ok"));
    Client client;
    client.request.SetOption(kOptEnableKeepAlive, false);
    client.request.Open(QStringLiteral("GET"),
                        QStringLiteral("http://joe:pa%3As@127.0.0.1:%1/p%20q?x#frag").arg(peer.port()));
    client.request.Send();
    const QByteArray head = peer.requests().at(0).head();
    EXPECT_TRUE(head.startsWith("GET /p%20q?x HTTP/1.0\r\nHost: 127.0.0.1:")) << head.constData();
    EXPECT_FALSE(head.contains("Connection:"));
    EXPECT_TRUE(head.contains("Authorization: Basic " + QByteArray("joe:pa%3As").toBase64() + "\r\n"));

    // Credentials written in the URL are ignored with option 19; SetCredentials after Open counts.
    Client second;
    second.request.SetOption(kOptIgnoreUrlCredentials, true);
    second.request.Open(QStringLiteral("GET"), QStringLiteral("http://joe:x@127.0.0.1:%1/").arg(peer.port()));
    second.request.Send();
    EXPECT_FALSE(peer.requests().at(1).head().contains("Authorization"));
    second.request.SetCredentials(QStringLiteral("ann"), QStringLiteral("pw"), 0);
    second.request.Open(QStringLiteral("GET"), peer.url("/"));
    second.request.SetCredentials(QStringLiteral("ann"), QStringLiteral("pw"), 0);
    second.request.Send();
    EXPECT_TRUE(
        peer.requests().at(2).head().contains("Authorization: Basic " + QByteArray("ann:pw").toBase64()));
}

TEST(HttpRequest, KeepsAConnectionOnlyWhenTheServerSaidKeepAlive) {
    HttpPeer peer({{"/kept", keepAlive(reply(200, "one"))}, {"/plain", reply(200, "two")}});
    Client client;
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(client.fetch(peer.url("/kept")), 0);
    EXPECT_EQ(client.request.ResponseText(), QStringLiteral("one"));
    EXPECT_EQ(peer.connections(), 1);
    ASSERT_EQ(client.fetch(peer.url("/plain")), 0); // same origin, kept from the previous answer
    EXPECT_EQ(peer.connections(), 1);
    ASSERT_EQ(client.fetch(peer.url("/plain")), 0); // the answer had no Keep-Alive: a new connection
    EXPECT_EQ(peer.connections(), 2);
    EXPECT_EQ(peer.requests().size(), 4u);
}

TEST(HttpRequest, AKeptConnectionTheServerClosedIsReplaced) {
    QJsonObject lying = keepAlive(reply(200, "fresh"));
    lying["close"] = true; // announces Keep-Alive, then closes anyway
    HttpPeer peer({{"/idle", lying}});
    Client client;
    ASSERT_EQ(client.fetch(peer.url("/idle")), 0);
    runFor(100);
    ASSERT_EQ(client.fetch(peer.url("/idle"), QStringLiteral("POST"), QByteArray("again")), 0);
    ::usleep(100000); // the close waits in the queue this time
    ASSERT_EQ(client.fetch(peer.url("/idle")), 0);
    EXPECT_EQ(client.request.ResponseText(), QStringLiteral("fresh"));
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].body(), QByteArray("again"));
    EXPECT_EQ(peer.connections(), 3);
    EXPECT_TRUE(client.events.errors.empty());
}

TEST(HttpRequest, ChunkedBodyOneBytePerRead) {
    const QByteArray replyBytes = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: "
                                  "chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n";
    HttpPeer peer(
        {{"/c", raw(replyBytes, 1, 3)},
         {"/ext", raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n"
                      "A;name=value\r\n0123456789\r\nb \r\nabcdefghijk\r\n0\r\nTrailer: x\r\n\r\n")}});
    Client client;
    ASSERT_EQ(client.fetch(peer.url("/c")), 0);
    EXPECT_EQ(client.events.events,
              (std::vector<std::string>{"Start(200,text/plain)", "Data(5)", "Finished"}));
    EXPECT_EQ(toQByteArray(client.request.ResponseBody()), QByteArray("hello"));

    Client ext;
    ASSERT_EQ(ext.fetch(peer.url("/ext")), 0);
    EXPECT_EQ(toQByteArray(ext.request.ResponseBody()), QByteArray("0123456789abcdefghijk"));
    EXPECT_EQ(ext.events.data.size(), 2u);
}

TEST(HttpRequest, GzipBodyIsDecodedAndTheHeaderKept) {
    QByteArray text;
    for (int i = 0; i < 5000; ++i)
        text += "Jingle " + QByteArray::number(i) + " \xc3\xa9t\xc3\xa9\n";
    QJsonObject r =
        reply(200, QString::fromUtf8(text), {header("Content-Type", "text/plain; charset=utf-8")});
    r["gzip"] = true;
    QJsonObject notGzip = reply(200, "plain bytes", {header("Content-Encoding", "gzip")});
    HttpPeer peer({{"/z", r}, {"/bad", notGzip}});
    Client client;
    ASSERT_EQ(client.fetch(peer.url("/z")), 0);
    const QByteArray wire = client.events.allData();
    EXPECT_LT(wire.size(), text.size());
    EXPECT_TRUE(wire.startsWith("\x1f\x8b"));
    EXPECT_EQ(toQByteArray(client.request.ResponseBody()), text);
    EXPECT_EQ(client.request.ResponseText(), QString::fromUtf8(text));
    EXPECT_EQ(client.request.GetResponseHeader(QStringLiteral("content-encoding")), QStringLiteral("gzip"));
    EXPECT_EQ(client.events.events.back(), "Finished");

    // A body marked gzip that is not: left as it came, without an error.
    Client plain;
    ASSERT_EQ(plain.fetch(peer.url("/bad")), 0);
    EXPECT_EQ(toQByteArray(plain.request.ResponseBody()), QByteArray("plain bytes"));
    EXPECT_TRUE(plain.events.errors.empty());
}

TEST(HttpRequest, DamagedGzipIsAnError) {
    // A gzip stream cut off in the middle of its data.
    QJsonObject r{{"status", 200}, {"body_random", 300000}, {"gzip", true}, {"gzip_cut", 150000}};
    HttpPeer peer({{"/z", r}});
    Client client;
    EXPECT_EQ(client.fetch(peer.url("/z")), kHttpEngineError);
    EXPECT_TRUE(client.events.has(errorEvent(kHttpEngineError)));
    EXPECT_FALSE(client.events.has("Finished"));
}

TEST(HttpRequest, RedirectsAreFollowedAndLimited) {
    QJsonObject routes;
    for (int i = 0; i < 12; ++i)
        routes[QStringLiteral("/r%1").arg(i)] =
            keepAlive(reply(302, "moved", {header("Location", QStringLiteral("/r%1").arg(i + 1))}));
    routes["/start"] = reply(302, "", {header("Location", "r0")});
    routes["/missing"] = reply(404, "gone", {header("Location", "/final")});
    routes["/final"] = reply(200, "arrived", {header("Content-Type", "text/plain")});
    routes["/to9"] = reply(301, "", {header("Location", "/r9")});
    HttpPeer peer(routes);

    Client client;
    ASSERT_EQ(client.fetch(peer.url("/to9")), 0);
    // r9 -> r10 -> r11 -> r12 (no route: 404); three redirects after the first.
    EXPECT_EQ(client.request.Status(), 404);

    Client limited;
    ASSERT_EQ(limited.fetch(peer.url("/start")), 0);
    // /start, then r0..r8 are the ten followed; r9's 302 is delivered.
    EXPECT_EQ(limited.request.Status(), 302);
    EXPECT_EQ(limited.events.events.front(), "Start(302,)");
    EXPECT_EQ(limited.request.Option(kOptUrl).toString(), QStringLiteral("/r10"));

    Client any;
    ASSERT_EQ(any.fetch(peer.url("/missing")), 0);
    EXPECT_EQ(any.request.Status(), 200);
    EXPECT_EQ(any.request.ResponseText(), QStringLiteral("arrived"));
    EXPECT_EQ(std::count_if(any.events.events.begin(), any.events.events.end(),
                            [](const std::string& e) { return e.rfind("Start", 0) == 0; }),
              1);

    Client off;
    off.request.SetOption(kOptEnableRedirects, false);
    ASSERT_EQ(off.fetch(peer.url("/missing")), 0);
    EXPECT_EQ(off.request.Status(), 404);
}

TEST(HttpRequest, RedirectMethodsBodiesAndCredentials) {
    HttpPeer other({}, reply(200, "elsewhere"));
    HttpPeer peer({{"/303", reply(303, "", {header("Location", "/done")})},
                   {"/307", reply(307, "", {header("Location", "/done")})},
                   {"/away", reply(302, "", {header("Location", other.url("/x"))})},
                   {"/done", reply(200, "done")}});
    Client seeOther;
    ASSERT_EQ(seeOther.fetch(peer.url("/303"), QStringLiteral("POST"), QByteArray("payload")), 0);
    Client temporary;
    ASSERT_EQ(temporary.fetch(peer.url("/307"), QStringLiteral("POST"), QByteArray("payload")), 0);
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[1].line(), QByteArray("GET /done HTTP/1.1"));
    EXPECT_FALSE(requests[1].head().contains("Content-Length"));
    EXPECT_EQ(requests[3].line(), QByteArray("POST /done HTTP/1.1"));
    EXPECT_EQ(requests[3].body(), QByteArray("payload"));

    Client creds;
    ASSERT_EQ(creds.fetch(QStringLiteral("http://me:secret@127.0.0.1:%1/away").arg(peer.port())), 0);
    EXPECT_EQ(creds.request.ResponseText(), QStringLiteral("elsewhere"));
    EXPECT_TRUE(peer.requests().back().head().contains("Authorization: Basic"));
    ASSERT_EQ(other.requests().size(), 1u);
    EXPECT_FALSE(other.requests()[0].head().contains("Authorization"));
    EXPECT_TRUE(other.requests()[0].head().contains(
        QStringLiteral("Host: 127.0.0.1:%1").arg(other.port()).toLatin1()));
}

TEST(HttpRequest, BodilessResponsesFinishAtTheirHead) {
    HttpPeer peer(
        {{"/204", keepAlive(QJsonObject{{"raw_b64", b64("HTTP/1.1 204 No Content\r\nContent-Length: 10\r\n"
                                                        "Connection: Keep-Alive\r\n\r\n")}})},
         {"/304", QJsonObject{{"raw_b64", b64("HTTP/1.1 304 Not Modified\r\nContent-Length: 99\r\n"
                                              "Connection: Keep-Alive\r\n\r\n")}}},
         {"/head", keepAlive(reply(200, "0123456789"))}});
    Client client;
    for (const char* path : {"/204", "/304"}) {
        SCOPED_TRACE(path);
        client.events.events.clear();
        QElapsedTimer t;
        t.start();
        ASSERT_EQ(client.fetch(peer.url(QString::fromLatin1(path))), 0);
        EXPECT_LT(t.elapsed(), 2000);
        EXPECT_EQ(client.events.events.back(), "Finished");
        EXPECT_TRUE(client.request.ResponseBody().empty());
    }
    client.events.events.clear();
    ASSERT_EQ(client.fetch(peer.url("/head"), QStringLiteral("HEAD")), 0);
    EXPECT_EQ(client.request.GetResponseHeader(QStringLiteral("Content-Length")), QStringLiteral("10"));
    EXPECT_EQ(client.events.events, (std::vector<std::string>{"Start(200,)", "Finished"}));
    EXPECT_EQ(peer.connections(), 1);
}

TEST(HttpRequest, HeadersFoldCookiesAndRepeats) {
    HttpPeer peer(
        {{"/set", raw("HTTP/1.1 200 OK\r\nSet-Cookie: a=1; Path=/\r\nX-Long: one\r\n two\r\nX-Dup: first\r\n"
                      "X-Dup: second\r\nset-cookie: b=2\r\nSet-Cookie: c=3; Domain=.elsewhere.com\r\n"
                      "Content-Length: 0\r\n\r\n")}},
        reply(200, "ok"));
    Client client;
    ASSERT_EQ(client.fetch(QStringLiteral("http://127.0.0.1:%1/set").arg(peer.port())), 0);
    EXPECT_EQ(client.request.GetResponseHeader(QStringLiteral("x-long")), QStringLiteral("one two"));
    EXPECT_EQ(client.request.GetResponseHeader(QStringLiteral("X-Dup")), QStringLiteral("first"));
    EXPECT_TRUE(
        client.request.GetAllResponseHeaders().startsWith(QStringLiteral("Set-Cookie: a=1; Path=/\r\n")));
    ASSERT_EQ(client.fetch(QStringLiteral("http://127.0.0.1:%1/set/again").arg(peer.port())), 0);
    EXPECT_TRUE(peer.requests().back().head().contains("\r\nCookie: a=1; b=2\r\n"))
        << peer.requests().back().head().constData();
}

TEST(HttpRequest, HeadSizeLimit) {
    const QByteArray line = "HTTP/1.1 200 OK\r\nX: ";
    auto headOf = [&](int size) { return line + QByteArray(size - line.size(), 'y'); };
    HttpPeer peer({{"/64", raw(headOf(64) + "\r\n\r\n", 16, 5)},
                   {"/65", raw(headOf(65) + "\r\n\r\n", 16, 5)},
                   {"/big", raw(headOf(65537), 8192, 1)}});
    Client fits;
    fits.request.SetOption(kOptMaxResponseHeaderSize, 64);
    EXPECT_EQ(fits.fetch(peer.url("/64")), 0);
    EXPECT_EQ(fits.request.Status(), 200);
    Client over;
    over.request.SetOption(kOptMaxResponseHeaderSize, 64);
    EXPECT_EQ(over.fetch(peer.url("/65")), kHttpHeaderSizeOverflow);
    Client big;
    EXPECT_EQ(big.fetch(peer.url("/big")), kHttpHeaderSizeOverflow);
    EXPECT_TRUE(big.events.has(errorEvent(kHttpHeaderSizeOverflow)));
}

TEST(HttpRequest, DamagedRepliesEndInErrors) {
    struct Case {
        const char* path;
        QByteArray bytes;
        std::int32_t error;
    };
    const Case cases[] = {
        {"/status", "HTTP/1.1 abc Nope\r\nContent-Length: 0\r\n\r\n", kHttpInvalidServerResponse},
        {"/short", "HTTP\r\n\r\n", kHttpInvalidServerResponse},
        {"/chunkline", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n",
         kHttpInvalidServerResponse},
        {"/chunkend", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcXX0\r\n\r\n",
         kHttpInvalidServerResponse},
        {"/chunkhuge", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFFFFF\r\nabc",
         kHttpInvalidServerResponse},
        {"/length", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\nabc",
         kHttpInvalidServerResponse},
        {"/truncated", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", kHttpConnectionError},
        {"/chunkcut", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n",
         kHttpConnectionError},
        {"/headcut", "HTTP/1.1 200 OK\r\nContent-Le", kHttpConnectionError},
        {"/nothing", "", kHttpConnectionError},
    };
    QJsonObject routes;
    for (const Case& c : cases)
        routes[QString::fromLatin1(c.path)] = raw(c.bytes);
    HttpPeer peer(routes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Client client;
        EXPECT_EQ(client.fetch(peer.url(QString::fromLatin1(c.path))), c.error);
        EXPECT_TRUE(client.events.has(errorEvent(c.error)));
        EXPECT_FALSE(client.events.has("Finished"));
        EXPECT_EQ(client.request.State(), kStateIdle);
    }
}

TEST(HttpRequest, BodyFramingByLengthAndByClose) {
    QJsonObject closeDelimited{{"status", 200}, {"body", "until the end"}, {"no_length", true},
                               {"close", true}, {"per_write", 4},          {"delay_ms", 5}};
    HttpPeer peer({{"/close", closeDelimited},
                   {"/extra", raw("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcJUNK")},
                   {"/big", QJsonObject{{"status", 200}, {"body_size", 3000000}}}});
    Client client;
    ASSERT_EQ(client.fetch(peer.url("/close")), 0);
    EXPECT_EQ(client.request.ResponseText(), QStringLiteral("until the end"));
    Client extra;
    ASSERT_EQ(extra.fetch(peer.url("/extra")), 0);
    EXPECT_EQ(toQByteArray(extra.request.ResponseBody()), QByteArray("abc"));
    Client big;
    ASSERT_EQ(big.fetch(peer.url("/big")), 0);
    const HttpBytesView body = big.request.ResponseBody();
    ASSERT_EQ(body.size(), 3000000u);
    for (std::size_t i = 0; i < body.size(); i += 99991)
        ASSERT_EQ(body[i], static_cast<std::uint8_t>(i % 256));
}

TEST(HttpRequest, ResponseTextUsesTheCharset) {
    struct Case {
        const char* type;
        QByteArray body;
        QString text;
    };
    const Case cases[] = {
        {"text/plain; charset=iso-8859-15", "\xa4", QString(QChar(0x20AC))},
        {"text/plain; charset=windows-1251", "\xc4\xe0", QString::fromUtf8("\xd0\x94\xd0\xb0")},
        {"text/plain", "\xc3\xa9", QString::fromUtf8("\xc3\xa9")},
        {"text/plain; charset=\"unknown-thing\"", "\xc3\xa9", QString::fromUtf8("\xc3\xa9")},
    };
    QJsonObject routes;
    int i = 0;
    for (const Case& c : cases)
        routes[QStringLiteral("/%1").arg(i++)] =
            QJsonObject{{"status", 200},
                        {"body_b64", b64(c.body)},
                        {"headers", headerList({header("Content-Type", c.type)})}};
    HttpPeer peer(routes);
    i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Client client;
        ASSERT_EQ(client.fetch(peer.url(QStringLiteral("/%1").arg(i++))), 0);
        EXPECT_EQ(client.request.ResponseText(), c.text);
    }
}

TEST(HttpRequest, TimeLimitsSynchronousAndAsynchronous) {
    HttpPeer peer({{"/silent", QJsonObject{{"silent", true}}},
                   {"/trickle", QJsonObject{{"status", 200},
                                            {"body", "0123456789abcdefghij"},
                                            {"per_write", 4},
                                            {"delay_ms", 200},
                                            {"close", true}}}});
    Client sync;
    sync.request.SetTimeouts(2000, 2000, 2000, 300);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(sync.fetch(peer.url("/silent")), kHttpTimeout);
    EXPECT_GE(t.elapsed(), 290);
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_TRUE(sync.events.has(errorEvent(kHttpTimeout)));
    EXPECT_EQ(sync.request.State(), kStateIdle);

    Client async;
    async.request.Open(QStringLiteral("GET"), peer.url("/silent"), true);
    async.request.Send();
    EXPECT_EQ(async.request.State(), kStateResolving);
    t.restart();
    EXPECT_FALSE(async.request.WaitForResponse(500));
    EXPECT_GE(t.elapsed(), 490);
    EXPECT_TRUE(async.events.errors.empty());
    EXPECT_EQ(async.request.State(), kStateWaitingResponse);
    async.request.Abort();
    EXPECT_EQ(async.request.State(), kStateIdle);

    // An asynchronous GET of path with this receive limit, run until it ends.
    const auto runAsync = [&](Client& client, std::int32_t receiveMs, const char* path) {
        client.request.SetTimeouts(2000, 2000, 2000, receiveMs);
        client.request.Open(QStringLiteral("GET"), peer.url(QString::fromLatin1(path)), true);
        client.request.Send();
        t.restart();
        return runUntil([&] { return client.events.finished(); }, 20000);
    };
    // A server that takes the request and never answers ends an asynchronous one at its receive limit.
    Client quiet;
    ASSERT_TRUE(runAsync(quiet, 400, "/silent")) << "no time-out";
    EXPECT_GE(t.elapsed(), 360); // a coarse timer may end up to 5 % early
    EXPECT_EQ(quiet.events.events, std::vector<std::string>{errorEvent(kHttpTimeout)});
    EXPECT_EQ(quiet.request.State(), kStateIdle);

    // Asynchronous, the limit is the longest wait for the next bytes: a reply that keeps arriving
    // finishes although the whole of it takes longer.
    Client steady;
    ASSERT_TRUE(runAsync(steady, 1500, "/trickle"));
    EXPECT_TRUE(steady.events.errors.empty()) << steady.events.errors.front().toStdString();
    EXPECT_GE(t.elapsed(), 2000) << "the reply came faster than the limit; nothing was tested";
    EXPECT_EQ(steady.request.ResponseText(), QStringLiteral("0123456789abcdefghij"));
}

TEST(HttpRequest, AsynchronousRequestEndsInEvents) {
    HttpPeer peer(
        {{"/a", QJsonObject{{"status", 200}, {"body", "streamed"}, {"per_write", 3}, {"delay_ms", 5}}}});
    Client client;
    client.request.Open(QStringLiteral("GET"), peer.url("/a"), true);
    client.request.Send();
    ASSERT_TRUE(runUntil([&] { return client.events.finished(); }, 5000));
    EXPECT_EQ(client.request.ResponseText(), QStringLiteral("streamed"));
    EXPECT_EQ(client.events.events.front(), "Start(200,)");

    // A new Open while a reply is still coming does not read the rest of it as its own.
    HttpPeer slow(
        {{"/slow", keepAlive(QJsonObject{
                       {"status", 200}, {"body", "0123456789"}, {"per_write", 2}, {"delay_ms", 30}})},
         {"/quick", reply(200, "quick")}});
    Client reopened;
    reopened.request.Open(QStringLiteral("GET"), slow.url("/slow"), true);
    reopened.request.Send();
    ASSERT_TRUE(runUntil([&] { return reopened.request.State() == kStateReceivingBody; }, 5000));
    ASSERT_EQ(reopened.fetch(slow.url("/quick")), 0);
    EXPECT_EQ(reopened.request.ResponseText(), QStringLiteral("quick"));
    EXPECT_EQ(slow.connections(), 2);

    // Abort from a handler: nothing more arrives from the old connection.
    Client aborting;
    aborting.events.onData = [&] { aborting.request.Abort(); };
    aborting.request.Open(QStringLiteral("GET"), peer.url("/a"), true);
    aborting.request.Send();
    ASSERT_TRUE(runUntil([&] { return !aborting.events.data.empty(); }, 5000));
    runFor(200);
    EXPECT_FALSE(aborting.events.has("Finished"));
    EXPECT_EQ(aborting.request.State(), kStateIdle);
}

TEST(HttpRequest, CallerErrors) {
    struct Case {
        const char* url;
        std::int32_t error;
    };
    const Case cases[] = {
        {"ftp://example.org/file", kHttpUnrecognizedScheme},
        {"http:///nohost", kHttpInvalidUrl},
        {"http://bad host/", kHttpInvalidUrl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        Client client;
        try {
            client.request.Open(QStringLiteral("GET"), QString::fromLatin1(c.url));
            ADD_FAILURE() << "no error";
        } catch (const HttpError& e) {
            EXPECT_EQ(e.Number(), c.error);
            EXPECT_TRUE(
                e.Source().startsWith(QStringLiteral("cHttpRequest::Open (online/http/http_request.cpp)")));
        }
        EXPECT_TRUE(client.events.has(errorEvent(c.error)));
        EXPECT_EQ(client.request.State(), kStateIdle);
    }
    Client client;
    EXPECT_THROW(client.request.Option(21), HttpError);
    try {
        client.request.SetAutoLogonPolicy(0);
        ADD_FAILURE();
    } catch (const HttpError& e) {
        EXPECT_EQ(e.Number(), kHttpNotImplemented);
    }
    EXPECT_THROW(client.request.SetCredentials(QStringLiteral("a"), QStringLiteral("b"), 2), HttpError);
    EXPECT_TRUE(client.events.events.empty());
    client.request.Open(QStringLiteral("POST"), QStringLiteral("http://127.0.0.1:9/"));
    try {
        client.request.Send(QVariant::fromValue<std::int16_t>(5));
        ADD_FAILURE();
    } catch (const HttpError& e) {
        EXPECT_EQ(e.Number(), kHttpInvalidArgument);
    }
}

TEST(HttpRequest, OptionsAndTlsFeatures) {
    Client client;
    EXPECT_EQ(client.request.Option(kOptMaxAutomaticRedirects).toInt(), 10);
    EXPECT_EQ(client.request.TlsFeatures(), 15 + 32);
    client.request.SetOption(kOptSecureProtocols, 2048);
    EXPECT_EQ(client.request.TlsFeatures(), 4 + 32);
    client.request.SetOption(kOptSslErrorIgnoreFlags, 1);
    client.request.SetOption(kOptEnableCertificateRevocationCheck, true);
    client.request.SetOption(kOptSecureProtocols, QStringLiteral("10240"));
    EXPECT_EQ(client.request.TlsFeatures(), 4 + 8 + 16);
    EXPECT_EQ(client.request.Option(kOptSecureProtocols).typeId(), QMetaType::Int);
}

TEST(HttpRequest, ConnectionFailuresAreReported) {
    RefusingPort refusing;
    Client client;
    const std::int32_t refused = client.fetch(QStringLiteral("http://127.0.0.1:%1/").arg(refusing.port()));
    // The TLS socket reports its transport's failures in their system-error form.
    EXPECT_EQ(refused, static_cast<std::int32_t>(0x80070000u | sr::net::WSAECONNREFUSED));
    Client name;
    EXPECT_EQ(name.fetch(QStringLiteral("http://no-such-host.invalid/")), kHttpNameNotResolved);
}

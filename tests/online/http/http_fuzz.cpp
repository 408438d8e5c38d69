// The response reader under AddressSanitizer and UBSan: seed replies (lengths, chunks, gzip, redirects,
// interim heads, cookies, close-delimited bodies) are mutated by a seeded generator and fed to a request
// object in pieces of varied sizes through an in-process connection, then the connection closes.
// Usage: fuzz_online_http_response [iterations] [seed]
#include "online/http/http_request.h"
#include "online/socket/async_socket.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <random>
#include <string>
#include <vector>

using namespace sr::online;

namespace {

// A connection that takes every byte sent and hands out the bytes the driver queued.
class FakeConnection : public HttpConnection {
public:
    explicit FakeConnection(cAsyncSocket& transport) : m_transport(transport) {}
    HttpConnectionEvents* events = nullptr;
    std::deque<ByteArray> incoming;
    bool closed = true;

    void SetEvents(HttpConnectionEvents* e) override { events = e; }
    bool IsClosed() const override { return closed; }
    bool Create() override {
        closed = false;
        return true;
    }
    bool Connect(const QString&, std::int32_t, bool, std::int32_t, const HttpConnectionPtr&) override {
        return true;
    }
    bool StartTls(const QString&, std::int32_t, const HttpConnectionPtr&) override { return true; }
    void PostEvent(std::int32_t, bool) override {}
    std::int32_t Send(const void*, std::int32_t length) override { return length; }
    bool HasPendingEvent() const override { return false; }
    bool ReceiveArray(ByteArray& buffer) override {
        buffer.clear();
        if (!incoming.empty()) {
            buffer = std::move(incoming.front());
            incoming.pop_front();
        }
        return true;
    }
    // Everything goes through ReceiveArray, one queued block at a time.
    std::int32_t AvailableBytes() override { return 0; }
    std::int32_t ReceiveInto(std::uint8_t*, std::int32_t) override { return -1; }
    SocketErrorRecord LastError() const override { return {}; }
    QString GetErrorDescription(std::int32_t) const override { return QStringLiteral("error"); }
    void Close_() override { closed = true; }
    SocketTransport& Transport() override { return m_transport; }
    bool ImportSystemStoreCertificates(const QString&) override { return false; }
    bool ImportSystemStoreCertificates(const std::vector<QString>&) override { return false; }
    bool ImportPemRootCaCertStore(const QString&) override { return false; }

private:
    cAsyncSocket& m_transport;
};

class FakeConnections : public HttpConnections {
public:
    explicit FakeConnections(cAsyncSocket& transport) : m_transport(transport) {}
    std::shared_ptr<FakeConnection> last;
    HttpConnectionPtr Make() override { return last = std::make_shared<FakeConnection>(m_transport); }
    HttpConnectionPtr MakeNested(const HttpConnectionPtr&) override { return Make(); }

private:
    cAsyncSocket& m_transport;
};

class Sink : public HttpRequestEvents {
public:
    std::size_t bytes = 0;
    void OnResponseDataAvailable(const ByteArray& data) override { bytes += data.size(); }
};

QByteArray gzipOf(const QByteArray& data) {
    // A stored (uncompressed) deflate block inside a gzip member: enough for the decoder to run.
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    out += '\x01';
    const auto n = static_cast<std::uint16_t>(data.size());
    out += static_cast<char>(n & 0xFF);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(~n & 0xFF);
    out += static_cast<char>((~n >> 8) & 0xFF);
    out += data;
    out += QByteArray(8, '\0'); // CRC and size left wrong on purpose
    return out;
}

std::vector<QByteArray> seeds() {
    const QByteArray z = gzipOf("hello gzip body");
    return {
        "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Type: text/plain; charset=iso-8859-15\r\n\r\nhello",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\nA\r\n0123456789\r\n0\r\nT: "
        "1\r\n\r\n",
        "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " + QByteArray::number(z.size()) +
            "\r\n\r\n" + z,
        "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" +
            QByteArray::number(z.size(), 16) + "\r\n" + z + "\r\n0\r\n\r\n",
        "HTTP/1.1 302 Found\r\nLocation: /next?a=1\r\nContent-Length: 0\r\nConnection: Keep-Alive\r\n\r\n"
        "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
        "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 204 No Content\r\nSet-Cookie: a=1; Path=/; "
        "Domain=.fuzz.example\r\n\r\n",
        "HTTP/1.0 200 OK\r\nX-Folded: a\r\n b\r\n\tc\r\n\r\nbody until the connection closes",
        "HTTP/1.1 301 Moved\r\nLocation: https://other.example:8443/x\r\n\r\n",
    };
}

const char* const kTokens[] = {"\r\n",
                               "\r\n\r\n",
                               "chunked",
                               "Content-Length: ",
                               "Transfer-Encoding: chunked\r\n",
                               "ffffffffffffffff",
                               "0\r\n\r\n",
                               ";",
                               ":",
                               " ",
                               "99999999999",
                               "\x1f\x8b\x08",
                               "Location: ",
                               "HTTP/1.1 ",
                               "gzip",
                               "Set-Cookie: b=2; Domain=example\r\n"};

QByteArray mutate(QByteArray data, std::mt19937& rng) {
    const int steps = 1 + static_cast<int>(rng() % 6);
    for (int i = 0; i < steps; ++i) {
        const auto pos =
            data.isEmpty() ? 0 : static_cast<qsizetype>(rng() % static_cast<unsigned>(data.size()));
        switch (rng() % 5) {
        case 0:
            if (!data.isEmpty())
                data[pos] = static_cast<char>(rng());
            break;
        case 1:
            data.remove(pos, 1 + static_cast<qsizetype>(rng() % 8));
            break;
        case 2:
            data.insert(pos, kTokens[rng() % std::size(kTokens)]);
            break;
        case 3:
            data.insert(pos, QByteArray(1 + static_cast<int>(rng() % 4), static_cast<char>(rng())));
            break;
        default:
            data.truncate(pos);
            break;
        }
    }
    return data;
}

void runOne(const QByteArray& reply, std::mt19937& rng, cAsyncSocket& transport, std::size_t& delivered) {
    auto connections = std::make_shared<FakeConnections>(transport);
    Sink sink;
    cHttpRequest request(connections);
    request.SetEvents(&sink);
    try {
        request.Open(QStringLiteral("GET"), QStringLiteral("http://fuzz.example/path/page"), true);
        if (rng() % 4 == 0)
            request.SetOption(kOptMaxResponseHeaderSize, static_cast<std::int32_t>(rng() % 200));
        request.Send(rng() % 3 == 0 ? QVariant(QStringLiteral("body")) : QVariant());
    } catch (const HttpError&) {
        return;
    }
    std::shared_ptr<FakeConnection> connection = connections->last;
    if (!connection || !connection->events)
        return;
    connection->events->OnConnect();
    qsizetype pos = 0;
    while (pos < reply.size()) {
        connection = connections->last;
        if (!connection->events)
            break;
        const qsizetype piece = 1 + static_cast<qsizetype>(rng() % (rng() % 2 ? 7 : 400));
        const QByteArray part = reply.mid(pos, piece);
        pos += part.size();
        connection->incoming.emplace_back(part.begin(), part.end());
        connection->events->OnReceive();
        if (request.State() == kStateResolving && connections->last->events)
            connections->last->events->OnConnect(); // a followed redirect asks for its head to go out
    }
    if (connections->last->events)
        connections->last->events->OnClose();
    (void)request.ResponseText();
    delivered += request.ResponseBody().size() + sink.bytes;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const long iterations = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1u;
    std::mt19937 rng(seed);
    cAsyncSocket transport;
    const std::vector<QByteArray> base = seeds();
    std::size_t delivered = 0;
    for (long i = 0; i < iterations; ++i) {
        const QByteArray& s = base[static_cast<std::size_t>(i) % base.size()];
        runOne(i < static_cast<long>(base.size()) ? s : mutate(s, rng), rng, transport, delivered);
    }
    std::printf("%ld replies read, %zu body bytes delivered\n", iterations, delivered);
    return 0;
}

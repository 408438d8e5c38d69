// Full TLS 1.3 handshakes per second on loopback: our socket (handshake, certificate chain and host-name
// check) against openssl s_server, beside a libssl client doing the same in the same process and run.
#include "online/socket/tls_socket.h"
#include "tests/support/loopback.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {
using namespace sr::online;

struct Peer {
    QTemporaryDir dir;
    QProcess server;
    int port = 0;
    QString crt;
    std::shared_ptr<cTlsSocket> roots; // holds the test root every connection trusts
};

bool Run(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

Peer& TheServer() {
    static Peer* peer = [] {
        static int argc = 1;
        static char arg0[] = "bench_tls_handshake";
        static char* argv[] = {arg0, nullptr};
        new QCoreApplication(argc, argv);
        auto* p = new Peer;
        const QString key = p->dir.filePath("key.pem"), crt = p->dir.filePath("cert.pem");
        if (!Run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                  key, "-out", crt, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                  "subjectAltName=IP:127.0.0.1"}))
            std::fprintf(stderr, "could not make the certificate\n");
        // Quiet, the server does not tell its port: take a free one.
        const int port = sr::test::FreeLoopbackPort();
        // Unread, its reports of each connection would fill the pipe and stop it.
        p->server.setStandardOutputFile(QProcess::nullDevice());
        p->server.setStandardErrorFile(QProcess::nullDevice());
        p->server.start(QStringLiteral("openssl"),
                        {"s_server", "-accept", QStringLiteral("127.0.0.1:%1").arg(port), "-cert", crt,
                         "-key", key, "-tls1_3", "-quiet"});
        for (int i = 0; i < 100 && p->port == 0; ++i) {
            if (sr::test::LoopbackAccepts(port))
                p->port = port;
            else
                p->server.waitForFinished(50);
        }
        std::atexit([] {
            TheServer().server.kill();
            TheServer().server.waitForFinished(2000);
        });
        p->crt = crt;
        p->roots = std::make_shared<cTlsSocket>();
        p->roots->ImportPemRootCaCertStore(crt);
        return p;
    }();
    return *peer;
}

class Waiter : public TlsSocketEvents {
public:
    bool done = false;
    bool ok = false;
    void OnConnect() override { done = ok = true; }
    void OnError(std::int32_t, std::int32_t) override { done = true; }
    void OnClose() override { done = true; }
};

// One full handshake of ours: connect, handshake with the chain and host-name check, close.
bool OurHandshake(const Peer& peer, std::string& error) {
    auto socket = std::make_shared<cTlsSocket>();
    Waiter w;
    socket->SetEventHandler(&w);
    socket->Create();
    socket->Connect(QStringLiteral("127.0.0.1"), peer.port, true,
                    kTlsFeatureTls13 | kTlsFeatureNoRevocationCheck, peer.roots.get());
    while (!w.done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!w.ok)
        error = socket->LastError().Description.toStdString();
    socket->Close_();
    socket->SetEventHandler(nullptr);
    return w.ok;
}

// The reference: libssl's client on a blocking socket, TLS 1.3 only, no session resumption, verifying the
// same chain and host name, then closing as ours does.
class LibsslClient {
public:
    explicit LibsslClient(const QString& ca) : m_ctx(SSL_CTX_new(TLS_client_method())) {
        m_ok = m_ctx != nullptr && SSL_CTX_set_min_proto_version(m_ctx, TLS1_3_VERSION) == 1 &&
               SSL_CTX_set_max_proto_version(m_ctx, TLS1_3_VERSION) == 1 &&
               SSL_CTX_load_verify_locations(m_ctx, ca.toLocal8Bit().constData(), nullptr) == 1;
        if (m_ok) {
            SSL_CTX_set_verify(m_ctx, SSL_VERIFY_PEER, nullptr);
            SSL_CTX_set_session_cache_mode(m_ctx, SSL_SESS_CACHE_OFF);
        }
    }
    LibsslClient(const LibsslClient&) = delete;
    LibsslClient& operator=(const LibsslClient&) = delete;
    ~LibsslClient() { SSL_CTX_free(m_ctx); }

    bool handshake(int port) const {
        if (!m_ok)
            return false;
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool done = false;
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            SSL* ssl = SSL_new(m_ctx);
            SSL_set_fd(ssl, fd);
            // The same name check as ours: the address against the certificate's address entry.
            X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), "127.0.0.1");
            done = SSL_connect(ssl) == 1 && SSL_get_verify_result(ssl) == X509_V_OK;
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        if (fd >= 0)
            close(fd);
        return done;
    }

private:
    SSL_CTX* m_ctx;
    bool m_ok = false;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Ours and libssl's client in turns against the same server: each iteration times a batch of our handshakes
// and then a batch of libssl's on the wall clock, so that both see the same machine and server. The
// counters are medians over the pairs: handshakes per second of each, and ours_to_openssl, our rate over
// libssl's within a pair (above 1: ours is faster).
void BM_Tls13HandshakeBesideLibssl(benchmark::State& state) {
    Peer& peer = TheServer();
    if (peer.port == 0) {
        state.SkipWithError("openssl s_server did not start");
        return;
    }
    const LibsslClient reference(peer.crt);
    constexpr int kBatch = 20;
    std::string error;
    if (!OurHandshake(peer, error) || !reference.handshake(peer.port)) { // warm both
        state.SkipWithError(error.empty() ? "libssl handshake failed" : error.c_str());
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> ours, theirs, ratios;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            if (!OurHandshake(peer, error)) {
                state.SkipWithError(error.c_str());
                return;
            }
        const auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            if (!reference.handshake(peer.port)) {
                state.SkipWithError("libssl handshake failed");
                return;
            }
        const auto t2 = Clock::now();
        const double ourRate = kBatch / std::chrono::duration<double>(t1 - t0).count();
        const double theirRate = kBatch / std::chrono::duration<double>(t2 - t1).count();
        ours.push_back(ourRate);
        theirs.push_back(theirRate);
        ratios.push_back(ourRate / theirRate);
    }
    state.counters["ours_per_s"] = Median(ours);
    state.counters["openssl_per_s"] = Median(theirs);
    state.counters["ours_to_openssl"] = Median(ratios);
}
BENCHMARK(BM_Tls13HandshakeBesideLibssl)->Iterations(25)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

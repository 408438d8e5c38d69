// Full TLS 1.3 handshakes per second on loopback: our socket (handshake, certificate chain and host-name
// check) against openssl s_server, beside `openssl s_time -new` against the same server in the same run.
#include "online/socket/tls_socket.h"
#include "tests/support/loopback.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
using namespace sr::online;

struct Peer {
    QTemporaryDir dir;
    QProcess server;
    int port = 0;
    std::shared_ptr<cTlsSocket> roots; // holds the test root every connection trusts
    double ourRate = 0;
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
                  "subjectAltName=DNS:127.0.0.1"}))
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

void BM_OurTls13Handshake(benchmark::State& state) {
    Peer& peer = TheServer();
    if (peer.port == 0) {
        state.SkipWithError("openssl s_server did not start");
        return;
    }
    int64_t count = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto socket = std::make_shared<cTlsSocket>();
        Waiter w;
        socket->SetEventHandler(&w);
        socket->Create();
        socket->Connect(QStringLiteral("127.0.0.1"), peer.port, true,
                        kTlsFeatureTls13 | kTlsFeatureNoRevocationCheck, peer.roots.get());
        while (!w.done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (!w.ok) {
            state.SkipWithError(socket->LastError().Description.toStdString().c_str());
            return;
        }
        socket->Close_();
        socket->SetEventHandler(nullptr);
        ++count;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peer.ourRate = seconds > 0 ? count / seconds : 0;
    state.counters["handshakes_per_s"] = peer.ourRate;
}
BENCHMARK(BM_OurTls13Handshake)->MinTime(3.0)->Unit(benchmark::kMicrosecond);

// The reference: openssl's own client making new connections for a few seconds against the same server.
void BM_OpensslSTimeTls13(benchmark::State& state) {
    Peer& peer = TheServer();
    for (auto _ : state) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        const auto started = std::chrono::steady_clock::now();
        p.start(QStringLiteral("openssl"),
                {"s_time", "-connect", QStringLiteral("127.0.0.1:%1").arg(peer.port), "-new", "-time", "3",
                 "-tls1_3"});
        QByteArray raw;
        while (!p.waitForFinished(200) && p.state() != QProcess::NotRunning)
            raw += p.readAll(); // it prints a mark per connection; keep its pipe drained
        raw += p.readAll();
        // Its own report rounds the wall time to whole seconds; the wall clock here does not.
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const QString out = QString::fromUtf8(raw);
        const auto m =
            QRegularExpression(QStringLiteral("(\\d+) connections in (\\d+) real seconds")).match(out);
        if (!m.hasMatch()) {
            state.SkipWithError("openssl s_time gave no count");
            return;
        }
        const double rate = m.captured(1).toDouble() / std::max(wall, 1.0);
        state.counters["handshakes_per_s"] = rate;
        if (peer.ourRate > 0)
            state.counters["ours_to_openssl"] = peer.ourRate / rate;
    }
}
BENCHMARK(BM_OpensslSTimeTls13)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

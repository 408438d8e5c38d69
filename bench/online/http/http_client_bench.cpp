// Downloads one 100 MB body from a local server with our client and with curl, in the same run, over
// plain http and over https, and prints how many times longer ours takes. Our client keeps the body in
// memory (as the program does); curl writes it to /dev/null.
#include "online/http/http_request.h"
#include "tests/online/http/http_test_support.h"

#include <benchmark/benchmark.h>

#include <QProcess>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace sr::online;
using namespace sr::online::test;

namespace {

constexpr int kBodySize = 100 * 1000 * 1000;

struct Servers {
    TestCertificates certs;
    HttpPeer http{{{"/big", QJsonObject{{"status", 200}, {"body_size", kBodySize}}}}};
    HttpPeer https{
        {{"/big", QJsonObject{{"status", 200}, {"body_size", kBodySize}}}}, QJsonObject(), certs.server()};
};

Servers& servers() {
    static Servers s;
    return s;
}

std::map<std::string, double> g_seconds; // mean seconds per download, by benchmark

void record(benchmark::State& state, const std::string& name, double seconds) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBodySize);
    g_seconds[name] = seconds / static_cast<double>(state.iterations());
}

void ourClient(benchmark::State& state, bool tls) {
    Servers& s = servers();
    const QString url = (tls ? s.https : s.http).url(QStringLiteral("/big"));
    double total = 0;
    for (auto _ : state) {
        const double start = cAsyncSocket::pvSecondsNow();
        cHttpRequest request(DefaultHttpConnections());
        if (tls)
            request.SetOption(kOptRootCa, s.certs.ca());
        request.Open(QStringLiteral("GET"), url);
        request.Send();
        const ByteArray body = request.ResponseBody();
        total += cAsyncSocket::pvSecondsNow() - start;
        if (body.size() != static_cast<std::size_t>(kBodySize)) {
            state.SkipWithError("short body");
            return;
        }
    }
    record(state, tls ? "ours https" : "ours http", total);
}

void curl(benchmark::State& state, bool tls) {
    Servers& s = servers();
    const QString url = (tls ? s.https : s.http).url(QStringLiteral("/big"));
    double total = 0;
    for (auto _ : state) {
        const double start = cAsyncSocket::pvSecondsNow();
        QProcess p;
        QStringList args{QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                         QStringLiteral("-w"), QStringLiteral("%{size_download}")};
        if (tls)
            args << QStringLiteral("--cacert") << s.certs.ca();
        p.start(QStringLiteral(SR_CURL), args << url);
        p.waitForFinished(120000);
        total += cAsyncSocket::pvSecondsNow() - start;
        if (p.readAllStandardOutput().toLongLong() != kBodySize) {
            state.SkipWithError("curl failed");
            return;
        }
    }
    record(state, tls ? "curl https" : "curl http", total);
}

void BM_HttpOurs(benchmark::State& state) {
    ourClient(state, false);
}
void BM_HttpCurl(benchmark::State& state) {
    curl(state, false);
}
void BM_HttpsOurs(benchmark::State& state) {
    ourClient(state, true);
}
void BM_HttpsCurl(benchmark::State& state) {
    curl(state, true);
}

BENCHMARK(BM_HttpCurl)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_HttpOurs)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_HttpsCurl)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_HttpsOurs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    ensureApp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const char* scheme : {"http", "https"}) {
        const auto ours = g_seconds.find(std::string("ours ") + scheme);
        const auto theirs = g_seconds.find(std::string("curl ") + scheme);
        if (ours != g_seconds.end() && theirs != g_seconds.end())
            std::printf("%s, 100 MB: ours %.0f ms, curl %.0f ms, ours/curl = %.2f\n", scheme,
                        ours->second * 1000, theirs->second * 1000, ours->second / theirs->second);
    }
    benchmark::Shutdown();
    return 0;
}

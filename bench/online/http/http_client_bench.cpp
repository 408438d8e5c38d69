// Downloads one body from a local server (a process of its own) with our client and with curl, in turn in
// the same run, over plain http and over https, and prints the medians and how many times longer ours
// takes. Both write the body to a file as it arrives: ours as the update download does (nothing of it kept
// in memory), curl with -o. Each download of ours also measures the peak of the process's resident memory
// above what it held before, against the body size, with and without Content-Length.
#include "online/http/http_request.h"
#include "tests/online/http/http_test_support.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace sr::online;
using namespace sr::online::test;

namespace {

constexpr int kRuns = 5;

QJsonObject route(int size, bool announced) {
    QJsonObject reply{{"status", 200}, {"body_size", size}};
    if (!announced) {
        reply.insert("no_length", true);
        reply.insert("close", true);
    }
    return reply;
}

constexpr int kMB = 1000 * 1000;

QJsonObject routes() {
    QJsonObject r;
    for (const int mb : {25, 50, 100}) {
        r.insert(QStringLiteral("/%1").arg(mb), QJsonArray{route(mb * kMB, true)});
        r.insert(QStringLiteral("/%1-open").arg(mb), QJsonArray{route(mb * kMB, false)});
    }
    return r;
}

struct Servers {
    TestCertificates certs;
    HttpPeer http{routes()};
    HttpPeer https{routes(), QJsonObject(), certs.server()};
};

Servers& servers() {
    static Servers s;
    return s;
}

// Where both write the bodies: one file each, replaced by every download.
const QTemporaryDir& downloads() {
    static QTemporaryDir d;
    return d;
}

// The body written to its file as it arrives, as the update download writes it.
class FileSink : public HttpRequestEvents {
public:
    explicit FileSink(const QString& path) : m_file(path) { m_ok = m_file.open(QIODevice::WriteOnly); }
    void OnResponseDataAvailable(const ByteArray& data) override {
        m_ok = m_ok && m_file.write(reinterpret_cast<const char*>(data.data()), qint64(data.size())) ==
                           qint64(data.size());
    }
    bool finish() {
        m_ok = m_ok && m_file.flush();
        m_file.close();
        return m_ok;
    }

private:
    QFile m_file;
    bool m_ok = false;
};

// The kernel's resident-set figures of this process, in bytes.
long long statusBytes(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::stoll(line.substr(key.size())) * 1024;
    return -1;
}

void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Download {
    double seconds = 0;
    long long peakAbove = 0; // bytes above the resident set before the download
    bool ok = false;
};

Download ours(const QString& url, bool tls, std::size_t size) {
    Servers& s = servers();
    Download d;
    const long long before = statusBytes("VmRSS");
    resetPeak();
    const double start = cAsyncSocket::pvSecondsNow();
    const QString path = downloads().filePath(QStringLiteral("ours"));
    {
        FileSink sink(path);
        cHttpRequest request(DefaultHttpConnections());
        if (tls)
            request.SetOption(kOptRootCa, s.certs.ca());
        request.SetKeepResponseBody(false);
        request.SetEvents(&sink);
        request.Open(QStringLiteral("GET"), url);
        request.Send();
        d.ok = sink.finish() && request.Status() == 200;
        d.seconds = cAsyncSocket::pvSecondsNow() - start;
        d.peakAbove = statusBytes("VmHWM") - before;
    }
    d.ok = d.ok && QFile(path).size() == static_cast<qint64>(size);
    return d;
}

Download curl(const QString& url, bool tls, std::size_t size) {
    Servers& s = servers();
    Download d;
    const double start = cAsyncSocket::pvSecondsNow();
    QProcess p;
    QStringList args{QStringLiteral("-s"), QStringLiteral("-o"), downloads().filePath(QStringLiteral("curl")),
                     QStringLiteral("-w"), QStringLiteral("%{size_download}")};
    if (tls)
        args << QStringLiteral("--cacert") << s.certs.ca();
    p.start(QStringLiteral(SR_CURL), args << url);
    p.waitForFinished(120000);
    d.seconds = cAsyncSocket::pvSecondsNow() - start;
    d.ok = p.readAllStandardOutput().toLongLong() == static_cast<long long>(size);
    return d;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::vector<std::string> g_lines; // the summary, printed after the table

// args: size in MB, 1 for https, 1 for a body without Content-Length (read to the close).
void BM_DownloadBesideCurl(benchmark::State& state) {
    const int mb = static_cast<int>(state.range(0));
    const bool tls = state.range(1) != 0;
    const bool announced = state.range(2) == 0;
    const std::size_t size = static_cast<std::size_t>(mb) * kMB;
    Servers& s = servers();
    const QString url =
        (tls ? s.https : s.http).url(QStringLiteral("/%1%2").arg(mb).arg(announced ? "" : "-open"));
    std::vector<double> oursTimes, curlTimes, peaks;
    for (auto _ : state) {
        for (int i = 0; i < kRuns; ++i) { // pairs in turn, so that both see the same machine
            const Download c = curl(url, tls, size);
            const Download o = ours(url, tls, size);
            if (!c.ok || !o.ok) {
                state.SkipWithError(!c.ok ? "curl failed" : "short body");
                return;
            }
            curlTimes.push_back(c.seconds);
            oursTimes.push_back(o.seconds);
            peaks.push_back(static_cast<double>(o.peakAbove) / static_cast<double>(size));
        }
    }
    const double o = median(oursTimes), c = median(curlTimes), peak = median(peaks);
    state.counters["ours_ms"] = o * 1000;
    state.counters["curl_ms"] = c * 1000;
    state.counters["ours_to_curl"] = o / c;
    state.counters["peak_to_body"] = peak;
    state.counters["peak_MiB"] = peak * static_cast<double>(size) / 1048576;
    char line[200];
    std::snprintf(line, sizeof line,
                  "%-5s %3d MB %-17s ours %6.0f ms, curl %6.0f ms, ours/curl = %.2f, ours %.0f MB/s, "
                  "peak memory %.0f MiB (%.3fx the body)",
                  tls ? "https" : "http", mb, announced ? "(Content-Length)" : "(to the close)", o * 1000,
                  c * 1000, o / c, static_cast<double>(size) / 1e6 / o,
                  peak * static_cast<double>(size) / 1048576, peak);
    g_lines.emplace_back(line);
}

BENCHMARK(BM_DownloadBesideCurl)
    ->Args({25, 0, 0})
    ->Args({50, 0, 0})
    ->Args({100, 0, 0})
    ->Args({100, 0, 1})
    ->Args({50, 1, 0})
    ->Args({100, 1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    ensureApp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nMedians of %d downloads each, ours and curl in turn:\n", kRuns);
    for (const std::string& line : g_lines)
        std::printf("%s\n", line.c_str());
    benchmark::Shutdown();
    return 0;
}

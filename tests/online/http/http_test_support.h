#pragma once
// Shared by the HTTP client's tests: the scripted server (servers/http_peer.py) with its request log,
// and a recorder of the request object's events.
#include "online/http/http_request.h"
#include "tests/online/socket/socket_test_support.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace sr::online::test {

// One reply of the scripted server (see servers/http_peer.py for the fields).
inline QJsonArray header(const QString& name, const QString& value) {
    return QJsonArray{name, value};
}

// The headers as an array of pairs. Braces alone would not do: clang reads QJsonArray{pair} as a copy of the
// one pair, GCC as an array holding it.
inline QJsonArray headerList(std::initializer_list<QJsonArray> headers) {
    QJsonArray list;
    for (const QJsonArray& h : headers)
        list.append(h);
    return list;
}

inline QJsonObject reply(int status, const QString& body = QString(),
                         std::initializer_list<QJsonArray> headers = {}) {
    return QJsonObject{{"status", status}, {"body", body}, {"headers", headerList(headers)}};
}

// The reply with "Connection: Keep-Alive" added, so that the client keeps the connection.
inline QJsonObject keepAlive(QJsonObject r) {
    QJsonArray h = r["headers"].toArray();
    h.append(header("Connection", "Keep-Alive"));
    r["headers"] = h;
    return r;
}

inline QString b64(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64());
}

class HttpPeer {
public:
    struct Request {
        int conn;
        QByteArray bytes;
        double at = 0; // when it was read, in seconds since the epoch
        QByteArray head() const { return bytes.left(bytes.indexOf("\r\n\r\n") + 4); }
        QByteArray line() const { return bytes.left(bytes.indexOf("\r\n")); }
        QByteArray body() const { return bytes.mid(bytes.indexOf("\r\n\r\n") + 4); }
    };

    // routes: path -> reply or array of replies.
    // With a certificate and key (PEM files) the server speaks https. `more`: further keys of the server's
    // script (its "tls_switch").
    explicit HttpPeer(const QJsonObject& routes, const QJsonObject& fallback = QJsonObject(),
                      const QStringList& tls = QStringList(), const QJsonObject& more = QJsonObject()) {
        m_scheme = tls.isEmpty() ? QStringLiteral("http") : QStringLiteral("https");
        ensureApp();
        QJsonObject r;
        for (auto it = routes.begin(); it != routes.end(); ++it)
            r[it.key()] = it.value().isArray() ? QJsonValue(it.value()) : QJsonValue(QJsonArray{it.value()});
        QJsonObject script = more;
        script["routes"] = r;
        if (!fallback.isEmpty())
            script["default"] = fallback;
        QFile f(m_dir.filePath("script.json"));
        f.open(QIODevice::WriteOnly);
        f.write(QJsonDocument(script).toJson());
        f.close();
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        m_process.setArguments(
            QStringList{QStringLiteral(SR_SOURCE_DIR "/tests/online/http/servers/http_peer.py"), f.fileName(),
                        m_dir.filePath("log.jsonl")} +
            tls);
        m_process.start();
        if (m_process.waitForStarted(5000) && m_process.waitForReadyRead(10000))
            m_port = QString::fromUtf8(m_process.readLine()).trimmed().toInt();
    }
    ~HttpPeer() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
    int port() const { return m_port; }
    QString url(const QString& path) const {
        return m_scheme == QLatin1String("https")
                   ? QStringLiteral("https://localhost:%1%2").arg(m_port).arg(path)
                   : QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }

    std::vector<Request> requests() const {
        std::vector<Request> out;
        QFile f(m_dir.filePath("log.jsonl"));
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            out.push_back({o["conn"].toInt(), QByteArray::fromBase64(o["request"].toString().toLatin1()),
                           o["at"].toDouble()});
        }
        return out;
    }
    int connections() const {
        int most = 0;
        for (const Request& r : requests())
            most = std::max(most, r.conn);
        return most;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_scheme;
    int m_port = 0;
};

// A test CA and a server certificate for localhost and 127.0.0.1 signed by it, made with openssl.
class TestCertificates {
public:
    TestCertificates() {
        const QString d = m_dir.path();
        QFile ext(m_dir.filePath("leaf.ext"));
        ext.open(QIODevice::WriteOnly);
        ext.write("subjectAltName=DNS:localhost,IP:127.0.0.1\nextendedKeyUsage=serverAuth\n"
                  "basicConstraints=CA:FALSE\n");
        ext.close();
        m_ok =
            run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                 d + "/ca.key", "-out", ca(), "-days", "2", "-subj", "/CN=Stingrack Test CA", "-addext",
                 "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"}) &&
            run({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", key(),
                 "-out", d + "/leaf.csr", "-subj", "/CN=localhost"}) &&
            run({"x509", "-req", "-in", d + "/leaf.csr", "-CA", ca(), "-CAkey", d + "/ca.key",
                 "-CAcreateserial", "-out", certificate(), "-days", "2", "-extfile", ext.fileName()});
    }
    bool ok() const { return m_ok; }
    QString ca() const { return m_dir.filePath("ca.pem"); }
    QString certificate() const { return m_dir.filePath("leaf.pem"); }
    QString key() const { return m_dir.filePath("leaf.key"); }
    QStringList server() const { return {certificate(), key()}; }
    // A leaf for localhost from the same CA whose time ran out at its making: certificate and key.
    QStringList expiredServer() const {
        const QString d = m_dir.path();
        if (!QFileInfo::exists(d + "/expired.pem") &&
            run({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                 d + "/expired.key", "-out", d + "/expired.csr", "-subj", "/CN=localhost"}))
            run({"x509", "-req", "-in", d + "/expired.csr", "-CA", ca(), "-CAkey", d + "/ca.key",
                 "-CAcreateserial", "-out", d + "/expired.pem", "-days", "0", "-extfile",
                 m_dir.filePath("leaf.ext")});
        return {d + "/expired.pem", d + "/expired.key"};
    }

private:
    static bool run(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("openssl"), args);
        return p.waitForFinished(20000) && p.exitCode() == 0;
    }
    QTemporaryDir m_dir;
    bool m_ok = false;
};

// Records the request object's events as text: "Start(200,text/plain)", "Data(5)", "Finished", "Error(n)".
class HttpRecorder : public HttpRequestEvents {
public:
    std::vector<std::string> events;
    std::vector<QByteArray> data;
    std::vector<QString> errors;
    std::function<void()> onData, onStart;

    void OnResponseStart(std::int32_t status, const QString& contentType) override {
        events.push_back("Start(" + std::to_string(status) + "," + contentType.toStdString() + ")");
        if (onStart)
            onStart();
    }
    void OnResponseDataAvailable(const ByteArray& bytes) override {
        events.push_back("Data(" + std::to_string(bytes.size()) + ")");
        data.emplace_back(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
        if (onData)
            onData();
    }
    void OnResponseFinished() override { events.push_back("Finished"); }
    void OnError(std::int32_t number, const QString& description) override {
        events.push_back("Error(" + std::to_string(number) + ")");
        errors.push_back(description);
    }
    bool finished() const { return has("Finished") || !errors.empty(); }
    bool has(const std::string& e) const {
        return std::find(events.begin(), events.end(), e) != events.end();
    }
    QByteArray allData() const {
        QByteArray out;
        for (const QByteArray& d : data)
            out += d;
        return out;
    }
};

inline std::string errorEvent(std::int32_t number) {
    return "Error(" + std::to_string(number) + ")";
}

inline QByteArray toQByteArray(const ByteArray& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

inline QByteArray toQByteArray(const HttpBytesView& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// A request object on the program's connections with a recorder attached.
struct Client {
    HttpRecorder events;
    cHttpRequest request{DefaultHttpConnections()};
    Client() { request.SetEvents(&events); }
    // A synchronous GET (or method) of url; returns the error number raised, 0 when none.
    std::int32_t fetch(const QString& url, const QString& method = QStringLiteral("GET"),
                       const QVariant& body = {}) {
        try {
            request.Open(method, url);
            request.Send(body);
            return 0;
        } catch (const HttpError& e) {
            return e.Number();
        }
    }
};

} // namespace sr::online::test

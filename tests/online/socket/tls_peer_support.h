#pragma once
// Shared by the TLS socket tests: certificates made at run time with the openssl tool, TLS peers on 127.0.0.1
// (openssl s_server, gnutls-serv) driven through their standard input and output, and a socket event
// recorder.
#include "online/socket/tls_socket.h"
#include "socket_test_support.h"

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

namespace sr::online::test {

// Runs a tool with an argument vector; true when it ends with status 0.
bool RunTool(const QString& program, const QStringList& args, QByteArray* output = nullptr);

// What the openssl tool on this machine offers, asked of the tool itself: a distribution's build drops suites
// and groups from one release to the next, so a test picks among what is there and skips, naming it, what
// is not. A suite by openssl's name ("ECDHE-RSA-AES128-GCM-SHA256", "TLS_AES_128_GCM_SHA256").
bool OpenSslOffersSuite(const QString& name);
// The suite's number as openssl gives it ("0xC0,0x2F" read as 0xC02F), 0 when it is not offered.
int OpenSslSuiteNumber(const QString& name);
// Whether s_client takes a group list ("X448:P-521"): it refuses a group its build lacks before it connects.
bool OpenSslOffersGroups(const QString& groups);
// openssl's own version line ("OpenSSL 3.0.19 27 Jan 2026").
QString OpenSslVersion();

// A private CA and certificates it signs, in a temporary folder.
class CertFactory {
public:
    CertFactory();
    QString dir() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // A self-signed CA: <name>.crt and <name>.key.
    bool MakeCa(const QString& name, const QString& commonName);
    // A leaf signed by ca (<name>.crt / <name>.key); keyType "rsa" or "ec"; sans like
    // "DNS:localhost,DNS:a.b"; days 0 makes one that is already out of force. extraExtensions: more lines for
    // the extension file.
    bool MakeLeaf(const QString& name, const QString& ca, const QString& keyType, const QString& sans,
                  int days = 30,
                  const QString& extraExtensions = QStringLiteral("extendedKeyUsage=serverAuth"));

    // An intermediate CA signed by ca (<name>.crt / <name>.key) with a name constraint in the extension
    // file's form ("excluded;DNS:bar.example.test").
    bool MakeIntermediate(const QString& name, const QString& ca, const QString& nameConstraints);

    // The CA's signed OCSP answer about a leaf (<name>.ocsp.der): good, or revoked.
    bool MakeOcspResponse(const QString& leaf, const QString& ca, bool revoked);

private:
    bool MakeSigned(const QString& name, const QString& ca, const QString& keyType,
                    const QByteArray& extensions, int days);
    QTemporaryDir m_dir;
};

// A TLS peer process on 127.0.0.1; ends with the object.
class TlsPeer {
public:
    // openssl s_server with the given extra arguments (cipher, version, certificate).
    static TlsPeer OpenSsl(const QStringList& args);
    // gnutls-serv in echo mode.
    static TlsPeer GnuTls(const QStringList& args);
    TlsPeer(TlsPeer&&) = default;
    ~TlsPeer();
    int port() const { return m_port; }
    // Writes a line to the peer's standard input (s_server sends it, or runs a one-letter command).
    void Write(const QByteArray& bytes);
    // Everything the peer printed so far.
    QByteArray Output();

private:
    TlsPeer() : m_process(std::make_unique<QProcess>()) {}
    std::unique_ptr<QProcess> m_process;
    QByteArray m_output;
    int m_port = 0;
};

// Records the TLS socket's events as text and keeps what arrived.
class TlsRecorder : public TlsSocketEvents {
public:
    explicit TlsRecorder(cTlsSocket* socket) : m_socket(socket) {}
    std::vector<std::string> events;
    QByteArray received;
    bool readOnReceive = true;
    std::function<void()> onConnect;
    int certificateRequests = 0;

    void OnConnect() override {
        events.push_back("Connect");
        if (onConnect)
            onConnect();
    }
    void OnReceive() override {
        events.push_back("Receive");
        if (!readOnReceive)
            return;
        ByteArray bytes;
        if (m_socket->ReceiveArray(bytes))
            received.append(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
    }
    void OnSend() override { events.push_back("Send"); }
    void OnClose() override { events.push_back("Close"); }
    void OnError(std::int32_t code, std::int32_t mask) override {
        events.push_back("Error(" + std::to_string(code) + "," + std::to_string(mask) + ")");
        lastError = m_socket->LastError();
        if (firstError.Description.isEmpty())
            firstError = lastError;
    }
    void OnCertificate(tls::TlsCollection&, bool&) override { ++certificateRequests; }
    bool has(const std::string& e) const {
        return std::find(events.begin(), events.end(), e) != events.end();
    }
    bool hasError() const {
        return std::any_of(events.begin(), events.end(),
                           [](const std::string& e) { return e.rfind("Error", 0) == 0; });
    }
    SocketErrorRecord lastError;
    SocketErrorRecord firstError;

private:
    cTlsSocket* m_socket;
};

} // namespace sr::online::test

/*
 * Runs the openssl and gnutls-serv tools as child processes to supply the TLS tests with
 * certificates, OCSP answers and live peers. The certificate steps pass their results on as files
 * in the factory's folder, so a CA must be made before what it signs, and a leaf before its OCSP
 * answer. A peer is started first and its printed output then searched for the port; that output
 * is kept, and later reads add to it. Failures come back as false, 0 or a port of 0, so callers
 * have to check them.
 */
#include "tls_peer_support.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

namespace sr::online::test {

// Standard error is merged into the output, so callers can search the tool's complaints too. The
// output is handed over even when the tool ends with a failure status, but is left untouched when
// it does not start or runs past the limit.
bool RunTool(const QString& program, const QStringList& args, QByteArray* output) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(5000) || !p.waitForFinished(60000))
        return false;
    const QByteArray out = p.readAll();
    if (output)
        *output = out;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

int OpenSslSuiteNumber(const QString& name) {
    QByteArray out;
    // "-ciphersuites" names the TLS 1.3 suites the list holds, the plain list the older ones; every line of
    // -V starts with the number and the name.
    const QStringList args = name.startsWith(QLatin1String("TLS_"))
                                 ? QStringList{"ciphers", "-V", "-tls1_3", "-ciphersuites", name}
                                 : QStringList{"ciphers", "-V", name};
    if (!RunTool(QStringLiteral("openssl"), args, &out))
        return 0;
    // A line such as "0xC0,0x2F - ECDHE-RSA-AES128-GCM-SHA256" gives C0 and 2F, joined as (0xC0 <<
    // 8) | 0x2F = 0xC02F.
    const QRegularExpression line(QStringLiteral("0x([0-9A-F]{2}),0x([0-9A-F]{2}) - (\\S+)"));
    for (auto it = line.globalMatch(QString::fromLatin1(out)); it.hasNext();) {
        const auto m = it.next();
        // The list can hold suites other than the one asked for, so the name has to match exactly.
        if (m.captured(3) == name)
            return (m.captured(1).toInt(nullptr, 16) << 8) | m.captured(2).toInt(nullptr, 16);
    }
    return 0;
}

bool OpenSslOffersSuite(const QString& name) {
    return OpenSslSuiteNumber(name) != 0;
}

// The connection is refused in any case, so the exit status says nothing about the groups. The
// answer comes from the text: a group list the tool rejects leaves one of these two messages.
bool OpenSslOffersGroups(const QString& groups) {
    RefusingPort nobody;
    QByteArray out;
    RunTool(QStringLiteral("openssl"),
            {"s_client", "-groups", groups, "-connect", QStringLiteral("127.0.0.1:%1").arg(nobody.port())},
            &out);
    return !out.contains("cannot be set") && !out.contains("SSL_CONF_cmd");
}

QString OpenSslVersion() {
    QByteArray out;
    RunTool(QStringLiteral("openssl"), {"version"}, &out);
    return QString::fromLatin1(out).trimmed();
}

CertFactory::CertFactory() {
    ensureApp();
}

// The key is written without a passphrase (-nodes), so that later signing runs need no prompt.
bool CertFactory::MakeCa(const QString& name, const QString& commonName) {
    return RunTool(QStringLiteral("openssl"),
                   {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", path(name + ".key"), "-out",
                    path(name + ".crt"), "-days", "30", "-subj", "/CN=" + commonName, "-addext",
                    "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
}

// Builds the extension file's text: with sans "DNS:localhost" the first line is
// "subjectAltName=DNS:localhost", and with no sans that line is left out. MakeSigned does the
// rest.
bool CertFactory::MakeLeaf(const QString& name, const QString& ca, const QString& keyType,
                           const QString& sans, int days, const QString& extraExtensions) {
    QByteArray text;
    if (!sans.isEmpty())
        text += "subjectAltName=" + sans.toUtf8() + "\n";
    text += "basicConstraints=CA:FALSE\n" + extraExtensions.toUtf8() + "\n";
    return MakeSigned(name, ca, keyType, text, days);
}

bool CertFactory::MakeIntermediate(const QString& name, const QString& ca, const QString& nameConstraints) {
    return MakeSigned(name, ca, QStringLiteral("rsa"),
                      "basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n"
                      "nameConstraints=critical," +
                          nameConstraints.toUtf8() + "\n",
                      30);
}

// Makes a key and a request, then has the CA sign it. The common name is the file name stem, which
// MakeOcspResponse relies on for its subject. Any key type but "ec" gives RSA with 2048 bits.
bool CertFactory::MakeSigned(const QString& name, const QString& ca, const QString& keyType,
                             const QByteArray& extensions, int days) {
    QStringList keyArgs = keyType == QLatin1String("ec")
                              ? QStringList{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256"}
                              : QStringList{"-newkey", "rsa:2048"};
    if (!RunTool(QStringLiteral("openssl"), QStringList{"req", "-nodes"} + keyArgs +
                                                QStringList{"-keyout", path(name + ".key"), "-out",
                                                            path(name + ".csr"), "-subj", "/CN=" + name}))
        return false;
    QFile ext(path(name + ".ext"));
    if (!ext.open(QIODevice::WriteOnly))
        return false;
    ext.write(extensions);
    // Closing flushes the text to disk before openssl reads it.
    ext.close();
    return RunTool(QStringLiteral("openssl"),
                   {"x509", "-req", "-in", path(name + ".csr"), "-CA", path(ca + ".crt"), "-CAkey",
                    path(ca + ".key"), "-CAcreateserial", "-out", path(name + ".crt"), "-days",
                    QString::number(days), "-extfile", path(name + ".ext")});
}

bool CertFactory::MakeOcspResponse(const QString& leaf, const QString& ca, bool revoked) {
    QByteArray serial;
    if (!RunTool(QStringLiteral("openssl"), {"x509", "-in", path(leaf + ".crt"), "-noout", "-serial"},
                 &serial))
        return false;
    // The tool prints "serial=" and hex digits; what follows the equals sign is the form the index
    // needs.
    serial = serial.trimmed().mid(serial.indexOf('=') + 1);
    const QByteArray expiry =
        QDateTime::currentDateTimeUtc().addDays(30).toString("yyMMddHHmmss").toLatin1() + "Z";
    const QByteArray revokedAt =
        QDateTime::currentDateTimeUtc().addDays(-1).toString("yyMMddHHmmss").toLatin1() + "Z";
    QFile index(path(leaf + ".index"));
    if (!index.open(QIODevice::WriteOnly))
        return false;
    // One line of openssl's CA index, separated by tabs: status, expiry, revocation time, serial,
    // file name, subject. The revocation field stays empty for a valid certificate, but its tab
    // must remain.
    index.write((revoked ? "R\t" : "V\t") + expiry + "\t" + (revoked ? revokedAt : QByteArray()) + "\t" +
                serial + "\tunknown\t/CN=" + leaf.toLatin1() + "\n");
    index.close();
    // The first run writes a request and the second answers it offline from the index, signed with
    // the CA's own key. Without a nonce the answer is not tied to one request, so it can be stored
    // and presented later.
    return RunTool(QStringLiteral("openssl"),
                   {"ocsp", "-issuer", path(ca + ".crt"), "-cert", path(leaf + ".crt"), "-reqout",
                    path(leaf + ".ocspreq"), "-no_nonce"}) &&
           RunTool(QStringLiteral("openssl"),
                   {"ocsp", "-index", path(leaf + ".index"), "-rsigner", path(ca + ".crt"), "-rkey",
                    path(ca + ".key"), "-CA", path(ca + ".crt"), "-reqin", path(leaf + ".ocspreq"),
                    "-respout", path(leaf + ".ocsp.der"), "-ndays", "1"});
}

namespace {

// Waits for the line that tells the port the peer listens on.
int WaitForPort(QProcess& p, QByteArray& output, const QRegularExpression& pattern) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        p.waitForReadyRead(100);
        // The text is collected because the port line may arrive in pieces; the pattern is tried
        // on all of it each time.
        output += p.readAll();
        const auto m = pattern.match(QString::fromUtf8(output));
        if (m.hasMatch())
            return m.captured(1).toInt();
        // Checked after the match, so a peer that ends early stops the wait at once instead of
        // using up the ten seconds.
        if (p.state() == QProcess::NotRunning)
            return 0;
    }
    return 0;
}

} // namespace

TlsPeer TlsPeer::OpenSsl(const QStringList& args) {
    ensureApp();
    TlsPeer peer;
    peer.m_process->setProcessChannelMode(QProcess::MergedChannels);
    peer.m_process->start(QStringLiteral("openssl"),
                          QStringList{"s_server", "-accept", "127.0.0.1:0", "-ign_eof"} + args);
    peer.m_port = WaitForPort(*peer.m_process, peer.m_output,
                              QRegularExpression(QStringLiteral("ACCEPT [0-9.]+:(\\d+)")));
    return peer;
}

TlsPeer TlsPeer::GnuTls(const QStringList& args) {
    ensureApp();
    TlsPeer peer;
    // gnutls-serv takes no port 0: pick a free one by binding and letting go.
    int port = 0;
    {
        // The probe must be gone before the server starts, or its bound socket would still occupy
        // the port.
        RefusingPort probe;
        port = probe.port();
    }
    peer.m_process->setProcessChannelMode(QProcess::MergedChannels);
    peer.m_process->start(QStringLiteral("gnutls-serv"),
                          QStringList{"--echo", "-p", QString::number(port)} + args);
    // It reports listening once per address family; the second line comes when both are ready.
    if (WaitForPort(*peer.m_process, peer.m_output,
                    QRegularExpression(QStringLiteral("IPv6 [^\\n]*port (\\d+)\\.\\.\\.done"))) > 0)
        peer.m_port = port;
    // The matched number only confirms that the server is listening; without that line the port
    // stays 0.
    return peer;
}

TlsPeer::~TlsPeer() {
    // A moved-from peer holds no process and has nothing to end.
    if (!m_process)
        return;
    m_process->kill();
    m_process->waitForFinished(2000);
}

void TlsPeer::Write(const QByteArray& bytes) {
    m_process->write(bytes);
    // Pushes the bytes out now, since no event loop need be running to do it.
    m_process->waitForBytesWritten(1000);
}

// Returns the startup text as well, and can be polled repeatedly because nothing read before is
// lost.
QByteArray TlsPeer::Output() {
    m_output += m_process->readAll();
    return m_output;
}

} // namespace sr::online::test

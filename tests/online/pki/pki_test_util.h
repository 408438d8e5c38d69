#pragma once
// Shared by the certificate tests: the openssl tool run with an argument vector, and files as bytes.
#include "tls/tls_bytes.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>

namespace sr::online::test {

inline bool OpenSsl(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline sr::tls::Bytes ToBytes(const QByteArray& b) {
    return sr::tls::Bytes(b.begin(), b.end());
}

} // namespace sr::online::test

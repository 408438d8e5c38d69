/*
 * Makes a throwaway Ed25519 key with the openssl tool and signs update files with it. The
 * constructor writes the key pair into a temporary folder, and signing goes through files there
 * too, so check ok() before using the results. A proof hashes the bytes, signs that digest and
 * joins both into the reply's lines.
 */
#pragma once
// A test key for update files: an Ed25519 key made with openssl, the sr.ini value of its public half,
// and the proof lines ("sha256=", "ed25519=") of a file's bytes.
#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace sr::online::test {

class UpdateSigner {
public:
    UpdateSigner() {
        m_ok = run({"genpkey", "-algorithm", "ed25519", "-out", path("k.pem")}) &&
               run({"pkey", "-in", path("k.pem"), "-pubout", "-outform", "DER", "-out", path("k.der")});
        // The DER form ends with the 32 raw key bytes, so the header before them is cut off.
        m_publicKey = read("k.der").right(32).toBase64();
    }
    // 32 bytes make 44 base64 characters; a failed export leaves fewer.
    bool ok() const { return m_ok && m_publicKey.size() == 44; }
    QByteArray publicKey() const { return m_publicKey; }

    static QByteArray sha256(const QByteArray& bytes) {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    }
    // The signature over the raw digest, base64.
    QByteArray sign(const QByteArray& digest) {
        write("d.bin", digest);
        // With -rawin the digest itself is the message that gets signed.
        if (!run({"pkeyutl", "-sign", "-inkey", path("k.pem"), "-rawin", "-in", path("d.bin"), "-out",
                  path("s.bin")}))
            return {};
        return read("s.bin").toBase64();
    }
    QByteArray proof(const QByteArray& bytes) { return proofOf(sha256(bytes), sign(sha256(bytes))); }
    // Takes digest and signature apart, so a test can pair ones that do not belong together.
    static QByteArray proofOf(const QByteArray& digest, const QByteArray& signature) {
        return "sha256=" + digest.toHex() + "\ned25519=" + signature + "\n";
    }

private:
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QByteArray read(const char* name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const char* name, const QByteArray& bytes) const {
        QFile f(path(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    static bool run(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("openssl"), args);
        return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QTemporaryDir m_dir;
    QByteArray m_publicKey;
    bool m_ok = false;
};

} // namespace sr::online::test

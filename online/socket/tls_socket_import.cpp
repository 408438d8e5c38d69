/*
 * Loads the socket's own certificate chain and private key from PEM files, a PKCS#12 file or the
 * system store. The public methods differ only in the loader they wrap in a lambda; pvImportFrame
 * runs it, stores the result in m_ctx and turns a failure into the socket's last error. Accept
 * later hands the chain and key kept there to the sockets it takes in.
 */
#include "online/socket/tls_socket.h"

#include "online/pki/pki_import.h"

namespace sr::online {

template <class Import> bool cTlsSocket::pvImportFrame(const char* method, Import import) {
    pvClearLastError();
    // Loading into locals keeps the previous pair in m_ctx intact when the import fails, and chain
    // and key are replaced together.
    tls::TlsCollection certificates, privateKey;
    PkiError error;
    if (import(certificates, privateKey, error)) {
        m_ctx.LocalCertificates = std::move(certificates);
        m_ctx.LocalPrivateKey = std::move(privateKey);
        return true;
    }
    // A loader can fail without setting an error number; the message then names the calling method
    // instead.
    if (error.Number == 0)
        pvSetLastError(
            kTlsSocketError,
            QStringLiteral("cTlsSocket::%1 (online/socket/tls_socket_import.cpp)").arg(QLatin1String(method)),
            QStringLiteral("No certificate is available"));
    else
        pvSetLastError(error.Number, error.Source, error.Description);
    return false;
}

bool cTlsSocket::ImportPemCertificates(const QString& certFile, const QString& password) {
    return pvImportFrame(
        "ImportPemCertificates", [&](tls::TlsCollection& c, tls::TlsCollection& k, PkiError& e) {
            // Splits at the bar, so "chain.pem|key.pem" is read as two files.
            return pvPkiPemImportCertificates(certFile.split(QLatin1Char('|')), password, c, k, e);
        });
}

bool cTlsSocket::ImportPkcs12Certificates(const QString& certFile, const QString& password) {
    return pvImportFrame("ImportPkcs12Certificates",
                         [&](tls::TlsCollection& c, tls::TlsCollection& k, PkiError& e) {
                             return pvPkiPkcs12ImportCertificates(certFile, password, c, k, e);
                         });
}

bool cTlsSocket::ImportSystemStoreCertificates(const QString& certSubject,
                                               const CertificateChooser* chooser) {
    return pvImportFrame(
        "ImportSystemStoreCertificates", [&](tls::TlsCollection& c, tls::TlsCollection& k, PkiError& e) {
            return pvPkiSystemStoreImportCertificate(CertStoreQuery::FromPath(certSubject), chooser, c, k, e);
        });
}

bool cTlsSocket::ImportSystemStoreCertificates(const tls::TlsCollection& issuers,
                                               const CertificateChooser* chooser) {
    std::vector<tls::Bytes> names;
    for (std::int32_t i = 0; i < issuers.Count(); ++i) {
        // Entries that hold no bytes are skipped.
        if (const tls::Bytes* der = tls::ValueBytes(*issuers.ItemAt(i)))
            names.push_back(*der);
    }
    return pvImportFrame("ImportSystemStoreCertificates",
                         [&](tls::TlsCollection& c, tls::TlsCollection& k, PkiError& e) {
                             // Moving from names is sound because pvImportFrame calls the lambda
                             // exactly once, before names goes out of scope.
                             return pvPkiSystemStoreImportCertificate(
                                 CertStoreQuery::FromIssuers(std::move(names)), chooser, c, k, e);
                         });
}

} // namespace sr::online

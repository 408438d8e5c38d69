#pragma once
// The program's own certificate store: folders of PEM files under the user's configuration folder,
// $XDG_CONFIG_HOME/Stingrack/certificates/<location>/<store>/*.pem (location CURRENT_USER, LOCAL_MACHINE,
// CURRENT_SERVICE, SERVICES or USERS; store MY by default). Each file holds certificates and at most one
// private key; a certificate counts as having a key when a key of its file belongs to it. Keys are read,
// never written, and never put into an error text.
#include "online/pki/pki_import.h"
#include "tls/tls_collection.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace sr::online {

// A store path taken apart: location value and word, store name, subject (empty: any certificate).
struct StorePath {
    std::int32_t Location = 0x10000;
    QString LocationName = QStringLiteral("CURRENT_USER");
    QString Store = QStringLiteral("MY");
    QString Subject;
};
StorePath pvPkiStoreSplitPath(const QString& path);

// What to look for: a store path, or the certificate-authority names (DER) a server sent with its request.
struct CertStoreQuery {
    QString Path;
    std::vector<tls::Bytes> Issuers;
    bool ByIssuers = false;
    static CertStoreQuery FromPath(const QString& path) { return CertStoreQuery{path, {}, false}; }
    static CertStoreQuery FromIssuers(std::vector<tls::Bytes> issuers) {
        return CertStoreQuery{QString(), std::move(issuers), true};
    }
};

// The host's choice among the matching certificates that have a key, given their descriptions (subject and
// thumbprint) in order: the index chosen, or -1 for none (cancelled).
using CertificateChooser = std::function<int(const QStringList& descriptions)>;

// The folder the store lives in.
QString pvPkiStoreRoot();

// Finds a certificate with a private key and loads it with its chain (leaf first, intermediates in chain
// order, no root) and its key. Without a chooser the first match with a key is taken. False with nothing
// recorded when nothing matches or the chooser declines; false with error set when a match had no key.
bool pvPkiSystemStoreImportCertificate(const CertStoreQuery& query, const CertificateChooser* chooser,
                                       tls::TlsCollection& certificates, tls::TlsCollection& privateKey,
                                       PkiError& error);

// Appends one certificate and, when key is not empty, takes its key (in the engine's DER form) as the only
// item of privateKey and puts the certificate first. False (the certificate stays appended) when there is
// no key or it cannot be exported.
bool pvPkiAppendCertContext(const tls::Bytes& certificate, const tls::Bytes& key,
                            tls::TlsCollection& certificates, tls::TlsCollection& privateKey,
                            PkiError& error);

} // namespace sr::online

#pragma once
// Loading a certificate chain and private key from files: PEM sets (certificates, plain PKCS#8, RSA and EC
// keys, password-encrypted PKCS#8 under PBES2) and PKCS#12 files. Results go into the two collections the TLS
// engine reads: certificates as DER, the leaf first; the key as one DER item. Passwords are used and dropped,
// never stored or put into an error text.
#include "tls/tls_collection.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>

namespace sr::online {

// An expected failure of an import, for the socket's last error.
struct PkiError {
    std::int32_t Number = 0;
    QString Source;
    QString Description;
};

// The decoded bodies of every PEM block with this label (RFC 7468 layout) added to blocks under their base64
// text, so that a block seen before (letter case aside) is taken once. Header lines (with a colon) are left
// out; a block without its end line is dropped.
void pvPkiPemGetBlocks(const std::string& text, const std::string& label, tls::TlsCollection& blocks);

// A DER element walked with a template ("(" sequence ... ")", "o" object identifier, "x" octet string, "i"
// 32-bit integer) into a flat list of values in template order; fields the DER lacks become placeholders.
tls::TlsCollection pvPkiAsn1Decode(const tls::Bytes& der, const std::string& pattern);

// An EncryptedPrivateKeyInfo under PBES2 (PBKDF2 with HMAC-SHA-1/256/512; AES-128/256-CBC or 3DES-CBC)
// decrypted to its PrivateKeyInfo. A wrong password gives "Incorrect password"; an algorithm outside those
// names its OID.
bool pvPkiPemDecryptPrivateKey(const tls::Bytes& der, const QString& password, tls::Bytes& privateKeyInfo,
                               PkiError& error);

// Every key and certificate of the PEM files, in file order. True when at least one key was found; false at
// the first encrypted key that does not decrypt.
bool pvPkiPemImportCertificates(const QStringList& files, const QString& password,
                                tls::TlsCollection& certificates, tls::TlsCollection& privateKey,
                                PkiError& error);

// A PKCS#12 file: the certificate whose key it holds first, then the others; the key. Tried with the
// password, then without one (a file made with an empty password opens either way).
bool pvPkiPkcs12ImportCertificates(const QString& file, const QString& password,
                                   tls::TlsCollection& certificates, tls::TlsCollection& privateKey,
                                   PkiError& error);

// A self-signed certificate with a new RSA-2048 key, for a listener that has none. A subject starting with
// "CN=" is the whole name (comma-separated attributes, values optionally in double quotes); otherwise it is
// the common name (empty: this computer's name in lower case) with the user as OU and the certificate's
// purpose as O.
bool pvPkiGenerSelfSignedCertificate(tls::TlsCollection& certificates, tls::TlsCollection& privateKey,
                                     const QString& subject, PkiError& error);

} // namespace sr::online

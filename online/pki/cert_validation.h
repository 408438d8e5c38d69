#pragma once
// The check of a server's certificate when a TLS client handshake completes: the first certificate the server
// sent (the one whose key signed the handshake) must name the host, and its chain, built with the server's
// other certificates as intermediates only, must lead to a trusted root, be in force, be good for a TLS
// server and, when asked, be unrevoked. Also the trusted-root sets loaded from PEM bundles.
#include "platform/crypto/crypto_x509.h"
#include "tls/tls_collection.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace sr::online {

// True when the certificate name (one DNS name of a certificate) covers the host: equal, or equal to "www."
// and the host, or "*." and a registered domain (two labels or more, not a public suffix) with the host one
// label below it. A "*" anywhere else matches nothing. Letter case does not count.
bool pvPkiHostMatches(const std::string& certificateName, const std::string& host);

// The DNS names of a DER certificate's subject alternative name, in order.
std::vector<std::string> pvPkiCertGetDnsNames(const tls::Bytes& certificate);

// The chain of the leaf; false with the text of what is wrong. roots null: the system's roots. hostName: the
// DNS name the leaf is taken for, which must lie within the chain's name constraints (empty: not checked).
bool pvPkiCertBuildChain(const tls::Bytes& leaf, const std::vector<tls::Bytes>& intermediates,
                         const platform::crypto::CertStore* roots, bool checkRevocation,
                         const tls::Bytes& stapledOcsp, QString& errorText, const std::string& hostName = {});

// The whole check; false with the text of the failure. A host written as an IP address is matched against the
// certificate's IP-address entries only.
bool pvPkiCertValidate(const QString& hostName, const tls::TlsCollection& certificates,
                       const tls::TlsCollection& statuses, const platform::crypto::CertStore* roots,
                       bool checkRevocation, QString& errorText);

// The "CERTIFICATE" blocks of a PEM bundle as a root set; null when it holds none (or cannot be read).
std::unique_ptr<platform::crypto::CertStore> pvPkiPemImportRootCaCertStore(const QString& caBundleFile);

} // namespace sr::online

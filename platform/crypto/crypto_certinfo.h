#pragma once
// What a certificate store needs of X.509 certificates and private keys: a certificate's names and SHA-1
// thumbprint, whether one certificate issued another, whether a private key belongs to a certificate, and a
// key in the two DER forms the TLS engine reads (RSA as PKCS#8, EC as SEC 1 without its public key).
// Nothing here throws.
#include "platform/crypto/crypto_der.h"

#include <string>

namespace sr::platform::crypto {

struct CertificateFacts {
    std::string Subject;    // one line, RFC 2253 form
    std::string Thumbprint; // SHA-1 of the DER, upper-case hexadecimal
    ByteVector SubjectName; // DER Name
    ByteVector IssuerName;  // DER Name
};
bool DescribeCertificate(const ByteVector& der, CertificateFacts& out);

// True when nameDer is a DER Name with at least one attribute and every attribute of it occurs in the
// certificate's issuer name. valid is false when nameDer is no such Name.
bool IssuerHasAttributes(const ByteVector& certificate, const ByteVector& nameDer, bool& valid);

// True when parent's subject is child's issuer and parent's key verifies child's signature.
bool CertificateIssuedBy(const ByteVector& child, const ByteVector& parent);

// True when the private key (PKCS#8, PKCS#1 or SEC 1 DER) is the key of the certificate.
bool PrivateKeyMatches(const ByteVector& privateKey, const ByteVector& certificate);

// The key as PKCS#8 PrivateKeyInfo (RSA) or SEC 1 ECPrivateKey with its named curve and no public key (EC).
// False for other kinds of key and for bytes that are no key.
bool ExportPrivateKey(const ByteVector& privateKey, ByteVector& out);

} // namespace sr::platform::crypto

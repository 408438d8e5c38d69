#pragma once
// Decoded keys (KeyInfo) from certificates and private keys, and ECDSA signatures between r || s and DER.
#include "tls/tls_bytes.h"
#include "tls/tls_collection.h"

#include <cstdint>
#include <string>

namespace sr::tls {

inline constexpr const char* kOidRsaEncryption = "1.2.840.113549.1.1.1";
inline constexpr const char* kOidRsaPss = "1.2.840.113549.1.1.10";
inline constexpr const char* kOidEcPublicKey = "1.2.840.10045.2.1";
inline constexpr const char* kOidSecp256r1 = "1.2.840.10045.3.1.7";
inline constexpr const char* kOidSecp384r1 = "1.3.132.0.34";
inline constexpr const char* kOidSecp521r1 = "1.3.132.0.35";

struct KeyInfo {
    std::string AlgorithmOid;
    Bytes KeyBlob;       // certificate: public key bytes (EC: uncompressed point); EC private key: the scalar
    int32_t KeyBits = 0; // RSA modulus bits
    Bytes Modulus;       // k = (KeyBits + 7) / 8 bytes
    Bytes PubExp;        // k bytes, zeros in front
    Bytes Prime1;        // h = (KeyBits + 15) / 16 bytes
    Bytes Prime2;
    Bytes Coefficient;
    Bytes PrivExp; // k bytes
    // Keys held by a key store. This system has none, so these stay 0; the fields keep the record's shape.
    int64_t StoreKeyHandle = 0;
    int64_t ProviderHandle = 0;
    int64_t UserKeyHandle = 0;
    int32_t KeySpec = 0;
};

// r || s (2 * partSize bytes) to DER Ecdsa-Sig-Value.
bool Asn1EncodeEcdsaSignature(Bytes& baRetVal, const Bytes& signature, int32_t partSize);
// DER to r || s; false for anything but the one DER encoding of two integers in [1, 2^(8 * partSize)):
// long or padded lengths, extra zeros, negative values and trailing bytes are all refused.
bool Asn1DecodeEcdsaSignature(Bytes& baRetVal, const Bytes& der, int32_t partSize);

// The subject public key of a DER certificate. Raises (source
// "Asn1DecodeCertificate.CertCreateCertificateContext") when the certificate does not parse; false when its
// RSA key cannot be taken apart.
bool Asn1DecodeCertificate(const Bytes& der, KeyInfo& uRetVal);

// This side's private key in one of its forms (by item count: 0 or 1 DER, 2 or more a key store). False when
// a DER key is of no known structure; raises for the failures of a PKCS#8 key that holds no RSA key and of
// store keys.
bool Asn1DecodePrivateKey(const TlsCollection& certificates, const TlsCollection& privateKey,
                          KeyInfo& uRetVal);

} // namespace sr::tls

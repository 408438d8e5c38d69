#pragma once
// DER decoding of X.509 certificates and private keys (PKCS#8 PrivateKeyInfo, PKCS#1 RSAPrivateKey, SEC 1
// ECPrivateKey). Every decoder checks the whole input and refuses trailing bytes. Any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sr::platform::crypto {

using ByteVector = std::vector<uint8_t>;

struct CertificateKey {
    std::string algorithmOid; // subjectPublicKeyInfo algorithm, dotted
    ByteVector publicKey;     // the subjectPublicKey bit string's bytes
    bool hasRsa = false;      // the RSA numbers below could be taken from the key
    ByteVector modulus;       // big-endian, no leading zero bytes
    ByteVector exponent;      // big-endian, no leading zero bytes
    int modulusBits = 0;
};

// False when the certificate does not parse; error then holds the library's text.
bool DecodeCertificateKey(const uint8_t* der, size_t size, CertificateKey& out, std::string& error);

struct Pkcs8Key {
    std::string algorithmOid; // privateKeyAlgorithm, dotted
    ByteVector privateKey;    // the privateKey octet string's content
};
bool DecodePkcs8(const uint8_t* der, size_t size, Pkcs8Key& out);

struct RsaPrivateKey {
    int bits = 0;
    ByteVector n, e, d, p, q, qInv; // big-endian, no leading zero bytes
};
bool DecodeRsaPrivateKey(const uint8_t* der, size_t size, RsaPrivateKey& out);

struct EcPrivateKey {
    std::string curveOid;  // the named curve of the key's parameters, dotted
    ByteVector privateKey; // the scalar, as wide as the curve's order
};
bool DecodeEcPrivateKey(const uint8_t* der, size_t size, EcPrivateKey& out);

} // namespace sr::platform::crypto

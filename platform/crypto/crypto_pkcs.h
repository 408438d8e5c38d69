#pragma once
// Key import material: CBC decryption with the block padding removed, and
// the reading of a PKCS#12 file (RFC 7292) into its certificates and the one private key it carries.
// Passwords go in as bytes and are never kept. Nothing here throws.
#include "platform/crypto/crypto_der.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sr::platform::crypto {

enum class CbcCipher { TripleDes, Aes };
enum class CbcResult { Ok, BadPadding, Failed };

// Decrypts in CBC mode and strips the block padding. BadPadding is how a wrong key shows; Failed means the
// library refused the key, IV or data size.
CbcResult CbcDecryptPadded(CbcCipher cipher, const uint8_t* key, size_t keySize, const uint8_t* iv,
                           size_t ivSize, const ByteVector& data, ByteVector& out);

// A PKCS#12 file's contents: every certificate, the one whose key the file holds first; the key in its
// DER form (PKCS#8 for RSA, SEC1 for EC). password null: the file is opened without one (which is not
// the same as an empty password). False with the library's text in error.
struct Pkcs12Contents {
    std::vector<ByteVector> Certificates;
    ByteVector PrivateKey;
};
bool ReadPkcs12(const ByteVector& file, const char* password, Pkcs12Contents& out, std::string& error);

// A new RSA-2048 key and a certificate for it signed by itself (SHA-256, a random serial, in force from an
// hour ago for ten years). name: attribute types (short names or dotted OIDs) and values, in order; the
// certificate's subject and issuer. The key comes out as PKCS#8 DER.
struct NameAttribute {
    std::string Type;
    std::string Value;
};
bool MakeSelfSignedCertificate(const std::vector<NameAttribute>& name, ByteVector& certificate,
                               ByteVector& pkcs8Key, std::string& error);

} // namespace sr::platform::crypto

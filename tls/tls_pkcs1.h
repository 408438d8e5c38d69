#pragma once
// RSA padding schemes of RFC 8017: EME-PKCS1-v1_5 (key transport), EMSA-PKCS1-v1_5 and EMSA-PSS (signatures),
// and the DER DigestInfo of a PKCS#1 v1.5 signature. The digest size hLen chooses the hash (20 SHA-1, 28
// SHA-224, 32 SHA-256, 48 SHA-384, 64 SHA-512).
#include "tls/tls_bytes.h"

#include <cstddef>
#include <cstdint>

namespace sr::tls {

// False when the message is longer than k - 11 bytes.
bool CryptoEmePkcs1Encode(Bytes& baRetVal, const Bytes& message, int32_t keyBits);
// False unless the encoding is 0x00 0x02, at least 8 non-zero padding bytes, 0x00 and the message (which
// may be empty).
bool CryptoEmePkcs1Decode(Bytes& baRetVal, const Bytes& encoded);
// The same check for a message of a known length, in constant time: all ones when the encoding is valid
// and its message (the last `length` bytes) has that length, else 0. For a caller that must not branch on
// the outcome (the RSA key exchange's secret).
uint32_t CryptoEmePkcs1CheckLength(const Bytes& encoded, size_t length);

// False when k is too short for the DigestInfo and the minimum padding.
bool CryptoEmsaPkcs1Encode(Bytes& baRetVal, const Bytes& message, int32_t keyBits, int32_t hLen);
bool CryptoEmsaPkcs1Decode(const Bytes& message, const Bytes& encoded, int32_t hLen);

// The k-byte encoding of RFC 8017 9.1.1 with emBits = keyBits - 1 (a leading zero byte when keyBits is one
// more than a multiple of 8). False when the key is too short for hLen + sLen + 2.
bool CryptoEmsaPssEncode(Bytes& baRetVal, const Bytes& message, int32_t keyBits, int32_t hLen, int32_t sLen);
// Unmasks the encoding in place; true when it verifies for the message.
bool CryptoEmsaPssDecode(const Bytes& message, Bytes& encoded, int32_t keyBits, int32_t hLen, int32_t sLen);

// DigestInfo prefix and digest; false for a digest of another size than the five above.
bool Asn1EncodePkcs1Signature(const Bytes& digest, Bytes& baRetVal);

} // namespace sr::tls

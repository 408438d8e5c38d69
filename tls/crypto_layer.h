#pragma once
// The engine's crypto primitive layer: one named wrapper per primitive, zero-based byte arrays in, outputs
// allocated at their exact size, true on success. The wrappers never raise; the callers turn a false into
// "Call failed (%1)" with the wrapper's name. Every size is checked here as well, so a wrong length gives
// false instead of an over-read. One thread at a time (the socket's).
#include "tls/tls_bytes.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace sr::tls {

// Makes the layer ready once per process; raises a TlsError (source "CryptoInit." and the failed step) when
// the library cannot be used. Later calls cost one check.
bool CryptoInit();

// Fills count bytes from the cryptographic random source (or from the test source, when one is set).
// Raises only when the system's generator fails.
void CryptoRandomBytes(uint8_t* destination, size_t count);

// Test seam: every random byte of the engine (hello randoms, ephemeral keys, IVs, padding, salts) comes from
// source while it is set, so that published handshake traces can be reproduced. An empty function restores
// the system source.
using CryptoRandomSource = std::function<void(uint8_t*, size_t)>;
void CryptoSetRandomSource(CryptoRandomSource source);

// Hashes of input[pos, pos + size); a negative size means to the end of the array.
bool CryptoHashSha1(Bytes& digest, const Bytes& input, int32_t pos = 0, int32_t size = -1);
bool CryptoHashSha224(Bytes& digest, const Bytes& input, int32_t pos = 0, int32_t size = -1);
bool CryptoHashSha256(Bytes& digest, const Bytes& input, int32_t pos = 0, int32_t size = -1);
bool CryptoHashSha384(Bytes& digest, const Bytes& input, int32_t pos = 0, int32_t size = -1);
bool CryptoHashSha512(Bytes& digest, const Bytes& input, int32_t pos = 0, int32_t size = -1);

bool CryptoHmacSha1(Bytes& mac, const Bytes& key, const Bytes& input, int32_t pos = 0, int32_t size = -1);
bool CryptoHmacSha256(Bytes& mac, const Bytes& key, const Bytes& input, int32_t pos = 0, int32_t size = -1);
bool CryptoHmacSha384(Bytes& mac, const Bytes& key, const Bytes& input, int32_t pos = 0, int32_t size = -1);

bool CryptoEcdhCurve25519MakeKey(Bytes& baPrivate, Bytes& baPublic);
bool CryptoEcdhCurve25519SharedSecret(Bytes& baRetVal, const Bytes& privateKey, const Bytes& publicKey);
bool CryptoEcdhSecp256r1MakeKey(Bytes& baPrivate, Bytes& baPublic);
bool CryptoEcdhSecp384r1MakeKey(Bytes& baPrivate, Bytes& baPublic);
bool CryptoEcdhSecp256r1SharedSecret(Bytes& baRetVal, const Bytes& privateKey, const Bytes& publicKey);
bool CryptoEcdhSecp384r1SharedSecret(Bytes& baRetVal, const Bytes& privateKey, const Bytes& publicKey);
bool CryptoEcdhSecp256r1UncompressKey(Bytes& baRetVal, const Bytes& compressed);
bool CryptoEcdhSecp384r1UncompressKey(Bytes& baRetVal, const Bytes& compressed);
bool CryptoEcdsaSecp256r1Sign(Bytes& baRetVal, const Bytes& privateKey, const Bytes& digest);
bool CryptoEcdsaSecp384r1Sign(Bytes& baRetVal, const Bytes& privateKey, const Bytes& digest);
bool CryptoEcdsaSecp256r1Verify(const Bytes& publicKey, const Bytes& digest, const Bytes& signature);
bool CryptoEcdsaSecp384r1Verify(const Bytes& publicKey, const Bytes& digest, const Bytes& signature);

// AEAD. Encryption works in place and writes the 16-byte tag right after the size bytes (the caller reserved
// the room); with a source, the first sourceSize of the size bytes are read from there instead (the buffer
// holds only room for them). Decryption takes the last 16 of the size bytes as the tag and works in place,
// or with out writes the plaintext to out at outPos and leaves the buffer as it was. aad may be the same
// array as buffer.
bool CryptoBulkChacha20Poly1305Encrypt(const Bytes& nonce, const Bytes& key, const Bytes& aad, int32_t aadPos,
                                       int32_t aadSize, Bytes& buffer, int32_t pos, int32_t size,
                                       const uint8_t* source = nullptr, int32_t sourceSize = 0);
bool CryptoBulkChacha20Poly1305Decrypt(const Bytes& nonce, const Bytes& key, const Bytes& aad, int32_t aadPos,
                                       int32_t aadSize, Bytes& buffer, int32_t pos, int32_t size,
                                       Bytes* out = nullptr, int32_t outPos = 0);
bool CryptoBulkAesGcmEncrypt(const Bytes& nonce, const Bytes& key, const Bytes& aad, int32_t aadPos,
                             int32_t aadSize, Bytes& buffer, int32_t pos, int32_t size,
                             const uint8_t* source = nullptr, int32_t sourceSize = 0);
bool CryptoBulkAesGcmDecrypt(const Bytes& nonce, const Bytes& key, const Bytes& aad, int32_t aadPos,
                             int32_t aadSize, Bytes& buffer, int32_t pos, int32_t size, Bytes* out = nullptr,
                             int32_t outPos = 0);
// AES-CBC in place over whole blocks, no padding.
bool CryptoBulkAesCbcEncrypt(const Bytes& iv, const Bytes& key, Bytes& buffer, int32_t pos, int32_t size);
bool CryptoBulkAesCbcDecrypt(const Bytes& iv, const Bytes& key, Bytes& buffer, int32_t pos, int32_t size);

// base^exponent mod modulus; exponent and modulus must have the base's length k, the result has k bytes.
bool CryptoRsaModExp(const Bytes& base, const Bytes& exponent, const Bytes& modulus, Bytes& baRetVal);
// base^d mod n by the Chinese remainder theorem; base, d and n of k bytes, p, q and qInv of ceil(k / 2)
// bytes.
bool CryptoRsaCrtModExp(const Bytes& base, const Bytes& privExp, const Bytes& modulus, const Bytes& prime1,
                        const Bytes& prime2, const Bytes& coefficient, Bytes& baRetVal);

// Equal length and bytes, compared in constant time (for MACs and Finished values).
bool CryptoConstantTimeEqual(const uint8_t* a, const uint8_t* b, size_t size);

} // namespace sr::tls

#pragma once
// Record ciphers, all in place. Any thread (each thread has its own cipher context).
#include <cstddef>
#include <cstdint>

namespace sr::platform::crypto {

enum class Aead { ChaCha20Poly1305, AesGcm };

inline constexpr size_t kAeadTagSize = 16;
inline constexpr size_t kAeadNonceSize = 12;

// Encrypts size bytes at data in place and writes the 16-byte tag to tag. AES-GCM picks AES-128 or AES-256 by
// keySize (16 or 32); ChaCha20-Poly1305 needs 32. aad may point into the same buffer as data (not
// overlapping).
bool AeadSeal(Aead cipher, const uint8_t* key, size_t keySize, const uint8_t* nonce, const uint8_t* aad,
              size_t aadSize, uint8_t* data, size_t size, uint8_t* tag);

// Decrypts size bytes in place and checks the tag; false when the tag does not verify (the buffer then holds
// unauthenticated bytes that the caller must not use).
bool AeadOpen(Aead cipher, const uint8_t* key, size_t keySize, const uint8_t* nonce, const uint8_t* aad,
              size_t aadSize, uint8_t* data, size_t size, const uint8_t* tag);

// AES-CBC over whole 16-byte blocks with no padding; key of 16 or 32 bytes.
bool AesCbc(bool encrypt, const uint8_t* key, size_t keySize, const uint8_t* iv, uint8_t* data, size_t size);

} // namespace sr::platform::crypto

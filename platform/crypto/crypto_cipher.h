#pragma once
// Record ciphers. Any thread (each thread has its own cipher context).
#include <cstddef>
#include <cstdint>

namespace sr::platform::crypto {

enum class Aead { ChaCha20Poly1305, AesGcm };

inline constexpr size_t kAeadTagSize = 16;
inline constexpr size_t kAeadNonceSize = 12;

// One stretch of an AEAD message: size bytes read at in and written at out (the same place for in place).
struct AeadPart {
    const uint8_t* in;
    uint8_t* out;
    size_t size;
};

// Encrypts the parts in order as one message and writes the 16-byte tag to tag. AES-GCM picks AES-128 or
// AES-256 by keySize (16 or 32); ChaCha20-Poly1305 needs 32. aad may point into the same buffer as the data
// (not overlapping). A thread that seals again under the same key keeps its key schedule.
bool AeadSeal(Aead cipher, const uint8_t* key, size_t keySize, const uint8_t* nonce, const uint8_t* aad,
              size_t aadSize, const AeadPart* parts, size_t count, uint8_t* tag);
// In place.
bool AeadSeal(Aead cipher, const uint8_t* key, size_t keySize, const uint8_t* nonce, const uint8_t* aad,
              size_t aadSize, uint8_t* data, size_t size, uint8_t* tag);

// Decrypts size bytes from in to out (in == out for in place) and checks the tag; false when the tag does
// not verify (out then holds unauthenticated bytes that the caller must not use).
bool AeadOpen(Aead cipher, const uint8_t* key, size_t keySize, const uint8_t* nonce, const uint8_t* aad,
              size_t aadSize, const uint8_t* in, uint8_t* out, size_t size, const uint8_t* tag);
// In place.
bool AeadOpen(Aead cipher, const uint8_t* key, size_t keySize, const uint8_t* nonce, const uint8_t* aad,
              size_t aadSize, uint8_t* data, size_t size, const uint8_t* tag);

// AES-CBC over whole 16-byte blocks with no padding; key of 16 or 32 bytes.
bool AesCbc(bool encrypt, const uint8_t* key, size_t keySize, const uint8_t* iv, uint8_t* data, size_t size);

} // namespace sr::platform::crypto

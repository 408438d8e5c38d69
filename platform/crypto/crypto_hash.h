#pragma once
// Message digests and constant-time comparison. The streaming calls share one context per thread, so a Start
// must be finished before the next Start on the same thread.
#include <cstddef>
#include <cstdint>

namespace sr::platform::crypto {

enum class Digest { Sha1, Sha224, Sha256, Sha384, Sha512 };

size_t DigestSize(Digest d);
size_t DigestBlockSize(Digest d);

bool HashStart(Digest d);
bool HashAdd(const uint8_t* data, size_t size);
// Writes DigestSize() bytes of the digest started last.
bool HashFinish(uint8_t* out);

bool HashOneShot(Digest d, const uint8_t* data, size_t size, uint8_t* out);

// RFC 2104 HMAC over the thread's shared context; a key longer than the block is hashed first.
bool Hmac(Digest d, const uint8_t* key, size_t keySize, const uint8_t* data, size_t size, uint8_t* out);

// PBKDF2 with HMAC (RFC 8018). False when the library refuses the parameters (iterations below 1).
bool Pbkdf2Hmac(Digest digest, const uint8_t* password, size_t passwordSize, const uint8_t* salt,
                size_t saltSize, int64_t iterations, uint8_t* out, size_t outSize);

// True when the two ranges hold the same bytes; the time taken does not depend on where they differ.
bool ConstantTimeEqual(const uint8_t* a, const uint8_t* b, size_t size);

} // namespace sr::platform::crypto

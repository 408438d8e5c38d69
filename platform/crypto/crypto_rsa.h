#pragma once
// Raw RSA operations over big-endian operands. Any thread.
#include <cstddef>
#include <cstdint>

namespace sr::platform::crypto {

// out = base^exponent mod modulus, all k bytes; false when base >= modulus or the modulus is zero.
bool RsaModExp(const uint8_t* base, const uint8_t* exponent, const uint8_t* modulus, size_t k, uint8_t* out);

// out = base^d mod n by the Chinese remainder theorem (constant time): base, d, n of k bytes; p, q and qInv
// of h bytes. False for a malformed key or when base >= n.
bool RsaCrtModExp(const uint8_t* base, const uint8_t* d, const uint8_t* n, const uint8_t* p, const uint8_t* q,
                  const uint8_t* qInv, size_t k, size_t h, uint8_t* out);

} // namespace sr::platform::crypto

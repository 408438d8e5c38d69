#pragma once
// Byte-array and text helpers shared by the signature, key and handshake code.
#include "tls/tls_bytes.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace sr::tls {

// Digest of the whole array chosen by size: 20 SHA-1, 28 SHA-224, 32 SHA-256, 48 SHA-384, 64 SHA-512. Raises
// "Invalid hash size (%1)" for any other size and "Call failed (%1)" when the primitive fails.
void pvArrayHash(int32_t size, const Bytes& data, Bytes& out);

// One byte per number, each modulo 256; an empty list leaves out untouched.
void pvArrayByte(Bytes& out, std::initializer_list<int> numbers);

// Adds one to the big-endian number in bytes 0 to index (wrapping to zero).
void pvArrayIncrement(Bytes& array, int32_t index);

// size 0 empties the array; size > 0 cuts or zero-extends it at its end first; a negative size keeps its
// length. Then the byte order is reversed.
void pvArrayReverse(Bytes& array, int32_t size);

// Bitwise OR of bytes [first, end); a negative end means the array's size. 0 means all zero.
int pvArrayOrBytes(const Bytes& array, int32_t first, int32_t end = -1);

bool pvArrayEqual(const Bytes& a, const Bytes& b);

// Letters, digits, "-" and "." only (true for an empty text).
bool pvTlsValidHostName(std::string_view name);

// Algorithm support: everything but secp521r1 (code 4); 0x1000 added to a bulk code asks about preference.
bool pvCryptoIsSupported(int32_t code);

} // namespace sr::tls

#pragma once
// Length-limited Huffman code construction for the compressor.
#include <cstdint>

namespace sr::zip {

// Fills lengths[0..n) with code lengths of at most maxBits for the frequencies freq[0..n).
// Unused symbols get length 0. At least two symbols always get a code, so that every code is
// complete (some decoders refuse an incomplete one); the caller passes n >= 2.
void buildCodeLengths(const std::uint32_t* freq, int n, int maxBits, std::uint8_t* lengths);

// Canonical codes for the lengths, bit-reversed for a least-significant-bit-first writer.
void buildCodes(const std::uint8_t* lengths, int n, std::uint16_t* codes);

} // namespace sr::zip

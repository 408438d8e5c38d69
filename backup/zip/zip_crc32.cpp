/*
 * Builds four lookup tables once, on first use, then folds input into a running checksum a word at
 * a time and finishes the last bytes singly, so a buffer fed in pieces gives the same result as
 * one fed whole.
 */
#include "backup/zip/zip_crc32.h"

#include <array>
#include <cstring>

namespace sr::zip {

namespace {

struct CrcTables {
    std::array<std::uint32_t, 1024> t{};
    CrcTables() {
        for (std::uint32_t k = 0; k < 256; ++k) {
            std::uint32_t value = 0;
            std::uint32_t byte = k;
            for (int i = 0; i < 8; ++i) {
                value = ((byte ^ value) & 1u) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
                byte >>= 1;
            }
            t[k] = value;
        }
        // Each further table is the one before advanced by eight zero bits.
        for (int table = 1; table < 4; ++table) {
            for (std::uint32_t k = 0; k < 256; ++k) {
                const std::uint32_t v = t[(table - 1) * 256 + k];
                t[table * 256 + k] = (v >> 8) ^ t[v & 255u];
            }
        }
    }
};

} // namespace

const std::uint32_t* crc32Tables() {
    static const CrcTables tables;
    return tables.t.data();
}

std::uint32_t crc32Advance(std::uint32_t crc, const std::uint8_t* p, std::size_t len) {
    const std::uint32_t* t = crc32Tables();
    const std::uint32_t* t1 = t + 256;
    const std::uint32_t* t2 = t + 512;
    const std::uint32_t* t3 = t + 768;
    while (len >= 4) {
        std::uint32_t word;
        std::memcpy(&word, p, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        word = __builtin_bswap32(word);
#endif
        crc ^= word;
        // The earliest byte in memory sits in the low bits and has three more bytes after it, so
        // it needs the table advanced furthest, t3; the last byte uses the plain table. This is
        // why a big-endian word must be swapped first.
        crc = t3[crc & 255u] ^ t2[(crc >> 8) & 255u] ^ t1[(crc >> 16) & 255u] ^ t[crc >> 24];
        p += 4;
        len -= 4;
    }
    while (len--)
        crc = t[(crc ^ *p++) & 255u] ^ (crc >> 8);
    return crc;
}

} // namespace sr::zip

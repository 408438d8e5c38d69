#pragma once
// CRC-32 of the ZIP format (reflected polynomial 0xEDB88320), four bytes per step with four tables.
// Any thread: the tables are built once and read-only afterwards.
#include <cstddef>
#include <cstdint>

namespace sr::zip {

// The four 256-entry tables, built on first use.
const std::uint32_t* crc32Tables();

// Advances a running CRC over len bytes. The caller applies the start value 0xFFFFFFFF and the final
// complement itself, as the archive format wants.
std::uint32_t crc32Advance(std::uint32_t running, const std::uint8_t* data, std::size_t len);

// CRC-32 of a whole buffer (start value and complement applied).
inline std::uint32_t crc32Of(const std::uint8_t* data, std::size_t len) {
    return ~crc32Advance(0xFFFFFFFFu, data, len);
}

} // namespace sr::zip

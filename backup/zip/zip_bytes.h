/*
 * Reads and builds integers one byte at a time, so neither the host's byte order nor the pointer's
 * alignment matters; the readers check no bounds, so the caller must have 2, 4 or 8 bytes ready.
 */
#pragma once
// Little-endian record fields.
#include <cstdint>
#include <string_view>
#include <vector>

namespace sr::zip {

inline std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t le64(const std::uint8_t* p) {
    return le32(p) | (static_cast<std::uint64_t>(le32(p + 4)) << 32);
}

struct RecordWriter {
    std::vector<std::uint8_t> bytes;
    // Bits above the low 16 are dropped without notice: 0x12345 goes out as the bytes 45 23.
    void u16(std::uint32_t v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(v & 0xFFFFu);
        u16(v >> 16);
    }
    void u64(std::uint64_t v) {
        u32(static_cast<std::uint32_t>(v));
        u32(static_cast<std::uint32_t>(v >> 32));
    }
    void raw(std::string_view s) { bytes.insert(bytes.end(), s.begin(), s.end()); }
    void raw(const std::vector<std::uint8_t>& v) { bytes.insert(bytes.end(), v.begin(), v.end()); }
};

} // namespace sr::zip

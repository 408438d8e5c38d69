/*
 * Turns a file name argument into a byte string: null gives an empty one, 8-bit text is copied
 * unchecked, and UTF-16 is re-encoded as UTF-8 up to its zero terminator.
 */
#include "platform/audio/path_text.h"

#include <cstdint>

namespace sr::audioplat {

std::string fileNameArgument(const void* file, bool unicode) {
    if (!file)
        return {};
    if (!unicode)
        return std::string(static_cast<const char*>(file));
    const auto* p = static_cast<const char16_t*>(file);
    std::string out;
    for (std::size_t i = 0; p[i]; ++i) {
        std::uint32_t c = p[i];
        // Looking one unit ahead stays in bounds: p[i] is not zero, so p[i + 1] is at worst the
        // terminator.
        if (c >= 0xD800 && c < 0xDC00 && p[i + 1] >= 0xDC00 && p[i + 1] < 0xE000) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written below as F0 9F 98 80.
            c = 0x10000 + ((c - 0xD800) << 10) + (std::uint32_t(p[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD; // a lone surrogate
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace sr::audioplat

/*
 * Converts text between UTF-8 and Windows-1252 and cuts it to a byte limit. SequenceLength is the
 * strict decoder by which validation, the conversion to Windows-1252 and the cut for that encoding
 * step through the text. The table kHigh serves both directions: indexed to decode, searched to
 * encode. The cuts return views into the caller's text, which must outlive them.
 */
#include "platform/ini/text_encoding.h"

#include <cstdint>

namespace sr::ini {
namespace {

// Code points of 0x80..0x9F in Windows-1252 (undefined bytes keep their own value).
constexpr char32_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Length of the valid UTF-8 sequence at `i`, 0 when invalid.
std::size_t SequenceLength(std::string_view s, std::size_t i, char32_t* cpOut = nullptr) {
    const auto b0 = static_cast<std::uint8_t>(s[i]);
    if (b0 < 0x80) {
        if (cpOut)
            *cpOut = b0;
        return 1;
    }
    std::size_t len;
    char32_t cp;
    char32_t min;
    // The lead byte's high bits give the length, its low bits the start of the code point, and min
    // is the smallest value that needs this length. E2 82 AC starts with 2, becomes 0x82 after the
    // second byte and 0x20AC after the third.
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // Tested before the loop, which would otherwise read past the end of a truncated sequence.
    if (i + len > s.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<std::uint8_t>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Refuses overlong forms, values beyond Unicode and surrogates. C0 80 decodes to 0, below the
    // minimum of 0x80 for two bytes.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    if (cpOut)
        *cpOut = cp;
    return len;
}

} // namespace

// Does no checking of its own: a surrogate passed in comes out as three bytes that IsValidUtf8
// refuses. 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t n = SequenceLength(bytes, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        // Below 0x80 and from 0xA0 up a byte equals its code point; only the 32 values between
        // need the table. Byte 0x80 becomes U+20AC.
        if (b < 0x80)
            out += c;
        else if (b < 0xA0)
            AppendUtf8(out, kHigh[b - 0x80]);
        else
            AppendUtf8(out, b);
    }
    return out;
}

bool Utf8ToWindows1252(std::string_view text, std::string& out) {
    // `text` must not be a view into `out`, which is emptied before the text is read.
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        std::size_t n = SequenceLength(text, i, &cp);
        if (n == 0)
            return false;
        i += n;
        // U+0080 to U+009F are left to the table search, because most of those byte values stand
        // for other characters: U+0081 is found there, U+0080 is not and fails.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        bool found = false;
        for (int k = 0; k < 32; ++k) {
            if (kHigh[k] == cp) {
                out += static_cast<char>(0x80 + k);
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

std::string_view CutUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    // text[end] is the first byte left out. Cutting "aé" (61 C3 A9) to 2 finds A9 there, steps
    // back to C3 and returns "a".
    std::size_t end = maxBytes;
    // Step back over continuation bytes to the start of the sequence that would be split.
    while (end > 0 && (static_cast<std::uint8_t>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

std::string_view CutEncoded(std::string_view text, std::size_t maxBytes, TextEncoding encoding) {
    if (encoding == TextEncoding::Utf8)
        return CutUtf8(text, maxBytes);
    // Windows-1252: one byte per character.
    std::size_t i = 0;
    std::size_t count = 0;
    while (i < text.size() && count < maxBytes) {
        std::size_t n = SequenceLength(text, i);
        // An invalid byte counts as one character, which also keeps the loop moving.
        i += n == 0 ? 1 : n;
        ++count;
    }
    return text.substr(0, i);
}

} // namespace sr::ini

/*
 * Converts text between UTF-8 and single-byte code pages one code point at a time, and lowers
 * letters for comparison. kindOf reduces a code page number to three cases. The single-byte cases
 * decode through byteToChar and its tables, and charToByte searches that same mapping backwards,
 * so the two directions agree. nextChar consumes at least one byte per call, even on malformed
 * input, which is what lets the conversion loops end. Nothing here keeps state between calls.
 */
#include "backup/zip/zip_text.h"

namespace sr::zip {

namespace {

// Indexed by the byte minus 0x80. The order of the entries matters in both directions, since
// charToByte returns the index of a match plus 0x80.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// 0x80 to 0x9F of Windows-1252; the five unassigned bytes map to the control characters of the same value.
constexpr char16_t kCp1252Low[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

enum class Cp { Utf8, Oem437, Win1252 };

Cp kindOf(std::int32_t cp) {
    // The value 3 is taken as UTF-8 as well; kCpOem, kCp437 and unknown numbers fall through to
    // 437.
    if (cp == kCpUtf8 || cp == kCpAcp || cp == 3)
        return Cp::Utf8;
    if (cp == kCp1252)
        return Cp::Win1252;
    return Cp::Oem437;
}

// For the single-byte pages only; both conversions deal with Cp::Utf8 before they get here.
char32_t byteToChar(unsigned char b, Cp cp) {
    if (b < 0x80)
        return b;
    if (cp == Cp::Oem437)
        return kCp437High[b - 0x80];
    // From 0xA0 up, Windows-1252 bytes equal their code points, so only 0x80 to 0x9F need a table.
    if (b < 0xA0)
        return kCp1252Low[b - 0x80];
    return b;
}

int charToByte(char32_t c, Cp cp) {
    if (c < 0x80)
        return static_cast<int>(c);
    // A linear search over the upper half, at most 128 steps. In 437, U+00FC is the second entry
    // and so gives 0x81.
    for (int i = 0; i < 128; ++i) {
        const char32_t mapped = byteToChar(static_cast<unsigned char>(0x80 + i), cp);
        if (mapped == c)
            return 0x80 + i;
    }
    return '?';
}

} // namespace

// The caller must make sure that pos is less than s.size(), because the first byte is read
// unchecked.
char32_t nextChar(std::string_view s, std::size_t& pos) {
    const unsigned char b0 = static_cast<unsigned char>(s[pos++]);
    if (b0 < 0x80)
        return b0;
    int extra;
    char32_t c;
    // The smallest code point that needs this many bytes; a lower result means the sequence was
    // longer than allowed.
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        c = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        c = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        c = b0 & 0x07;
        min = 0x10000;
    } else {
        // A continuation byte without a lead, or a byte from 0xF8 up: one byte is consumed for one
        // U+FFFD.
        return 0xFFFD;
    }
    for (int i = 0; i < extra; ++i) {
        // The byte that breaks the sequence is not consumed, so decoding resumes with it: E2 41
        // gives U+FFFD and then "A".
        if (pos >= s.size() || (static_cast<unsigned char>(s[pos]) & 0xC0) != 0x80)
            return 0xFFFD;
        c = (c << 6) | (static_cast<unsigned char>(s[pos++]) & 0x3F);
    }
    // Overlong forms, surrogates and values above U+10FFFF are refused after the whole sequence is
    // consumed: C0 80 decodes to 0, below the minimum 0x80, and gives one U+FFFD.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0xFFFD;
    return c;
}

// Does not check the range; the callers here pass values that come from nextChar, the tables or
// lowerChar. U+20AC takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string toCodePage(std::string_view text, std::int32_t codePage) {
    const Cp cp = kindOf(codePage);
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = nextChar(text, pos);
        // UTF-8 output is decoded and encoded again, not copied, so malformed input bytes become
        // U+FFFD here too.
        if (cp == Cp::Utf8)
            appendUtf8(out, c);
        else
            out.push_back(static_cast<char>(charToByte(c, cp)));
    }
    return out;
}

std::string fromCodePage(std::string_view bytes, std::int32_t codePage) {
    const Cp cp = kindOf(codePage);
    std::string out;
    out.reserve(bytes.size());
    if (cp == Cp::Utf8) {
        std::size_t pos = 0;
        while (pos < bytes.size())
            appendUtf8(out, nextChar(bytes, pos));
        return out;
    }
    for (char ch : bytes)
        appendUtf8(out, byteToChar(static_cast<unsigned char>(ch), cp));
    return out;
}

char32_t lowerChar(char32_t c) {
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c < 0xC0)
        return c;
    // 0xD7 is the multiplication sign, and 0xDF, the sharp s, lies just beyond the range; neither
    // has a lower case 32 places up.
    if (c <= 0xDE && c != 0xD7)
        return c + 32;
    // The excluded characters do not follow the pattern of neighbouring pairs; 0x178 is handled
    // below and the others stay as they are.
    if (c >= 0x100 && c <= 0x17F && c != 0x178 && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
        c != 0x17F) {
        // Capitals are odd in these two ranges and even in the rest: 0x139 becomes 0x13A, but
        // 0x100 becomes 0x101.
        const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddPairs)
            return (c & 1) ? c + 1 : c;
        return (c & 1) ? c : c + 1;
    }
    if (c == 0x178)
        return 0xFF;
    // 0x3A2 is an unassigned gap among the Greek capitals.
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return c + 32;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    // These Cyrillic capitals lie 80 places before their small letters: 0x401 becomes 0x451.
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    return c;
}

std::string lowerText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size())
        appendUtf8(out, lowerChar(nextChar(text, pos)));
    return out;
}

} // namespace sr::zip

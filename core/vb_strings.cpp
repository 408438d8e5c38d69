/*
 * These functions cut, search and change UTF-8 texts by character position. Those that count
 * characters first decode the text to one code per character with ToU32, work with 0-based indexes
 * there, and encode the result again with FromU32, so a position never falls inside a multi-byte
 * character. Split, Join and the trims work on the bytes directly, and the case functions go
 * through QString. Nothing is shared between calls.
 */
#include "core/vb_strings.h"
#include "core/text_replace.h"
#include "platform/ini/text_encoding.h"

#include <QString>
#include <algorithm>

namespace sr {

// The lead byte gives the sequence length, and each continuation byte adds six bits: C3 A9 starts
// as 3, then (3 << 6) | 0x29 gives 0xE9. A length of 0 marks a byte that cannot start a character.
std::u32string ToU32(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        std::size_t len = b0 < 0x80             ? 1
                          : (b0 & 0xE0) == 0xC0 ? 2
                          : (b0 & 0xF0) == 0xE0 ? 3
                          : (b0 & 0xF8) == 0xF0 ? 4
                                                : 0;
        char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
        bool ok = len > 0 && i + len <= s.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            ok = (b & 0xC0) == 0x80;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Only the lead byte is used up here, so the bytes after it are decoded afresh: C3 41
        // gives 0xDCC3 and then "A".
        if (!ok) {
            // Keep the stray byte as a private-use code so that FromU32 gives it back unchanged.
            out += static_cast<char32_t>(0xDC00 + b0);
            ++i;
            continue;
        }
        out += cp;
        i += len;
    }
    return out;
}

std::string FromU32(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) {
        // A stray byte is at least 0x80, so ToU32 puts it in exactly this range; both ends must
        // change together.
        if (cp >= 0xDC80 && cp <= 0xDCFF) {
            out += static_cast<char>(cp - 0xDC00);
        } else {
            ini::AppendUtf8(out, cp);
        }
    }
    return out;
}

std::int32_t Len(std::string_view text) {
    return static_cast<std::int32_t>(ToU32(text).size());
}

std::string Left(std::string_view text, std::int32_t length) {
    std::u32string u = ToU32(text);
    return FromU32(std::u32string_view(u).substr(0, static_cast<std::size_t>(std::max(0, length))));
}

std::string Right(std::string_view text, std::int32_t length) {
    std::u32string u = ToU32(text);
    // The cap at the text's size keeps u.size() - n from wrapping below zero; a negative length
    // counts as 0.
    std::size_t n = std::min(u.size(), static_cast<std::size_t>(std::max(0, length)));
    return FromU32(std::u32string_view(u).substr(u.size() - n));
}

std::string Mid(std::string_view text, std::int32_t start, std::int32_t length) {
    std::u32string u = ToU32(text);
    std::size_t from = static_cast<std::size_t>(std::max(1, start) - 1);
    // substr throws when it starts beyond the end, so such a start returns early. Mid("abcdef", 3,
    // 2) has from = 2 and gives "cd".
    if (from >= u.size())
        return {};
    std::size_t count = length < 0 ? std::u32string::npos : static_cast<std::size_t>(length);
    return FromU32(std::u32string_view(u).substr(from, count));
}

std::int32_t InStr(std::int32_t start, std::string_view text, std::string_view find) {
    std::u32string u = ToU32(text), f = ToU32(find);
    std::size_t from = static_cast<std::size_t>(std::max(1, start) - 1);
    // A start just behind the last character is still allowed: in "abc", an empty find from 4
    // gives 4, from 5 gives 0.
    if (from > u.size())
        return 0;
    if (f.empty())
        return static_cast<std::int32_t>(from + 1);
    std::size_t at = u.find(f, from);
    return at == std::u32string::npos ? 0 : static_cast<std::int32_t>(at + 1);
}

std::int32_t InStrRev(std::string_view text, std::string_view find) {
    std::u32string u = ToU32(text), f = ToU32(find);
    if (f.empty())
        return static_cast<std::int32_t>(u.size());
    std::size_t at = u.rfind(f);
    return at == std::u32string::npos ? 0 : static_cast<std::int32_t>(at + 1);
}

std::string Replace(std::string_view text, std::string_view find, std::string_view with) {
    return ReplaceText(text, find, with);
}

// Gives one part more than there are delimiters, empty ones included: "a,,b" becomes "a", "", "b",
// and an empty text becomes one empty part. An empty delimiter would match everywhere without
// moving on, so it returns the whole text.
std::vector<std::string> Split(std::string_view text, std::string_view delimiter) {
    std::vector<std::string> parts;
    if (delimiter.empty()) {
        parts.emplace_back(text);
        return parts;
    }
    std::size_t pos = 0;
    for (std::size_t at; (at = text.find(delimiter, pos)) != std::string_view::npos;
         pos = at + delimiter.size())
        parts.emplace_back(text.substr(pos, at - pos));
    parts.emplace_back(text.substr(pos));
    return parts;
}

std::string Join(const std::vector<std::string>& parts, std::string_view delimiter) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out.append(delimiter);
        out.append(parts[i]);
    }
    return out;
}

std::string LTrim(std::string_view text) {
    std::size_t b = text.find_first_not_of(' ');
    return b == std::string_view::npos ? std::string() : std::string(text.substr(b));
}

std::string RTrim(std::string_view text) {
    std::size_t e = text.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string() : std::string(text.substr(0, e + 1));
}

std::string Trim(std::string_view text) {
    return LTrim(RTrim(text));
}

// The result can be longer than the text, since Unicode maps "ß" to "SS".
std::string UCase(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUpper().toStdString();
}

std::string LCase(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower().toStdString();
}

} // namespace sr

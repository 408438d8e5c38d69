#pragma once
// Text conversions of the ZIP component: UTF-8 (our text type) to and from the code pages that archive
// names and comments use, and case-blind comparison. Any thread.
#include <cstdint>
#include <string>
#include <string_view>

namespace sr::zip {

inline constexpr std::int32_t kCpAcp = 0; // the ANSI code page: UTF-8 here
inline constexpr std::int32_t kCpOem = 1; // the OEM code page: 437, as the ZIP format's default
inline constexpr std::int32_t kCp437 = 437;
inline constexpr std::int32_t kCp1252 = 1252;
inline constexpr std::int32_t kCpUtf8 = 65001;

// Text (UTF-8) to bytes in the code page. Characters the code page cannot hold become "?".
// Unknown code pages are treated as 437.
std::string toCodePage(std::string_view text, std::int32_t codePage);
// Bytes in the code page to text (UTF-8). Invalid UTF-8 sequences become U+FFFD.
std::string fromCodePage(std::string_view bytes, std::int32_t codePage);

// Lower case of a text for case-blind comparisons (ASCII, Latin, Greek and Cyrillic letters).
std::string lowerText(std::string_view text);
char32_t lowerChar(char32_t c);

// Decodes one UTF-8 character at pos (advancing pos); invalid bytes give U+FFFD.
char32_t nextChar(std::string_view s, std::size_t& pos);
void appendUtf8(std::string& out, char32_t c);

} // namespace sr::zip

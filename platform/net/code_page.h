#pragma once
// Conversion between UTF-16 text and bytes in a Windows code page (65001 UTF-8, 1252, 437, 1200 ...),
// with the system converter's behaviour: malformed input decodes to U+FFFD, characters the code page
// cannot hold encode as "?".
#include <cstdint>
#include <string>
#include <vector>

namespace sr::net {

inline constexpr int kCodePageUtf8 = 65001;

// Decodes bytes of the code page. False when the code page is not known (out is then empty).
bool MultiByteToWideChar(int codePage, const std::uint8_t* bytes, std::size_t count, std::u16string& out);
// Encodes text into the code page. False when the code page is not known (out is then empty).
bool WideCharToMultiByte(int codePage, const char16_t* text, std::size_t count,
                         std::vector<std::uint8_t>& out);

// The converter's name for a Windows code page number (empty when there is none).
std::string CodePageName(int codePage);

} // namespace sr::net

namespace sr::net {
// How many leading bytes hold only complete characters: for UTF-8 a character whose last bytes have not
// arrived yet is left out (at most three bytes at the end); other code pages count every byte.
std::size_t CompletePrefixLength(int codePage, const std::uint8_t* bytes, std::size_t count);
} // namespace sr::net

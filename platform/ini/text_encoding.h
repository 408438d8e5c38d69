#pragma once
// Text encodings of the data files: UTF-8, and Windows-1252 for files made on Windows whose bytes are
// not valid UTF-8. Pure functions, any thread.
#include <cstddef>
#include <string>
#include <string_view>

namespace sr::ini {

enum class TextEncoding { Utf8, Windows1252 };

bool IsValidUtf8(std::string_view bytes);

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t cp);

// Every byte maps to one code point; the five bytes that Windows-1252 leaves undefined map to the C1
// controls of the same value, so that the round trip is lossless.
std::string Windows1252ToUtf8(std::string_view bytes);

// False (and `out` incomplete) when the text holds a character that Windows-1252 cannot hold.
bool Utf8ToWindows1252(std::string_view text, std::string& out);

// The longest prefix of `text` of at most `maxBytes` bytes that does not split a UTF-8 sequence.
std::string_view CutUtf8(std::string_view text, std::size_t maxBytes);

// The longest prefix of the UTF-8 `text` whose form in `encoding` fits in `maxBytes`, never splitting
// a character.
std::string_view CutEncoded(std::string_view text, std::size_t maxBytes, TextEncoding encoding);

} // namespace sr::ini

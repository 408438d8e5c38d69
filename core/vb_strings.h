#pragma once
// The classic string functions on UTF-8 texts, counting characters (code points) from 1 where the
// classic ones do, so that code translates literally. Invalid UTF-8 bytes count as one character each.
//
// Thread contract: any thread (pure functions).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sr {

std::u32string ToU32(std::string_view utf8);
std::string FromU32(std::u32string_view text);

std::int32_t Len(std::string_view text);
std::string Left(std::string_view text, std::int32_t length);
std::string Right(std::string_view text, std::int32_t length);
// From character `start` (1-based) on, at most `length` characters (-1: to the end).
std::string Mid(std::string_view text, std::int32_t start, std::int32_t length = -1);
// Position (1-based) of `find` at or after `start`, 0 when absent; an empty `find` gives `start`.
std::int32_t InStr(std::int32_t start, std::string_view text, std::string_view find);
inline std::int32_t InStr(std::string_view text, std::string_view find) {
    return InStr(1, text, find);
}
// Position of the last occurrence, 0 when absent.
std::int32_t InStrRev(std::string_view text, std::string_view find);
std::string Replace(std::string_view text, std::string_view find, std::string_view with);
std::vector<std::string> Split(std::string_view text, std::string_view delimiter);
std::string Join(const std::vector<std::string>& parts, std::string_view delimiter);
// Blanks (U+0020) only, as the classic functions.
std::string Trim(std::string_view text);
std::string LTrim(std::string_view text);
std::string RTrim(std::string_view text);
// The system's case mappings (Unicode).
std::string UCase(std::string_view text);
std::string LCase(std::string_view text);

} // namespace sr

#pragma once
// Small text, number and colour helpers used all over the program. Texts are UTF-8.
//
// Thread contract: any thread for the pure helpers; BytesToUnits reads LanguageIni (user-interface
// thread).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sr {

std::string Ampersand(std::string_view text); // every "&" doubled
std::string br2chr13(std::string_view text);  // every "<br>" to CR LF
std::string br2space(std::string_view text);  // every "<br>" to one blank
std::string CannotBeEmpty(std::string_view text, std::string_view defaultText);
std::string ReturnNumbers(std::string_view text);  // only the digits 0 to 9, in order
std::string ReturnNonAlpha(std::string_view text); // the same result
// Form-urlencoded: letters, digits and "-._~" stay, every other byte of the UTF-8 form becomes %XX.
std::string EncodeAmpersands(std::string_view value);

// The size in 1024-based units with a unit name from the language text "SizeUnits" (fallback
// "bytes,KB,MB,GB,TB"): below 1024 the plain number and "bytes", above it `decimals` decimals. A size of
// 2^50 and more uses the sixth name, or the last name of a shorter list (scaled to that unit). A
// non-numeric size text gives "".
std::string BytesToUnits(double size, std::uint8_t decimals);
std::string BytesToUnits(std::string_view sizeText, std::uint8_t decimals);
// The same with an explicit unit list (comma-separated), for callers that hold it.
std::string BytesToUnitsWith(double size, std::uint8_t decimals, std::string_view unitList);

// b times the largest integer not above a / b; b = 0 (or a result beyond 32 bits) is reported
// ("GetMultipleOf (core/text_utils.cpp)") and gives 0.
std::int32_t GetMultipleOf(std::int32_t a, std::int32_t b);
// Two upper-case hex digits; outside 0 to 255 the error is reported ("Hex2Digits (core/text_utils.cpp)") and
// "" returned.
std::string Hex2Digits(std::int16_t n);
// Six upper-case hex digits in the order red, green, blue of a colour with red in the low byte.
std::string ColorToHex(std::int32_t color);
// The value of one hex digit (either case), -1 for any other character.
int HexDigitValue(char c);
// ASCII letters compared without regard to case, every other byte as it is (section, key and file names).
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// Appends `value` to a dynamic array whose empty element 0 marks it fresh (see AddToArray's rules).
void AddToArray(const std::string& value, std::vector<std::string>& array, bool unique);
bool in_array(const std::string& value, const std::vector<std::string>& array);

} // namespace sr

#pragma once
// Accent folding of the 53 accented Latin letters of the fixed table, and the accent-blind sort of
// texts (the settings-file sort).
//
// Thread contract: any thread; QuickSort and NoAccents report failures through ErrorTrap.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sr {

// The plain letter of an accented letter of the table, or the letter itself.
char32_t FoldAccent(char32_t c);

// Failures are reported ("NoAccents (core/accents.cpp)").
std::string NoAccents(std::string_view text);
// The same folding; a failure returns what was folded so far, without a report.
std::string SansAccents(std::string_view text);

// The sort key: the text in lower case, then folded.
std::u16string SortKey(std::string_view text);

// Sorts elements lo to hi in place by SortKey (code unit by code unit); hi 0 means the whole array.
// Not stable. An empty array is an error (reported, "QuickSort (core/accents.cpp)").
void QuickSort(std::vector<std::string>& items, std::int32_t lo = 0, std::int32_t hi = 0);

} // namespace sr

#pragma once
#include <string_view>

namespace sr {
inline constexpr const char* kProgramName = "Stingrack";
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionRevision = 0;

// Compares two version-digit texts as numbers ("1000" is above "999"): negative, 0 or positive. Leading
// zeros do not count; an empty text is 0.
int CompareVersionDigits(std::string_view a, std::string_view b);
} // namespace sr

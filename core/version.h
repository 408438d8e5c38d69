#pragma once
namespace sr {
inline constexpr const char* kProgramName = "Stingrack";
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionRevision = 0;
} // namespace sr

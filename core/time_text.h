#pragma once
// The short text of a jingle's duration: seconds and tenths below a minute ("42.7"), minutes,
// two-digit seconds and tenths above ("62:05.3"), framed by the user's duration prefix and suffix.
//
// Thread contract: user-interface thread (reads the duration prefix and suffix hooks; reports through
// ErrorTrap with "seconds2msd (core/time_text.cpp)").
#include <string>

namespace sr {

// A text value: "" gives ""; "," is read as the decimal separator; other non-numbers are reported
// and give "".
std::string seconds2msd(const std::string& value);
std::string seconds2msd(const char* value);
std::string seconds2msd(double value);

// The text without prefix and suffix (raises VbError instead of reporting).
std::string DurationText(double totalSeconds);

} // namespace sr

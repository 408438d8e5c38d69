#pragma once
// Turns any typed text into one valid file or folder name: trimmed, characters the file system does
// not take replaced, no trailing dots or blanks, a bounded length, no reserved device name, and a
// default when nothing is left. The character rules are those of Windows file names (the names must
// survive a backup restored there); the result also fits Linux's 255-byte name limit.
//
// Thread contract: any thread; failures are reported through ErrorTrap
// ("ValidFileName (core/valid_file_name.cpp)") and give "".
#include <string>

namespace sr {

// Whether a character may stand in a long name, or (shortName) in an 8.3 name.
bool IsFileNameChar(char32_t c, bool shortName);

// `ExtensionKept` is set to true when the extension was kept and never set to false.
std::string ValidFileName(const std::string& RawName, const std::string& ReplacementChar,
                          const std::string& DefaultName, bool ShortName, bool KeepExtension,
                          bool& ExtensionKept);

} // namespace sr

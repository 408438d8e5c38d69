#pragma once
// Path texts. Stored paths use "/", paths read from files may use "\" as well: every routine here
// accepts both as separators. A path is absolute when it starts with "/", holds ":\" or ":/" at
// characters 2 and 3 (a drive path), or starts with "\\" (a network path). Comparisons are exact.
//
// Thread contract: any thread (they read the program folder only).
#include <string>
#include <string_view>

namespace sr {

bool IsPathSeparator(char c);
bool IsAbsolutePath(std::string_view path);

// The path with "/" appended, unchanged when it already ends with a separator ("" stays "").
std::string RPP(std::string_view path);
// A relative path joined to the program folder (its "\" turned into "/"); an absolute one unchanged;
// "" gives the program folder with "/".
std::string GetFullPath(std::string_view path);
// The rest after the program folder and a separator when the path starts with them; else unchanged.
std::string GetRelPath(std::string_view path);
// Up to and including the last separator; "" when there is none.
std::string GetPath(std::string_view path);
// After the last separator; the whole text when there is none.
std::string GetFileName(std::string_view path);
std::string NameFromPath(std::string_view path);
// After the last dot anywhere in the text (also in a folder name); "" when there is no dot.
std::string GetFileExt(std::string_view path);
std::string GetExtension(std::string_view text);
// A button reference without a dot is a playlist identifier, not a file name.
bool IsPlaylist(std::string_view reference);

} // namespace sr

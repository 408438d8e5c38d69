#pragma once
// Small path-text rules of the settings: which stored folders are absolute and how a folder's final
// separator is removed. Stored paths may use "/" or "\".
#include <string>

namespace sr::config {

// Absolute: starts with "/", or holds ":\" (a drive path) or "\\" (a network path).
bool isAbsolutePath(const std::string& path);
// The path without one final separator.
std::string withoutTrailingSeparator(const std::string& path);

} // namespace sr::config

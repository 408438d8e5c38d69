#pragma once
// Small path-text rules of the settings: which stored folders are absolute and how a separator is
// added to or removed from a folder's end. Stored paths may use "/" or "\".
#include <string>

namespace sr::config {

// Absolute: starts with "/", or holds ":\" (a drive path) or "\\" (a network path).
bool isAbsolutePath(const std::string& path);
// The path with one separator at its end ("/" unless it already ends with "/" or "\").
std::string withTrailingSeparator(const std::string& path);
// The path without one final separator.
std::string withoutTrailingSeparator(const std::string& path);

} // namespace sr::config

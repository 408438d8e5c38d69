#pragma once
// What the build says of itself: its version's label and type, its site and whether it is released.
// UI thread only.
#include <string>

namespace sr::startup {

// Build constants: " PR" marks a pre-release, " BT" a beta, empty a release.
inline constexpr const char* kVersionSuffix = " PR";
// Base addresses of the product site; the development site is used only by a non-released build.
inline constexpr const char* kPublicSiteUrl = "https://www.stingrack.example";
inline constexpr const char* kDevelopmentSiteUrl = "https://dev.stingrack.example";

// A build with a suffix (a pre-release or a beta) is a pre-release to the update site.
inline constexpr bool PreRelease = *kVersionSuffix != '\0';

// True in the delivered program; false only in a development build.
bool IsCompiled();

// What the build's suffix makes of the version: its label (" Pre-Release", " Beta" or empty) and its
// type, the suffix without spaces ("PR").
std::string versionLabel();
std::string versionType();

// The splash's version caption: "v" + major.minor.revision + the version label.
std::string versionCaption();

} // namespace sr::startup

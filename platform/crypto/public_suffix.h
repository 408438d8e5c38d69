#pragma once
// Public suffixes: names under which anyone may register a domain ("com", "co.uk", "github.io"), by the rules
// of the Public Suffix List that Debian's publicsuffix package installs. A certificate's wildcard may not
// stand for every domain under one. Without the list only the single-label names count. Any thread.
#include <string>
#include <string_view>

namespace sr::platform::crypto {

// domain in lower-case ASCII, without a trailing dot.
bool IsPublicSuffix(std::string_view domain);

// Where the list is read from, once, at the first question.
const char* PublicSuffixListPath();

namespace testing {
// The list is read from path from the next question on; empty: the system's list again.
void UsePublicSuffixList(const std::string& path);
} // namespace testing

} // namespace sr::platform::crypto
